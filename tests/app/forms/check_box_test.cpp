// Check boxes, and the indicator both kinds of button draw.

#include "tests/app/forms/forms_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

TEST_F(FormsTest, CheckBoxValuesAreZeroOrOne)
{
    Form form;
    CheckBox box(form);
    int clicks = 0;
    box.Click = [&] { ++clicks; };
    // The rows run in order on one box, and clicks is the running total. Ticking gives 1 and
    // repeating it changes nothing; 2 unticks the box, which makes 2 clicks; 0 and -1 then find it
    // unticked already. Reordering rows changes the expected totals.
    const struct {
        const char* name;
        int16_t set;
        int16_t value;
        int clicks;
    } steps[] = {
        {"ticked", 1, 1, 1},
        {"ticked again changes nothing", 1, 1, 1},
        {"grey from a hand-edited file shows as not ticked", 2, 0, 2},
        {"not ticked", 0, 0, 2},
        {"negative shows as not ticked", -1, 0, 2},
    };
    for (const auto& s : steps) {
        box.setValue(s.set);
        EXPECT_EQ(box.value(), s.value) << s.name;
        EXPECT_EQ(clicks, s.clicks) << s.name;
    }
}

TEST_F(FormsTest, IndicatorAndGapFitInTwoDigitWidths)
{
    Form form;
    const int digit = form.clientArea()->fontMetrics().horizontalAdvance(QLatin1Char('9'));
    OptionButton option(form);
    CheckBox check(form);
    const QStyle* style = QApplication::style();
    // Qt styles keep separate metrics and content rectangles for radio buttons and check boxes, so
    // each row names its own set.
    const struct {
        const char* name;
        QWidget* widget;
        QStyle::PixelMetric width, height, spacing;
        QStyle::SubElement contents;
    } cases[] = {
        {"option button", option.widget(), QStyle::PM_ExclusiveIndicatorWidth,
         QStyle::PM_ExclusiveIndicatorHeight, QStyle::PM_RadioButtonLabelSpacing,
         QStyle::SE_RadioButtonContents},
        {"check box", check.widget(), QStyle::PM_IndicatorWidth, QStyle::PM_IndicatorHeight,
         QStyle::PM_CheckBoxLabelSpacing, QStyle::SE_CheckBoxContents},
    };
    for (const auto& c : cases) {
        const int indicator = style->pixelMetric(c.width, nullptr, c.widget);
        // The control is five digits wide and the caption takes three, which leaves two for
        // indicator and gap. With a digit of 7 pixels, both must fit in 14 of 35.
        EXPECT_LE(indicator + style->pixelMetric(c.spacing, nullptr, c.widget), 2 * digit)
            << c.name;
        EXPECT_LE(style->pixelMetric(c.height, nullptr, c.widget), 13) << c.name;
        // A lower bound, so that the width limit cannot be met by an indicator too small to see.
        EXPECT_GE(indicator, 8) << c.name;

        // "24 " is 3 bytes: the dialogs make the control W x (3 + 2) wide.
        const QString caption = QStringLiteral("24 ");
        // The resize must come before initFrom, which copies the widget's current rectangle into
        // the style option.
        c.widget->resize(digit * 5, form.clientArea()->fontMetrics().height());
        QStyleOptionButton styleOption;
        styleOption.initFrom(c.widget);
        styleOption.text = caption;
        const QRect contents = style->subElementRect(c.contents, &styleOption, c.widget);
        // Checks the result of the budget: the rectangle the style leaves for the text must hold
        // the whole caption.
        EXPECT_GE(contents.width(), c.widget->fontMetrics().horizontalAdvance(caption)) << c.name;
    }
}

}  // namespace
