// Command buttons: Enter, Space and Esc.

#include "tests/app/forms/forms_fixture.h"

#include <gtest/gtest.h>

namespace {

// Gives each test one form with two buttons, the first in tab order being ok, and counts clicks
// and unloads. The tests set the cancel property and the enabled state themselves before showing
// the form.
class ButtonKeysTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        form.move(0, 0, 6000, 3000);
        ok.move(120, 120, 1455, 375);
        ok.setTabIndex(0);
        ok.Click = [this] { ++okClicks; };
        cancel.move(120, 600, 1455, 375);
        cancel.setTabIndex(1);
        cancel.Click = [this] { ++cancelClicks; };
        form.Unload = [this](int16_t&) { ++unloads; };
    }

    // The form must stay declared before the buttons, because members are built in this order and
    // both buttons take the form in their initializers.
    Form form;
    CommandButton ok{form};
    CommandButton cancel{form};
    int okClicks = 0, cancelClicks = 0, unloads = 0;
};

TEST_F(ButtonKeysTest, EnterAndSpacePressTheFocusedButton)
{
    const struct {
        // Qt reports the main Return key and the keypad's Enter as different keys, so each has its
        // own row.
        const char* name;
        Qt::Key key;
    } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
    showActive(form);
    ASSERT_TRUE(ok.hasFocus()) << "the focus starts on the first control in tab order";
    int expected = 0;
    for (const auto& k : keys) {
        pressKey(k.key);
        EXPECT_EQ(okClicks, ++expected) << k.name;
        EXPECT_EQ(cancelClicks, 0) << k.name;
    }
}

TEST_F(ButtonKeysTest, EscPressesTheCancelButtonFromAnywhere)
{
    cancel.setCancel(true);
    showActive(form);
    // With the focus on ok, a click on cancel can only come from its cancel property.
    ASSERT_TRUE(ok.hasFocus());
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(form.visible());
}

TEST_F(ButtonKeysTest, EscDoesNothingWithoutACancelButton)
{
    // Setting the property and taking it back tests that the withdrawal works, not just the
    // default.
    cancel.setCancel(true);
    cancel.setCancel(false);
    showActive(form);
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(cancelClicks, 0);
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(form.visible()) << "Esc never closes a form";
    EXPECT_TRUE(form.isLoaded());
    EXPECT_EQ(unloads, 0);
}

TEST_F(ButtonKeysTest, ADisabledButtonIsNotPressed)
{
    cancel.setCancel(true);
    cancel.setEnabled(false);
    showActive(form);
    pressKey(Qt::Key_Escape);
    // A direct press is tried as well as Esc, so neither route may reach Click on a disabled
    // button.
    cancel.press();
    EXPECT_EQ(cancelClicks, 0);
}

}  // namespace
