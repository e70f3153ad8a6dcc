// The keyboard order of a form's controls.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/scrollbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TabControl {
    const char* name;
    int tabIndex;
    bool enabled;
    bool visible;
};

// Every control that must be passed over has an index where a mistake would show: the label before
// the first stop, the disabled button between two stops and the hidden one after the last.
TEST_F(FormsTest, TabFollowsTabIndexSkippingWhatCannotTakeTheFocus)
{
    Form form;
    form.move(0, 0, 9000, 6000);
    // Created out of order on purpose: the tab index decides, not the order of creation.
    CommandButton c4(form), a2(form), noTab(form), hidden5(form);
    Label label0(form);
    HScrollBar bar1(form);
    OptionButton disabled3(form);
    const struct {
        Control* control;
        const char* name;
        int tabIndex;
    } controls[] = {{&c4, "c4", 4},
                    {&a2, "a2", 2},
                    {&noTab, "noTab", -1},
                    {&hidden5, "hidden5", 5},
                    {&label0, "label0", 0},
                    {&bar1, "bar1", 1},
                    {&disabled3, "disabled3", 3}};
    int row = 0;
    for (const auto& c : controls) {
        // Rows start 420 twips apart and are 300 high, so the controls do not overlap.
        c.control->move(120, 120 + 420 * row++, 1500, 300);
        c.control->setTabIndex(c.tabIndex);
    }
    // The states are set before the form is shown, so they already count when the first focus is
    // chosen.
    hidden5.setVisible(false);
    disabled3.setEnabled(false);
    showActive(form);

    // Gives the name of the control holding the focus, or "none" so that a lost focus shows in the
    // failure text.
    auto focused = [&]() -> std::string {
        for (const auto& c : controls)
            if (c.control->hasFocus())
                return c.name;
        return "none";
    };
    // Indexes 1, 2 and 4 remain, and the third Tab wraps round to 1.
    const std::vector<std::string> expected = {"bar1", "a2", "c4", "bar1"};
    EXPECT_EQ(focused(), expected[0]) << "the focus starts on the first control that can take it";
    for (size_t i = 1; i < expected.size(); ++i) {
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(focused(), expected[i]) << "after Tab number " << i;
    }
    EXPECT_EQ(label0.widget()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(noTab.widget()->focusPolicy(), Qt::NoFocus);
}

}  // namespace
