// Option buttons: one exclusive group per form, its Tab stop and arrow keys.

#include "tests/app/forms/forms_fixture.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// Drives three option buttons on one form, by code, mouse and keyboard, and compares which are on
// and how often each raised Click. The fixture makes the buttons anew for each test and counts
// their clicks by index; values() reads their states in the same order. Tests that need another
// layout or a second form build their own on the plain forms fixture. Those with mouse or keyboard
// input show the form first and wait for its window.
class OptionGroupTest : public FormsTest {
protected:
    void SetUp() override
    {
        // The base class goes first: it clears the ended state of the program and checks the 15
        // twips a pixel.
        FormsTest::SetUp();
        form.move(0, 0, 6000, 3000);
        for (int k = 0; k < 3; ++k) {
            buttons.push_back(std::make_unique<OptionButton>(form));
            // The tops are 120, 420 and 720 twips; at a height of 210 the buttons do not overlap.
            buttons[k]->move(120, 120 + 300 * k, 1515, 210);
            // k is captured by value, since the loop variable is gone by the time a Click is
            // raised.
            buttons[k]->Click = [this, k] { ++clicks[k]; };
        }
    }

    std::vector<bool> values() const
    {
        std::vector<bool> on;
        for (const auto& b : buttons)
            on.push_back(b->value());
        return on;
    }

    void userClick(int k)
    {
        QWidget* w = buttons[k]->widget();
        // The button is 14 pixels high, so the click falls at 6, 7, near its left edge.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
    }

    // Declared before the buttons, so that it is destroyed after them.
    Form form;
    std::vector<std::unique_ptr<OptionButton>> buttons;
    // Written with parentheses for three zeros; braces around 3, 0 would make a list of two
    // numbers.
    std::vector<int> clicks = std::vector<int>(3, 0);
};

// Setting true raises Click each time, even on a button that is already on. Neither being turned
// off by another button nor setting false raises one, which is why the counts end at 1, 2, 0.
TEST_F(OptionGroupTest, TurningOneOnTurnsTheOthersOffWithoutTheirClick)
{
    buttons[1]->setValue(true);
    EXPECT_EQ(values(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(clicks, (std::vector<int>{0, 1, 0}));

    buttons[1]->setValue(true);
    EXPECT_EQ(clicks, (std::vector<int>{0, 2, 0})) << "a button that is on raises Click again";

    buttons[0]->setValue(true);
    EXPECT_EQ(values(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 0}));

    buttons[0]->setValue(false);
    EXPECT_EQ(values(), (std::vector<bool>{false, false, false}))
        << "code can turn the last one off";
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 0}));
}

TEST_F(OptionGroupTest, TheUsersClickTurnsOnAndNeverOff)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    buttons[0]->setValue(true);
    userClick(2);
    EXPECT_EQ(values(), (std::vector<bool>{false, false, true}));
    // The first count is from setValue(), the third from the mouse.
    EXPECT_EQ(clicks, (std::vector<int>{1, 0, 1}));

    userClick(2);
    EXPECT_EQ(values(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(clicks, (std::vector<int>{1, 0, 2}));
}

TEST_F(OptionGroupTest, ADisabledButtonIgnoresTheUserButNotTheProgram)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    buttons[1]->setEnabled(false);
    userClick(1);
    EXPECT_EQ(values(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(clicks, (std::vector<int>{0, 0, 0}));

    // Disabling stops only the user's input: the same button still turns on from code, and raises
    // its Click.
    buttons[1]->setValue(true);
    EXPECT_TRUE(buttons[1]->value());
    EXPECT_EQ(clicks, (std::vector<int>{0, 1, 0}));
}

// Tab stops once in the group: at the button that is on, else at the first that can take the
// focus; Tab and Shift+Tab leave it in one step.
TEST_F(FormsTest, TabEntersAnOptionGroupAtTheButtonThatIsOn)
{
    struct Case {
        const char* name;
        int on;  // -1: none
        std::vector<int> disabled;
        // The index in the group where the focus must land, from either direction.
        int entered;
    };
    const Case cases[] = {
        {"none on: the first", -1, {}, 0},
        {"none on, the first disabled: the second", -1, {0}, 1},
        {"the one on", 2, {}, 2},
        {"the one on, disabled: the first that can take the focus", 1, {1}, 0},
    };
    for (const Case& c : cases) {
        Form form;
        form.move(0, 0, 6000, 4000);
        CommandButton before(form), after(form);
        // The Tab order is before, the group at 1 to 3, then after. One Tab from any button of the
        // group must skip the rest of it and reach after.
        before.setTabIndex(0);
        after.setTabIndex(4);
        before.move(3000, 120, 1455, 375);
        after.move(3000, 600, 1455, 375);
        std::vector<std::unique_ptr<OptionButton>> group;
        for (int k = 0; k < 3; ++k) {
            group.push_back(std::make_unique<OptionButton>(form));
            group[k]->move(120, 120 + 300 * k, 1515, 210);
            group[k]->setTabIndex(1 + k);
        }
        for (int k : c.disabled)
            group[k]->setEnabled(false);
        // Comes after the disabling, because in the last case the button that is on is itself
        // disabled: button 1 keeps its value, yet the focus enters at button 0.
        if (c.on >= 0)
            group[c.on]->setValue(true);
        showActive(form);
        ASSERT_TRUE(before.hasFocus()) << c.name;

        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(group[c.entered]->hasFocus()) << c.name << ", by Tab";
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(after.hasFocus()) << c.name << ", Tab leaves the group in one step";
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(group[c.entered]->hasFocus()) << c.name << ", by Shift+Tab";
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(before.hasFocus()) << c.name << ", Shift+Tab leaves it in one step";
        // With -1 no index matches, so all three must still be off.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(group[k]->value(), k == c.on) << c.name << ", Tab turns nothing on";
    }
}

// The arrow keys move to the next or previous button that can take the focus, wrapping, and
// turn it on with its Click; a button alone in its group stays as it is.
TEST_F(OptionGroupTest, TheArrowKeysMoveTheFocusAndTurnTheButtonOn)
{
    struct Case {
        const char* name;
        int from;
        Qt::Key key;
        std::vector<int> unavailable;  // disabled, or hidden when negative-encoded below
        // Applies to the whole list above: true hides those buttons, false disables them.
        bool hide;
        int to;
    };
    const Case cases[] = {
        {"Down to the next", 0, Qt::Key_Down, {}, false, 1},
        {"Right to the next", 1, Qt::Key_Right, {}, false, 2},
        {"Down from the last wraps", 2, Qt::Key_Down, {}, false, 0},
        {"Up to the previous", 2, Qt::Key_Up, {}, false, 1},
        {"Left from the first wraps", 0, Qt::Key_Left, {}, false, 2},
        {"Down passes a disabled button", 0, Qt::Key_Down, {1}, false, 2},
        {"Up passes a hidden button", 2, Qt::Key_Up, {1}, true, 0},
        {"alone in the group", 1, Qt::Key_Down, {0, 2}, false, 1},
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.widget()));
    // Tab order and order of creation agree, so next and previous mean the same by either.
    for (int k = 0; k < 3; ++k)
        buttons[k]->setTabIndex(k);
    for (const Case& c : cases) {
        // The cases share one form, so each starts by undoing what the one before left disabled,
        // hidden or on.
        for (int k = 0; k < 3; ++k) {
            buttons[k]->setEnabled(true);
            buttons[k]->setVisible(true);
            buttons[k]->setValue(false);
        }
        for (int k : c.unavailable) {
            if (c.hide)
                buttons[k]->setVisible(false);
            else
                buttons[k]->setEnabled(false);
        }
        // The starting button has the focus but is off, so the arrow keys have to work from the
        // focus and not from the value.
        buttons[c.from]->setFocus();
        ASSERT_TRUE(buttons[c.from]->hasFocus()) << c.name;
        // Cleared last, so that only clicks caused by the key are counted.
        clicks.assign(3, 0);

        pressKey(c.key);
        EXPECT_TRUE(buttons[c.to]->hasFocus()) << c.name;
        // From button 0 with button 1 disabled, Down lands on 2: only the third is on, with one
        // Click. When the focus cannot move, nothing is on and nothing was clicked, since the
        // button was off before.
        std::vector<bool> on(3, false);
        std::vector<int> clicked(3, 0);
        if (c.to != c.from) {
            on[c.to] = true;
            clicked[c.to] = 1;
        }
        EXPECT_EQ(values(), on) << c.name;
        EXPECT_EQ(clicks, clicked) << c.name;
    }
}

TEST_F(FormsTest, OptionGroupsAreOnePerForm)
{
    Form first, second;
    OptionButton a(first), b(second);
    a.setValue(true);
    // Turned on second: if the two forms shared a group, this would turn a off.
    b.setValue(true);
    EXPECT_TRUE(a.value()) << "a button of another form is not in the group";
    EXPECT_TRUE(b.value());
}

}  // namespace
