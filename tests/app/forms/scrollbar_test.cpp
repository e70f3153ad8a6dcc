// The horizontal scroll bar: range, value, the user's actions and the keys.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/scrollbar.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include <functional>

namespace {

// The limits and the value are what the bar's getters must return after act has run, so min may be
// above max here. The last field is the number of Change events act may raise in all.
struct ScrollCase {
    const char* name;
    std::function<void(HScrollBar&)> act;
    int16_t min, max, value;
    int changes;
};

TEST_F(FormsTest, ScrollBarRangeAndValue)
{
    const ScrollCase cases[] = {
        {"a new bar spans 0 to 32767 at 0", [](HScrollBar&) {}, 0, 32767, 0, 0},
        {"a maximum below the minimum holds the minimum",
         [](HScrollBar& s) {
             // Raising the minimum carries the value from 0 to 1, which is the one Change. The
             // maximum of 0 is then below the minimum, and the value stays at 1.
             s.setMin(1);
             s.setMax(0);
         },
         1, 0, 1, 1},
        {"the empty gallery: 1 to 0, set to 1",
         [](HScrollBar& s) {
             // The value is already 1 after this line, so the later setValue(1) raises nothing and
             // the count stays at one.
             s.setMin(1);
             s.setMax(0);
             s.setValue(1);
         },
         1, 0, 1, 1},
        {"a range change that moves the value raises Change once",
         [](HScrollBar& s) {
             // Going from 0 to 50 is the first Change, and the new maximum pulling 50 down to 20
             // is the second.
             s.setValue(50);
             s.setMax(20);
         },
         0, 20, 20, 2},
        {"a range change that keeps the value raises nothing",
         [](HScrollBar& s) {
             s.setValue(5);
             s.setMax(20);
             s.setMin(1);
         },
         1, 20, 5, 1},
        {"the same value again raises nothing",
         [](HScrollBar& s) {
             s.setValue(7);
             s.setValue(7);
         },
         0, 32767, 7, 1},
        {"a value above the range is brought down",
         [](HScrollBar& s) {
             // The value 0 lies inside the new range, so only the step from 0 to 10 counts.
             s.setMax(10);
             s.setValue(99);
         },
         0, 10, 10, 1},
        {"a value below the range is brought up",
         [](HScrollBar& s) {
             // This line moves the value from 0 to 3 and raises the one Change. The later -5 is
             // brought up to 3, which the bar already holds.
             s.setMin(3);
             s.setMax(10);
             s.setValue(-5);
         },
         3, 10, 3, 1},
    };
    for (const ScrollCase& c : cases) {
        Form form;
        HScrollBar bar(form);
        int changes = 0;
        // The handler is attached before act runs, so changes made by range calls are counted as
        // well as those made by setValue.
        bar.Change = [&] { ++changes; };
        c.act(bar);
        const auto* qt = static_cast<QScrollBar*>(bar.widget());
        EXPECT_EQ(bar.min(), c.min) << c.name;
        EXPECT_EQ(bar.max(), c.max) << c.name;
        EXPECT_EQ(bar.value(), c.value) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        EXPECT_EQ(qt->value(), c.value) << c.name;
        EXPECT_EQ(qt->minimum(), c.min) << c.name;
        // Qt keeps a slider's maximum at or above its minimum. For the range 1 to 0 the bar
        // reports 0 while the Qt widget holds 1.
        EXPECT_EQ(qt->maximum(), std::max(c.min, c.max)) << c.name;
    }
}

TEST_F(FormsTest, ScrollBarUserActionsRaiseChangeOncePerValue)
{
    Form form;
    HScrollBar bar(form);
    bar.move(120, 120, 3000, 270);
    // This moves the value from 0 to 1 before the handler is attached, so the count below starts
    // at zero with the bar at 1.
    bar.setMin(1);
    bar.setMax(20);
    bar.setSmallChange(1);
    bar.setLargeChange(9);
    int changes = 0;
    bar.Change = [&] { ++changes; };
    auto* qt = static_cast<QScrollBar*>(bar.widget());

    qt->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.value(), 2);
    EXPECT_EQ(changes, 1);
    qt->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.value(), 11);
    EXPECT_EQ(changes, 2);
    // The first page step goes from 11 to 20 and the second finds the bar at its end, so the two
    // together raise one Change.
    qt->triggerAction(QAbstractSlider::SliderPageStepAdd);
    qt->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.value(), 20) << "the large step stops at the end";
    EXPECT_EQ(changes, 3);

    // While the slider is down, new positions only move the thumb. The value stays at 20 until the
    // release, which takes the last position, 6, and passes over 4.
    qt->setSliderDown(true);
    qt->setSliderPosition(4);
    qt->setSliderPosition(6);
    EXPECT_EQ(changes, 3) << "dragging the thumb changes nothing yet";
    qt->setSliderDown(false);
    EXPECT_EQ(bar.value(), 6);
    EXPECT_EQ(changes, 4) << "releasing the thumb raises Change once";
}

TEST_F(FormsTest, ScrollBarTakesTheFocusByTabAndMovesByKeys)
{
    Form form;
    form.move(0, 0, 6000, 3000);
    CommandButton button(form);
    button.move(120, 120, 1455, 375);
    button.setTabIndex(0);
    HScrollBar bar(form);
    bar.move(120, 600, 3000, 270);
    bar.setTabIndex(1);
    bar.setMax(10);
    int changes = 0;
    bar.Change = [&] { ++changes; };
    showActive(form);

    EXPECT_TRUE(button.hasFocus());
    pressKey(Qt::Key_Tab);
    EXPECT_TRUE(bar.hasFocus());
    // No small change is set in this test, so the move from 0 to 1 also shows that a new bar steps
    // by one.
    pressKey(Qt::Key_Right);
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(changes, 1);
}

}  // namespace
