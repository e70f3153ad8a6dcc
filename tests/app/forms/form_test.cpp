// Forms: twips and pixels, a form's outer size and client area, its position.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/menu.h"
#include "platform/forms/twips.h"
#include "platform/winapi.h"

#include <gtest/gtest.h>

#include <QMenuBar>

#include <climits>
#include <memory>

namespace {

// Checks the conversion between twips and pixels first by itself, then as forms use it for their
// size and position. A form is given outer twips; the tests compare the pixel size of its widget
// and client area, and the twips it reports back. The form tests rely on the 15 twips a pixel that
// the fixture asserts before each of them, whereas the conversion tests pass the ratio themselves.
struct TwipsCase {
    const char* name;
    int twips;
    int twipsPerPixel;
    int pixels;
};

TEST(TwipsTest, RoundToTheNearestPixel)
{
    // No whole number of twips is exactly half of a 15-twip pixel, so the row for the exact half
    // uses 12 twips per pixel: 6 / 12 = 0.5 becomes 1.
    const TwipsCase cases[] = {
        {"whole pixels", 240, 15, 16},
        {"below a half rounds down", 7, 15, 0},
        {"above a half rounds up", 8, 15, 1},
        {"a bevel step of 12 twips is one pixel", 12, 15, 1},
        {"two bevel steps of 14 twips are two pixels", 28, 15, 2},
        {"negative values round like positive ones", -8, 15, -1},
        {"an exact half rounds away from zero", 6, 12, 1},
        {"the largest value", INT_MAX, 15, 143165576},
        {"the smallest value", INT_MIN, 15, -143165577},
    };
    for (const TwipsCase& c : cases)
        EXPECT_EQ(TwipsToPixels(c.twips, c.twipsPerPixel), c.pixels) << c.name;
}

TEST(TwipsTest, PixelsToTwipsSaturates)
{
    // Here pixels is the input and twips the expected result. INT_MAX pixels times 15 does not fit
    // an int, so the result has to stop at the limit instead of wrapping.
    const TwipsCase cases[] = {
        {"ordinary", -45, 15, -3},
        {"beyond the largest", INT_MAX, 15, INT_MAX},
        {"beyond the smallest", INT_MIN, 15, INT_MIN},
    };
    for (const TwipsCase& c : cases)
        EXPECT_EQ(PixelsToTwips(c.pixels, c.twipsPerPixel), c.twips) << c.name;
}

// ---------------------------------------------------------------------------------------------
// Form geometry

struct FormSizeCase {
    const char* name;
    bool withMenus;
    BorderStyle style;
    int width;
    int baseHeight;  // the outer height less the caption and the menu bar
    int clientWidth, clientHeight;
};

// In the first row 12558 twips are 837.2 pixels, rounded to 837; less a frame of 4 on either side
// that leaves 829. The height without caption and menu works the same way: 7098 twips give 473,
// less 8 is 465.
TEST_F(FormsTest, OuterSizeLessFramesCaptionAndMenuIsTheClientArea)
{
    const int menuPixels = GetSystemMetrics(SM_CYMENU);
    const FormSizeCase cases[] = {
        {"24-image main window", true, BorderStyle::FixedDouble, 12558, 7098, 829, 465},
        {"3-image main window", true, BorderStyle::FixedDouble, 7158, 2238, 469, 141},
        {"dialog without menus", false, BorderStyle::FixedDouble, 4920, 3240, 320, 208},
        {"sizable window", false, BorderStyle::Sizable, 9600, 6900, 632, 452},
    };
    for (const FormSizeCase& c : cases) {
        Form form;
        std::unique_ptr<Menu> menu;
        if (c.withMenus)
            menu = std::make_unique<Menu>(form, "操作(&K)");
        form.setBorderStyle(c.style);
        // The menu bar's height is added to the outer height and taken off again by the form, so
        // the expected client height holds whatever the metric is. The 300 added below is the
        // caption of 20 pixels.
        const int menuTwips = c.withMenus ? menuPixels * 15 : 0;
        form.move(0, 0, c.width, c.baseHeight + 300 + menuTwips);

        EXPECT_EQ(form.clientArea()->size(), QSize(c.clientWidth, c.clientHeight)) << c.name;
        EXPECT_EQ(form.widget()->size(),
                  QSize(c.clientWidth, c.clientHeight + (c.withMenus ? menuPixels : 0)))
            << c.name;
        EXPECT_EQ(form.scaleWidth(), c.clientWidth * 15) << c.name;
        EXPECT_EQ(form.scaleHeight(), c.clientHeight * 15) << c.name;
        // The outer size reads back exactly as set, not as rounded: 837 pixels would be 12555
        // twips, not 12558.
        EXPECT_EQ(form.width(), c.width) << c.name;
        EXPECT_EQ(form.height(), c.baseHeight + 300 + menuTwips) << c.name;
        const bool fixed = c.style == BorderStyle::FixedDouble;
        EXPECT_EQ(form.widget()->minimumSize() == form.widget()->maximumSize(), fixed) << c.name;
        EXPECT_EQ(form.widget()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), !fixed)
            << c.name;
    }
}

TEST_F(FormsTest, MenuBarIsAsHighAsTheMenuMetric)
{
    Form form;
    Menu menu(form, "操作(&K)");
    const auto* bar = form.widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(form.clientArea()->y(), bar->height());
}

// The caption and frame metrics are the 20 and 4 pixels that the size test above counts with; the
// indexes 0 and 99 yield 0.
TEST_F(FormsTest, SystemMetricsAgreeWithTheFrameOfAForm)
{
    const struct {
        int16_t index;
        int16_t pixels;
    } cases[] = {{SM_CYCAPTION, 20}, {SM_CXDLGFRAME, 4}, {SM_CYDLGFRAME, 4}, {0, 0}, {99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.pixels) << "index " << c.index;
    EXPECT_GT(GetSystemMetrics(SM_CYMENU), 10);
}

TEST_F(FormsTest, PositionReadsBackAsSetUntilTheWindowMoves)
{
    Form form;
    form.move(1296, 2136, 7158, 4428);
    EXPECT_EQ(form.widget()->pos(), QPoint(86, 142));
    EXPECT_EQ(form.left(), 1296);
    EXPECT_EQ(form.top(), 2136);

    // Moving the widget directly makes its pixels the source of the position: 100 * 15 = 1500.
    // Before that, left() gave 1296 although the widget stood at 86 pixels, which is 1290 twips.
    form.widget()->move(100, 50);
    EXPECT_EQ(form.left(), 1500);
    EXPECT_EQ(form.top(), 750);
    // A change of width must not bring back the 86, 142 of the earlier move().
    form.setWidth(4800);
    EXPECT_EQ(form.widget()->pos(), QPoint(100, 50)) << "a moved window stays where it was put";
}

TEST_F(FormsTest, PositionsBeyondTheScreenSaturate)
{
    Form form;
    form.move(INT_MAX, INT_MIN, INT_MAX, 4000);
    EXPECT_EQ(form.widget()->pos(), QPoint(kMaxPixelCoordinate, -kMaxPixelCoordinate - 1));
    EXPECT_EQ(form.widget()->width(), kMaxPixelCoordinate);
}

}  // namespace
