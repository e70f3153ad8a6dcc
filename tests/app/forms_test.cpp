// The forms layer on the offscreen platform: geometry in twips, the drawing surface, the
// controls' notifications, keyboard handling, the run of the program and its end.

#include "tests/app/app_main.h"

#include "platform/image/bitmap.h"
#include "platform/forms/application.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/image.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/forms/scrollbar.h"
#include "platform/forms/style.h"
#include "platform/forms/timer.h"
#include "platform/forms/twips.h"
#include "platform/winapi.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <climits>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A pure red tells the channel order apart: clientPixel must read it back as 0xFF0000, so red and
// blue swapped on the way to the screen would show.
constexpr Color kRed = RGB(255, 0, 0);

// Every test starts on a program that has not ended, with the default pointer.
class FormsTest : public ::testing::Test {
protected:
    // The fatal checks stand in SetUp because googletest then skips the test body. Every pixel
    // number in these cases is twips divided by 15, so at another resolution they would all fail
    // with misleading messages.
    void SetUp() override
    {
        // The end of the program is global state: once it is set, clicks and timer ticks are
        // suppressed and run returns at once, so a test that inherited it would see no
        // notifications.
        ResetProgramEndForTesting();
        ASSERT_EQ(Screen::twipsPerPixelX(), 15) << "the cases assume 96 dots per inch";
        ASSERT_EQ(Screen::twipsPerPixelY(), 15);
    }
    // Runs after a failed assertion too, so the global settings a test changed (the end, the
    // pointer, the recording of message boxes) don't reach the next one.
    void TearDown() override
    {
        ResetProgramEndForTesting();
        Screen::setMousePointer(MousePointer::Default);
        RecordMessageBoxesForTesting(false);
    }

    // Shows a form and waits until it has the keyboard.
    static void showActive(Form& form)
    {
        // Showing must come first, and waiting for exposure would not be enough here: Qt reports a
        // focus widget only in an active window, and both hasFocus and pressKey depend on it. A
        // failed ASSERT leaves just this helper, and the test itself goes on.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.widget()));
    }

    // Sends the key to whichever widget holds the focus, as a real keyboard does, so the form's
    // own handling of Tab, Esc and access keys is exercised. The window must be active first, or
    // there is no target and the check fails.
    static void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    // QImage::pixel returns alpha in the top byte. Masking it off leaves 0xRRGGBB, so expected
    // values need not say how opaque the grabbed image is. x and y count pixels from the image's
    // top left corner.
    static uint32_t clientPixel(const QImage& image, int x, int y)
    {
        return image.pixel(x, y) & 0xFFFFFF;
    }
};

// Ends a run that did not end by itself, so that a failing test cannot hang.
class Watchdog {
public:
    // Must be created just before run: the time is counted by a Qt timer, which fires inside the
    // loop it guards. When the object leaves its scope the timer dies with it, so a run that ends
    // in time reports nothing.
    Watchdog()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            ADD_FAILURE() << "the run did not end";
            // Leaves the loop with 1, so the caller's check that run returns 0 fails as well.
            QCoreApplication::exit(1);
        });
        // Ten seconds, far longer than the zero-delay timers that drive these runs need.
        timer_.start(10000);
    }

private:
    QTimer timer_;
};

// Builds a picture from pixels given row by row from the top left, each 0xAARRGGBB. The vector
// must hold width times height values, as nothing here checks it. For a 2 by 2 picture the order
// is top left, top right, bottom left, bottom right.
Picture pictureOf(int width, int height, std::vector<uint32_t> pixels)
{
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels = std::move(pixels);
    return Picture(bitmap);
}

// ---------------------------------------------------------------------------------------------
// Twips and pixels

struct TwipsCase {
    const char* name;
    int twips;
    // A parameter rather than a fixed 15, because an exact half cannot occur with an odd divisor:
    // 6 twips at 12 per pixel is the half that the table needs.
    int twipsPerPixel;
    int pixels;
};

// Nearest pixel, with halves away from zero: 7/15 is 0.47 and gives 0, 8/15 is 0.53 and gives 1,
// and -8 mirrors it to -1. The extremes guard the arithmetic: INT_MAX/15 is 143165576.47 and
// INT_MIN/15 is -143165576.53, and adding half a divisor in plain int before dividing would
// overflow.
TEST(TwipsTest, RoundToTheNearestPixel)
{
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

// The way back multiplies by 15, which leaves the range of int for large pixel counts, so the
// result must stop at the limit instead of wrapping to the other sign. The table reuses TwipsCase,
// with pixels as the input and twips as the expected result.
TEST(TwipsTest, PixelsToTwipsSaturates)
{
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
    // Kept apart from the menu bar because the bar's height depends on the font in use. The test
    // adds 300 twips for the caption, which is 20 pixels, and the measured menu height.
    int baseHeight;  // the outer height less the caption and the menu bar
    int clientWidth, clientHeight;
};

// The frame takes 4 pixels on each side and the caption 20. For the first case 12558/15 rounds to
// 837, less 8 is 829; 7098 + 300 is 7398, which rounds to 493, less 8 and 20 is 465. The menu adds
// whole pixels to the outer height and takes the same number away again.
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
        // Held outside the if so that the menu lives through the checks. It is declared after the
        // form and so destroyed before it.
        std::unique_ptr<Menu> menu;
        if (c.withMenus)
            menu = std::make_unique<Menu>(form, "操作(&K)");
        form.setBorderStyle(c.style);
        const int menuTwips = c.withMenus ? menuPixels * 15 : 0;
        // The border style and the menu are in place before this move, so the client size checked
        // below comes from the outer size with both already known.
        form.move(0, 0, c.width, c.baseHeight + 300 + menuTwips);

        EXPECT_EQ(form.clientArea()->size(), QSize(c.clientWidth, c.clientHeight)) << c.name;
        // The Qt widget is the window without its frame and caption, but with the menu bar, so its
        // height exceeds the client area's by exactly the bar.
        EXPECT_EQ(form.widget()->size(),
                  QSize(c.clientWidth, c.clientHeight + (c.withMenus ? menuPixels : 0)))
            << c.name;
        // The inner size is derived from pixels and is a multiple of 15, here 829 x 15 = 12435 for
        // the first case, whereas the outer size below comes back as it was set.
        EXPECT_EQ(form.scaleWidth(), c.clientWidth * 15) << c.name;
        EXPECT_EQ(form.scaleHeight(), c.clientHeight * 15) << c.name;
        // 12558 twips are not a whole number of pixels. Reading back 837 x 15 = 12555 would lose 3
        // twips, and code that reads a size and sets it again would make the window drift.
        EXPECT_EQ(form.width(), c.width) << c.name;
        EXPECT_EQ(form.height(), c.baseHeight + 300 + menuTwips) << c.name;
        const bool fixed = c.style == BorderStyle::FixedDouble;
        // Equal minimum and maximum sizes are how Qt makes a window that cannot be resized. A
        // fixed border must have them and no maximize button; a sizable one the reverse.
        EXPECT_EQ(form.widget()->minimumSize() == form.widget()->maximumSize(), fixed) << c.name;
        EXPECT_EQ(form.widget()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), !fixed)
            << c.name;
    }
}

// The metric and the real bar must agree, because programs add the metric to a form's height to
// get a wanted client area. The client area starts directly below the bar, with no gap or overlap.
TEST_F(FormsTest, MenuBarIsAsHighAsTheMenuMetric)
{
    Form form;
    Menu menu(form, "操作(&K)");
    const auto* bar = form.widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(form.clientArea()->y(), bar->height());
}

// These are the same numbers that the client size is reckoned with: 20 for the caption and 4 for
// each edge. The indexes 0 and 99 must give 0 and not some neighbouring value.
TEST_F(FormsTest, SystemMetricsAgreeWithTheFrameOfAForm)
{
    const struct {
        int16_t index;
        int16_t pixels;
    } cases[] = {{SM_CYCAPTION, 20}, {SM_CXDLGFRAME, 4}, {SM_CYDLGFRAME, 4}, {0, 0}, {99, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.pixels) << "index " << c.index;
    // The menu height follows the font, so it has a lower bound here and no exact number.
    EXPECT_GT(GetSystemMetrics(SM_CYMENU), 10);
}

// The form keeps the twips it was given, since 1296/15 is 86.4 and the window stands at 86, which
// alone would read back as 1290. Once the window is moved from outside, the kept value is stale
// and the position must come from the pixels: 100 x 15 = 1500.
TEST_F(FormsTest, PositionReadsBackAsSetUntilTheWindowMoves)
{
    Form form;
    form.move(1296, 2136, 7158, 4428);
    EXPECT_EQ(form.widget()->pos(), QPoint(86, 142));
    EXPECT_EQ(form.left(), 1296);
    EXPECT_EQ(form.top(), 2136);

    form.widget()->move(100, 50);
    EXPECT_EQ(form.left(), 1500);
    EXPECT_EQ(form.top(), 750);
    // Changing one dimension must not put back the position of the first move. If the width were
    // applied together with the old 1296 and 2136, the window would jump back to 86, 142.
    form.setWidth(4800);
    EXPECT_EQ(form.widget()->pos(), QPoint(100, 50)) << "a moved window stays where it was put";
}

// INT_MAX twips are still 143165576 pixels, beyond what a window coordinate may be, so the pixels
// are clamped a second time after the conversion. The lower limit lies one further from zero than
// the upper one.
TEST_F(FormsTest, PositionsBeyondTheScreenSaturate)
{
    Form form;
    form.move(INT_MAX, INT_MIN, INT_MAX, 4000);
    EXPECT_EQ(form.widget()->pos(), QPoint(kMaxPixelCoordinate, -kMaxPixelCoordinate - 1));
    EXPECT_EQ(form.widget()->width(), kMaxPixelCoordinate);
}

// ---------------------------------------------------------------------------------------------
// Control geometry

struct ControlGeometryCase {
    const char* name;
    int left, top, width, height;
    QRect pixels;
};

// Left, top, width and height are each rounded by themselves; the right edge is not rounded as an
// edge. A negative size becomes 0 pixels, while -22/15 = -1.47 still places the control at -1.
TEST_F(FormsTest, ControlGeometryRoundsEachValue)
{
    const ControlGeometryCase cases[] = {
        {"slot picture", 240, 420, 1515, 975, QRect(16, 28, 101, 65)},
        {"main window scroll bar", 120, 6660, 10755, 270, QRect(8, 444, 717, 18)},
        {"negative size is empty", -22, 0, -300, -15, QRect(-1, 0, 0, 0)},
        {"far beyond saturates", INT_MAX, INT_MIN, INT_MAX, 15,
         QRect(kMaxPixelCoordinate, -kMaxPixelCoordinate - 1, kMaxPixelCoordinate, 1)},
    };
    Form form;
    // One button serves all cases, so each move also has to replace everything that the one before
    // it left, including the clamped extremes.
    CommandButton button(form);
    for (const ControlGeometryCase& c : cases) {
        button.move(c.left, c.top, c.width, c.height);
        EXPECT_EQ(button.widget()->geometry(), c.pixels) << c.name;
        // The twips stay as given even where the pixels were clamped: the width of -300 reads back
        // as -300 although the widget is 0 wide.
        EXPECT_EQ(button.left(), c.left) << c.name;
        EXPECT_EQ(button.width(), c.width) << c.name;
    }
}

// The form is never shown here, and Qt's own isVisible would be false for any child of a hidden
// window. visible() must therefore answer from the control's own setting.
TEST_F(FormsTest, VisibilityAndEnabledAreTheControlsOwn)
{
    Form form;
    CommandButton button(form);
    EXPECT_TRUE(button.visible()) << "a new control is visible on a hidden form";
    EXPECT_TRUE(button.enabled());
    button.setVisible(false);
    button.setEnabled(false);
    EXPECT_FALSE(button.visible());
    EXPECT_FALSE(button.enabled());
    // Checks that the setting reached the Qt widget and was not merely stored in the control.
    EXPECT_FALSE(button.widget()->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// Drawing

struct DrawCase {
    const char* name;
    // Draws in twips on a form with a white background. At 15 twips to the pixel, 150, 300, 450
    // and 600 are the pixels 10, 20, 30 and 40.
    std::function<void(Form&)> draw;
    std::vector<QPoint> painted;
    // Mostly direct neighbours of the drawn pixels, so that a shape one pixel too large or shifted
    // by one is caught.
    std::vector<QPoint> untouched;
};

// Rectangles include both given corners, while a line stops one pixel before its second point,
// whichever way it runs: from 30 to 10 it covers 30 down to 11 and leaves 10 alone. Confusing the
// two rules shifts or opens the corners of bevels that are put together from lines.
TEST_F(FormsTest, DrawingCoversTheRightPixels)
{
    const DrawCase cases[] = {
        {"outline covers both corners, not the inside",
         [](Form& f) { f.rectangle(150, 150, 450, 300, kBlack); },
         {{10, 10}, {30, 10}, {10, 20}, {30, 20}, {20, 10}, {10, 15}},
         {{11, 11}, {29, 19}, {9, 10}, {31, 20}, {30, 21}}},
        {"outline from the other corner is the same",
         [](Form& f) { f.rectangle(450, 300, 150, 150, kBlack); },
         {{10, 10}, {30, 20}},
         {{11, 11}, {31, 21}}},
        {"filled rectangle covers both corners",
         [](Form& f) { f.fillRect(150, 150, 450, 300, kBlack); },
         {{10, 10}, {30, 20}, {20, 15}, {11, 11}},
         {{9, 10}, {31, 20}, {30, 21}, {10, 9}}},
        {"horizontal line leaves out its last point",
         [](Form& f) { f.line(150, 600, 450, 600, kBlack); },
         {{10, 40}, {20, 40}, {29, 40}},
         {{9, 40}, {30, 40}, {20, 39}, {20, 41}}},
        {"vertical line leaves out its last point",
         [](Form& f) { f.line(150, 600, 150, 300, kBlack); },
         {{10, 40}, {10, 30}, {10, 21}},
         {{10, 20}, {10, 41}, {11, 30}}},
        {"horizontal line drawn leftwards leaves out its last point",
         [](Form& f) { f.line(450, 600, 150, 600, kBlack); },
         {{30, 40}, {20, 40}, {11, 40}},
         {{10, 40}, {31, 40}, {20, 41}}},
        {"vertical line drawn downwards leaves out its last point",
         [](Form& f) { f.line(150, 300, 150, 600, kBlack); },
         {{10, 20}, {10, 30}, {10, 39}},
         {{10, 40}, {10, 19}, {9, 30}}},
        {"a line from a point to itself draws nothing",
         [](Form& f) { f.line(150, 150, 150, 150, kBlack); },
         {},
         {{10, 10}, {9, 10}, {11, 10}}},
        {"lines that begin off the surface are drawn where they are on it",
         [](Form& f) {
             // From pixel -20 to 10 in row 40: the part on the surface runs from 0 to 9. Moving
             // the start to the edge and keeping the length would paint beyond 9, and pixel 10 is
             // checked against that.
             f.line(-300, 600, 150, 600, kBlack);
             f.line(300, -300, 300, 150, kBlack);
         },
         {{0, 40}, {9, 40}, {20, 0}, {20, 9}},
         {{10, 40}, {20, 10}, {0, 41}}},
        {"diagonal line leaves out its last point",
         [](Form& f) { f.line(0, 0, 150, 150, kBlack); },
         {{0, 0}, {5, 5}, {9, 9}},
         {{10, 10}, {1, 0}, {0, 1}}},
        {"bevel steps below a pixel land one and two pixels inside the outline",
         [](Form& f) {
             f.rectangle(120, 120, 1860, 1680, kBlack);
             f.line(132, 134, 1848, 134, kBlack);
             f.line(132, 148, 1836, 148, kBlack);
         },
         {{8, 8}, {9, 9}, {10, 10}, {122, 9}, {121, 10}},
         {{9, 12}, {123, 9}, {122, 10}, {9, 11}}},
    };
    for (const DrawCase& c : cases) {
        // A fresh form for each case, because drawing persists and one case would otherwise show
        // in the next.
        Form form;
        form.move(0, 0, 4800, 3600);
        // Comes before the drawing: setting the back colour clears the surface, so the other order
        // would wipe out what the case drew.
        form.setBackColor(kWhite);
        c.draw(form);
        const QImage image = form.clientArea()->grab().toImage();
        for (const QPoint& p : c.painted)
            EXPECT_EQ(clientPixel(image, p.x(), p.y()), 0x000000u)
                << c.name << ": pixel " << p.x() << "," << p.y() << " should be drawn";
        for (const QPoint& p : c.untouched)
            EXPECT_EQ(clientPixel(image, p.x(), p.y()), 0xFFFFFFu)
                << c.name << ": pixel " << p.x() << "," << p.y() << " should be untouched";
    }
}

// The drawing is kept apart from the widget's paint, so a second grab shows it again without it
// being redrawn. It goes away by cls, or by a new back colour, which also repaints the whole
// surface in that colour.
TEST_F(FormsTest, DrawingStaysUntilClearedAndClearingUsesTheBackColour)
{
    Form form;
    form.move(0, 0, 4800, 3600);
    form.setBackColor(kWhite);
    form.fillRect(0, 0, 300, 300, kRed);
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 5, 5), 0xFF0000u);
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 5, 5), 0xFF0000u)
        << "a second paint shows the same drawing";

    form.cls();
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 5, 5), 0xFFFFFFu);

    form.fillRect(0, 0, 300, 300, kRed);
    form.setBackColor(RGB(0, 0, 255));
    EXPECT_EQ(form.backColor(), RGB(0, 0, 255));
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 5, 5), 0x0000FFu)
        << "a new back colour clears the drawing";
}

// A repaint of several places at once, apart from each other, shows the drawing in every one
// of them: the window's own pixels (as the screen has them) where two buttons and a corner of
// a third were, once the buttons are hidden, are the drawing under them, and the rest of the
// window is left as it was.
TEST_F(FormsTest, ARepaintOfPlacesApartShowsTheDrawingInEachOfThem)
{
    Form form;
    form.move(0, 0, 6000, 4500);
    form.setBackColor(kWhite);
    CommandButton left(form), right(form), below(form);
    // In pixels the three buttons stand at 10,10, at 200,60 and at 40,140. They don't touch, so
    // hiding them together leaves a region of separate rectangles rather than one block.
    left.move(150, 150, 900, 600);
    right.move(3000, 900, 1200, 450);
    below.move(600, 2100, 1500, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    // Stripes one pixel apart across and down, so that a copy from the wrong place shows.
    for (int y = 0; y < 3000; y += 30)
        form.line(0, y, 6000, y, RGB(0, 0, 255));
    // The columns come every 45 twips, 3 pixels, and are drawn over the rows that come every 2.
    // The periods differ, so a copy shifted by one or two pixels in either direction does not
    // match.
    for (int x = 0; x < 6000; x += 45)
        form.line(x, 0, x, 4500, RGB(255, 0, 0));
    // Brings the stripes to the window before any button is hidden. Otherwise the whole client
    // area would still be waiting for a paint, and the repaint in separate places would not be
    // tested.
    QCoreApplication::processEvents();
    QWidget* client = form.clientArea();
    const QImage drawing = form.clientArea()->grab().toImage();

    left.setVisible(false);
    right.setVisible(false);
    below.setVisible(false);
    // One round after all three are hidden, so that their areas are repainted together.
    QCoreApplication::processEvents();
    // grabWindow reads the pixels the window already has, while grab paints the widget afresh. A
    // fault in the partial repaint can be seen only in the first, which is why the two are
    // compared.
    const QImage screen = client->screen()->grabWindow(form.widget()->winId()).toImage();
    ASSERT_FALSE(screen.isNull());
    // The capture takes in the menu and everything else in the window and counts device pixels, so
    // the client area's corner is mapped into the window and scaled before cutting it out.
    const QPoint origin = client->mapTo(form.widget(), QPoint(0, 0)) * client->devicePixelRatioF();
    const QImage shown = screen.copy(QRect(origin, drawing.size()));
    const QImage expected = client->grab().toImage();
    int wrong = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (clientPixel(shown, x, y) != clientPixel(expected, x, y))
                ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels of the window that are not the drawing";
    // Guards against both images being equally blank. Row 10 is even and so blue; column 10 is not
    // a multiple of 3, so no red column covers it.
    EXPECT_EQ(clientPixel(shown, 10, 10), 0x0000FFu) << "a stripe where the first button was";
}

// Outside Paint, drawing has to request a repaint in order to be seen. Inside Paint the same
// request would bring another Paint, and so on without end, so the form must draw straight into
// the paint that is under way.
TEST_F(FormsTest, PaintDrawsIntoThePaintInProgressWithoutAskingForAnother)
{
    Form form;
    form.move(0, 0, 4800, 3600);
    form.setBackColor(kWhite);
    int paints = 0;
    form.Paint = [&] {
        ++paints;
        form.fillRect(0, 0, 150, 150, kBlack);
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    // The count is taken only after the first paint has come; taken earlier, the paint for showing
    // the window would look like one that was caused by drawing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints > 0; }));

    const int afterShow = paints;
    // Several rounds, because a repaint that is asked for during one round is delivered in a later
    // one.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(paints, afterShow) << "drawing inside Paint must not schedule another paint";

    const QImage image = form.clientArea()->grab().toImage();
    // grab paints the widget once by itself, hence exactly one more. The black square, 150 twips,
    // reaches pixel 10, so pixel 3,3 lies within it.
    EXPECT_EQ(paints, afterShow + 1);
    EXPECT_EQ(clientPixel(image, 3, 3), 0u) << "what Paint drew is in the picture it painted";
}

// Text sizes are whole pixels of Qt's font metrics times 15. Comparing with the metrics of the
// client area, rather than with fixed numbers, keeps the test independent of the exact font, apart
// from the demand that digits have equal widths.
TEST_F(FormsTest, TextIsMeasuredInTheFormsFont)
{
    Form form;
    const QFontMetrics metrics = form.clientArea()->fontMetrics();
    EXPECT_EQ(form.textWidth("9"), metrics.horizontalAdvance(QLatin1Char('9')) * 15);
    EXPECT_EQ(form.textHeight("9"), metrics.height() * 15);
    EXPECT_EQ(form.textWidth("99"), 2 * form.textWidth("9"))
        << "digits of the Gothic face are even";
    EXPECT_GT(form.textHeight("9"), form.textWidth("9"));
}

// ---------------------------------------------------------------------------------------------
// Option buttons and check boxes

class OptionGroupTest : public FormsTest {
protected:
    void SetUp() override
    {
        // Has to run first: it clears the end of the program, after which the Click handlers set
        // below would not be called.
        FormsTest::SetUp();
        form.move(0, 0, 6000, 3000);
        for (int k = 0; k < 3; ++k) {
            buttons.push_back(std::make_unique<OptionButton>(form));
            // The rows are 300 twips, 20 pixels, apart and each is 14 pixels high, so the buttons
            // don't overlap and a click lands on one of them.
            buttons[k]->move(120, 120 + 300 * k, 1515, 210);
            // k is captured by value: the loop variable is gone by the time a click comes.
            buttons[k]->Click = [this, k] { ++clicks[k]; };
        }
    }

    // Reads all three buttons, so a comparison checks both the one turned on and those that had to
    // go off.
    std::vector<bool> values() const
    {
        std::vector<bool> on;
        for (const auto& b : buttons)
            on.push_back(b->value());
        return on;
    }

    // Goes through the widget's mouse handling, unlike setValue. The point is 6 pixels from the
    // left edge at half height, on the indicator, since these buttons have no caption to aim at.
    void userClick(int k)
    {
        QWidget* w = buttons[k]->widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
    }

    // Declared before the buttons: members are destroyed in reverse order, so the controls go
    // before the form they stand on.
    Form form;
    std::vector<std::unique_ptr<OptionButton>> buttons;
    std::vector<int> clicks = std::vector<int>(3, 0);
};

// Setting true raises Click on that button even when it is already on, hence the 2 after the
// second call. The button that goes off as a result raises nothing, and neither does setting
// false.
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

    // The group does not insist on one button being on. Qt's own exclusive groups refuse to
    // uncheck the checked button, so here the program's setting has to get past that rule.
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
    EXPECT_EQ(clicks, (std::vector<int>{1, 0, 1}));

    // A second click on the button that is on leaves it on but counts again: setValue gave button
    // 0 its one click, and the two user clicks gave button 2 its two.
    userClick(2);
    EXPECT_EQ(values(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(clicks, (std::vector<int>{1, 0, 2}));
}

// Disabling closes the way for the mouse only. Setting the value from code still turns the button
// on and raises Click, just as for an enabled one.
TEST_F(OptionGroupTest, ADisabledButtonIgnoresTheUserButNotTheProgram)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    buttons[1]->setEnabled(false);
    userClick(1);
    EXPECT_EQ(values(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(clicks, (std::vector<int>{0, 0, 0}));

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
        // The index in the group of the button turned on before the form is shown. It may also be
        // listed as disabled, and then Tab must not stop at it even though it is on.
        int on;  // -1: none
        std::vector<int> disabled;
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
        // The buttons around the group have indexes 0 and 4, the group 1 to 3, so both directions
        // have a known control to arrive at.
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
        if (c.on >= 0)
            group[c.on]->setValue(true);
        showActive(form);
        ASSERT_TRUE(before.hasFocus()) << c.name;

        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(group[c.entered]->hasFocus()) << c.name << ", by Tab";
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(after.hasFocus()) << c.name << ", Tab leaves the group in one step";
        // Coming from behind, the focus must again land on the entry button and not on the last of
        // the group, which is the nearest one in tab order.
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(group[c.entered]->hasFocus()) << c.name << ", by Shift+Tab";
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(before.hasFocus()) << c.name << ", Shift+Tab leaves it in one step";
        // Moving the focus by Tab differs from the arrow keys, which also select. With none on,
        // the group must still have none on after being passed through twice.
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
        // Decides how the buttons in unavailable are taken out of reach: true hides them, false
        // disables them. The arrow keys have to skip both kinds.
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
    for (int k = 0; k < 3; ++k)
        buttons[k]->setTabIndex(k);
    for (const Case& c : cases) {
        // The form and its buttons are shared by all cases, so each starts by undoing the last:
        // everything enabled, visible and off.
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
        buttons[c.from]->setFocus();
        ASSERT_TRUE(buttons[c.from]->hasFocus()) << c.name;
        // Cleared after the arrangement and the change of focus, so that what is counted comes
        // from the key alone.
        clicks.assign(3, 0);

        pressKey(c.key);
        EXPECT_TRUE(buttons[c.to]->hasFocus()) << c.name;
        std::vector<bool> on(3, false);
        std::vector<int> clicked(3, 0);
        // Where the focus has nowhere to go, nothing may happen: with buttons 0 and 2 disabled,
        // Down on button 1 leaves it focused but still off and without a Click.
        if (c.to != c.from) {
            on[c.to] = true;
            clicked[c.to] = 1;
        }
        EXPECT_EQ(values(), on) << c.name;
        EXPECT_EQ(clicks, clicked) << c.name;
    }
}

// Turning b on must look for its rivals on its own form only. A group kept for the whole program
// would turn a off here.
TEST_F(FormsTest, OptionGroupsAreOnePerForm)
{
    Form first, second;
    OptionButton a(first), b(second);
    a.setValue(true);
    b.setValue(true);
    EXPECT_TRUE(a.value()) << "a button of another form is not in the group";
    EXPECT_TRUE(b.value());
}

// Only 1 counts as ticked, every other value shows as 0. Click follows the shown value and not the
// number set: after 1, setting 2 changes the tick from on to off and raises it, and then 0 and -1
// change nothing more.
TEST_F(FormsTest, CheckBoxValuesAreZeroOrOne)
{
    Form form;
    CheckBox box(form);
    int clicks = 0;
    box.Click = [&] { ++clicks; };
    // The steps run on one box and clicks is the running total, so their order matters.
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

// The controls are laid out by counting characters, with two digit widths set aside for the
// indicator and the gap behind it. A style with larger metrics would push the caption out of the
// control and cut it off.
TEST_F(FormsTest, IndicatorAndGapFitInTwoDigitWidths)
{
    Form form;
    const int digit = form.clientArea()->fontMetrics().horizontalAdvance(QLatin1Char('9'));
    OptionButton option(form);
    CheckBox check(form);
    const QStyle* style = QApplication::style();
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
        EXPECT_LE(indicator + style->pixelMetric(c.spacing, nullptr, c.widget), 2 * digit)
            << c.name;
        EXPECT_LE(style->pixelMetric(c.height, nullptr, c.widget), 13) << c.name;
        EXPECT_GE(indicator, 8) << c.name;

        // "24 " is 3 bytes: the dialogs make the control W x (3 + 2) wide.
        const QString caption = QStringLiteral("24 ");
        c.widget->resize(digit * 5, form.clientArea()->fontMetrics().height());
        // initFrom takes size, font and state from the widget, so the style reckons with the width
        // just set. It knows nothing of a caption, which is why the text is added by hand.
        QStyleOptionButton styleOption;
        styleOption.initFrom(c.widget);
        styleOption.text = caption;
        const QRect contents = style->subElementRect(c.contents, &styleOption, c.widget);
        // Five digit widths less at most two leave three or more for the text, and the caption of
        // two digits and a space has to fit in them.
        EXPECT_GE(contents.width(), c.widget->fontMetrics().horizontalAdvance(caption)) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Scroll bar

struct ScrollCase {
    const char* name;
    std::function<void(HScrollBar&)> act;
    // What the bar itself reports. The maximum may lie below the minimum here, which Qt's scroll
    // bar does not hold.
    int16_t min, max, value;
    // Counted from a new bar at 0, including a change caused by setting the range: with the
    // minimum set to 1, the value moves from 0 to 1 and that is one.
    int changes;
};

// The value is kept within the range at every setter, and Change comes only when it really moves.
// Setting 50 and then a maximum of 20 gives 50 and then 20, two changes; setting 7 twice gives
// one.
TEST_F(FormsTest, ScrollBarRangeAndValue)
{
    const ScrollCase cases[] = {
        {"a new bar spans 0 to 32767 at 0", [](HScrollBar&) {}, 0, 32767, 0, 0},
        {"a maximum below the minimum holds the minimum",
         [](HScrollBar& s) {
             s.setMin(1);
             s.setMax(0);
         },
         1, 0, 1, 1},
        {"the empty gallery: 1 to 0, set to 1",
         [](HScrollBar& s) {
             s.setMin(1);
             s.setMax(0);
             s.setValue(1);
         },
         1, 0, 1, 1},
        {"a range change that moves the value raises Change once",
         [](HScrollBar& s) {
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
             s.setMax(10);
             s.setValue(99);
         },
         0, 10, 10, 1},
        {"a value below the range is brought up",
         [](HScrollBar& s) {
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
        // Attached before the action, so that moves caused by setMin and setMax are counted too.
        bar.Change = [&] { ++changes; };
        c.act(bar);
        const auto* qt = static_cast<QScrollBar*>(bar.widget());
        EXPECT_EQ(bar.min(), c.min) << c.name;
        EXPECT_EQ(bar.max(), c.max) << c.name;
        EXPECT_EQ(bar.value(), c.value) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        EXPECT_EQ(qt->value(), c.value) << c.name;
        EXPECT_EQ(qt->minimum(), c.min) << c.name;
        // When the maximum is below the minimum, Qt's bar gets an empty range at the minimum: 1 to
        // 0 becomes 1 to 1, while the control goes on reporting 0 as it was set.
        EXPECT_EQ(qt->maximum(), std::max(c.min, c.max)) << c.name;
    }
}

// Uses Qt's slider actions, the same path as clicks on the arrows and the trough. Starting at 1, a
// small step gives 2, a large one 11 and the next would give 20. The fourth action finds the bar
// at its end, so it adds no Change.
TEST_F(FormsTest, ScrollBarUserActionsRaiseChangeOncePerValue)
{
    Form form;
    HScrollBar bar(form);
    bar.move(120, 120, 3000, 270);
    bar.setMin(1);
    bar.setMax(20);
    bar.setSmallChange(1);
    bar.setLargeChange(9);
    int changes = 0;
    // Attached after the range is set, so the move from 0 to 1 made by setMin is not in the count.
    bar.Change = [&] { ++changes; };
    auto* qt = static_cast<QScrollBar*>(bar.widget());

    qt->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.value(), 2);
    EXPECT_EQ(changes, 1);
    qt->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.value(), 11);
    EXPECT_EQ(changes, 2);
    qt->triggerAction(QAbstractSlider::SliderPageStepAdd);
    qt->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar.value(), 20) << "the large step stops at the end";
    EXPECT_EQ(changes, 3);

    // While the slider is held down, a position is just where the thumb is. The value takes the
    // last position, 6, on release, and the 4 passed on the way is never reported.
    qt->setSliderDown(true);
    qt->setSliderPosition(4);
    qt->setSliderPosition(6);
    EXPECT_EQ(changes, 3) << "dragging the thumb changes nothing yet";
    qt->setSliderDown(false);
    EXPECT_EQ(bar.value(), 6);
    EXPECT_EQ(changes, 4) << "releasing the thumb raises Change once";
}

// With a maximum of 10 and no small step set, the Right key moves from 0 to 1, so the default
// small step is 1.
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
    pressKey(Qt::Key_Right);
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(changes, 1);
}

// ---------------------------------------------------------------------------------------------
// Buttons and keys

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
        // Counts attempts to unload and leaves the cancel argument alone, so an unload would go
        // through; a count of 0 therefore means that nothing tried to close the form.
        form.Unload = [this](int16_t&) { ++unloads; };
    }

    // The buttons below are initialised from the form, so it has to stand before them; it is then
    // also destroyed after them.
    Form form;
    CommandButton ok{form};
    CommandButton cancel{form};
    int okClicks = 0, cancelClicks = 0, unloads = 0;
};

// All three keys must raise Click exactly once, Space as well, which Qt acts on at the release of
// the key. The counter runs on through the loop, so a double press at any key would show from
// there on.
TEST_F(ButtonKeysTest, EnterAndSpacePressTheFocusedButton)
{
    const struct {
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

// The focus stays on ok, so the form itself has to find the cancel button. The form remains
// visible because Esc merely presses the button; closing is left to its Click handler.
TEST_F(ButtonKeysTest, EscPressesTheCancelButtonFromAnywhere)
{
    cancel.setCancel(true);
    showActive(form);
    ASSERT_TRUE(ok.hasFocus());
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(form.visible());
}

TEST_F(ButtonKeysTest, EscDoesNothingWithoutACancelButton)
{
    // Set and then taken back, so the form must forget a cancel button it has already registered,
    // which says more than a form that never had one.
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

// Two ways lead to the button: the Esc key through the form, and press called directly. Both must
// respect the disabled state.
TEST_F(ButtonKeysTest, ADisabledButtonIsNotPressed)
{
    cancel.setCancel(true);
    cancel.setEnabled(false);
    showActive(form);
    pressKey(Qt::Key_Escape);
    cancel.press();
    EXPECT_EQ(cancelClicks, 0);
}

struct TabControl {
    const char* name;
    int tabIndex;
    bool enabled;
    bool visible;
};

// The stops are reckoned as follows: the label at 0 cannot take the focus, bar1 is 1, a2 is 2,
// disabled3 is passed over, c4 is 4, hidden5 is passed over, and after the last it starts again at
// bar1. An index of -1 takes a control out of the order altogether.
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
        // Each control gets a row of its own, 28 pixels apart and 20 high, so that none covers
        // another.
        c.control->move(120, 120 + 420 * row++, 1500, 300);
        c.control->setTabIndex(c.tabIndex);
    }
    hidden5.setVisible(false);
    disabled3.setEnabled(false);
    showActive(form);

    // Asks the controls rather than Qt, and gives a name, so a failure says where the focus went
    // instead of just that it was wrong.
    auto focused = [&]() -> std::string {
        for (const auto& c : controls)
            if (c.control->hasFocus())
                return c.name;
        return "none";
    };
    const std::vector<std::string> expected = {"bar1", "a2", "c4", "bar1"};
    EXPECT_EQ(focused(), expected[0]) << "the focus starts on the first control that can take it";
    for (size_t i = 1; i < expected.size(); ++i) {
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(focused(), expected[i]) << "after Tab number " << i;
    }
    EXPECT_EQ(label0.widget()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(noTab.widget()->focusPolicy(), Qt::NoFocus);
}

// ---------------------------------------------------------------------------------------------
// Labels

// Whatever the order of creation, labels lie under every other control, frames under the
// controls they surround, shapes and lines over everything: a label's text never covers a
// button, and a click where both are goes to the button.
TEST_F(FormsTest, LabelsLieUnderEveryOtherControl)
{
    enum Kind { KLabel, KFrame, KButton, KOption, KShape, KLine };
    const char* const names[] = {"label", "frame", "button", "option", "shape", "line"};
    // Four orders, among them one from bottom to top and its reverse, since Qt puts each new child
    // on top of the others: without restacking, the result would depend on the order of creation.
    const std::vector<Kind> orders[] = {
        {KLabel, KFrame, KButton, KOption, KShape, KLine},
        {KLine, KShape, KOption, KButton, KFrame, KLabel},
        {KButton, KLabel, KShape, KFrame, KLine, KOption},
        {KShape, KButton, KLine, KLabel, KOption, KFrame},
    };
    // Indexed by Kind. Button and option share layer 2, shape and line share layer 3, and the
    // order within a layer is not checked.
    const int expectedLayer[] = {0, 1, 2, 2, 3, 3};
    for (const auto& order : orders) {
        std::string orderName;
        for (Kind kind : order)
            orderName += std::string(names[kind]) + " ";
        Form form;
        form.move(0, 0, 6000, 3000);
        std::vector<std::unique_ptr<Control>> made;
        std::vector<Control*> byKind(6);
        int buttonClicks = 0;
        for (Kind kind : order) {
            std::unique_ptr<Control> control;
            switch (kind) {
            case KLabel: {
                auto label = std::make_unique<Label>(form);
                // Forty wide letters on a red background make a label that would cover the whole
                // button if it lay on top.
                label->setCaption(std::string(40, 'W'));
                label->setBackColor(kRed);
                control = std::move(label);
                break;
            }
            case KFrame:
                control = std::make_unique<Frame>(form);
                break;
            case KButton: {
                auto button = std::make_unique<CommandButton>(form);
                button->Click = [&buttonClicks] { ++buttonClicks; };
                control = std::move(button);
                break;
            }
            case KOption:
                control = std::make_unique<OptionButton>(form);
                break;
            case KShape:
                control = std::make_unique<Shape>(form);
                break;
            case KLine:
                control = std::make_unique<Line>(form);
                break;
            }
            // All six get the same place, so the stacking alone decides which is seen and which
            // gets the click.
            control->move(120, 120, 3000, 600);
            byKind[kind] = control.get();
            // From here the vector owns the control; the pointer in byKind stays valid because
            // moving a unique_ptr does not move the object.
            made.push_back(std::move(control));
        }
        static_cast<Line*>(byKind[KLine])->setX2(3000);
        static_cast<Line*>(byKind[KLine])->setY2(600);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget())) << orderName;

        // Qt keeps a widget's children in stacking order with the topmost last, so a smaller index
        // means further down. Other children may stand between them, as only relative positions
        // are compared.
        const QObjectList stack = form.clientArea()->children();
        std::vector<int> position(6);
        for (int kind = 0; kind < 6; ++kind)
            position[kind] = int(stack.indexOf(byKind[kind]->widget()));
        for (int a = 0; a < 6; ++a) {
            for (int b = 0; b < 6; ++b) {
                if (expectedLayer[a] < expectedLayer[b]) {
                    EXPECT_LT(position[a], position[b])
                        << orderName << ": the " << names[a] << " lies under the " << names[b];
                }
            }
        }

        // The button, under the option button where they share a layer, is under the label
        // nowhere: with the option button hidden, a click on the shared place presses it.
        byKind[KOption]->setVisible(false);
        QWidget* button = byKind[KButton]->widget();
        // The shape and the line lie above the button and yet must not take the mouse, since
        // childAt has to find the button at the centre they share.
        EXPECT_EQ(form.clientArea()->childAt(button->geometry().center()), button) << orderName;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(buttonClicks, 1) << orderName;
    }
}

// The width follows Qt's size hint in whole pixels, so in twips it is an exact multiple of 15.
// AutoSize acts when the caption changes: a width set afterwards stays until the next caption.
TEST_F(FormsTest, AutoSizedLabelTakesItsCaptionsSize)
{
    Form form;
    Label label(form);
    label.move(120, 120, 900, 195);
    label.setAutoSize(true);
    label.setCaption("ab");
    const int narrow = label.width();
    const auto* qt = static_cast<QLabel*>(label.widget());
    EXPECT_EQ(narrow, qt->sizeHint().width() * 15);
    EXPECT_EQ(label.widget()->width() * 15, narrow) << "the twips follow the pixels exactly";

    label.setCaption("abcdef ディレクトリ");
    EXPECT_GT(label.width(), narrow);
    EXPECT_EQ(label.widget()->width(), qt->sizeHint().width());
    EXPECT_EQ(label.left(), 120) << "sizing keeps the position";

    label.setWidth(3000);
    EXPECT_EQ(label.width(), 3000) << "an explicit width wins";
    label.setCaption("ab");
    EXPECT_EQ(label.width(), narrow) << "until the next caption change";
}

// A label given captions over and over, its font changed between them, takes at each step
// the size a label made for that caption and font takes: a size measured earlier is never
// reused for another text or another font.
TEST_F(FormsTest, AutoSizedLabelTakesEachCaptionsSizeAgainAfterOthers)
{
    struct Step {
        const char* caption;
        double points;
    };
    const Step steps[] = {{"", 9},        {"12/6000", 9}, {"", 9},         {"13/6000", 9},
                          {"12/6000", 9}, {"", 14},       {"12/6000", 14}, {"two\nlines", 14},
                          {"", 14},       {"12/6000", 9}, {"", 9}};
    Form form;
    Label label(form);
    label.move(120, 120, 900, 15);
    label.setAutoSize(true);
    double points = 9;
    label.setFont("標準ゴシック", points);
    label.setCaption("x");
    for (const Step& step : steps) {
        // The font is set only when it changes, so runs of steps test captions alone, and a change
        // of font meets the size of the previous caption.
        if (step.points != points) {
            points = step.points;
            label.setFont("標準ゴシック", points);
        }
        label.setCaption(step.caption);
        Label fresh(form);
        fresh.move(120, 120, 900, 15);
        fresh.setAutoSize(true);
        fresh.setFont("標準ゴシック", points);
        // Gives the fresh label the same history as the first one. For a label that is still
        // empty, setting "" would be no change of caption, and it might then keep its size of 900
        // by 15.
        fresh.setCaption("x");
        fresh.setCaption(step.caption);
        EXPECT_EQ(label.widget()->size(), fresh.widget()->size())
            << "step " << (&step - steps) << ": \"" << step.caption << "\" at " << points
            << " points";
        EXPECT_EQ(label.height(), fresh.height()) << "\"" << step.caption << "\"";
    }
}

// The width shrinks from 1500 to that of the text. If 1200 twips were lost, the left edge would be
// at 3000 for left, 3600 for centred and 4200 for right alignment, the last keeping the right edge
// at 4500.
TEST_F(FormsTest, AutoSizedLabelGrowsFromTheSideItsTextIsAlignedTo)
{
    const struct {
        const char* name;
        Alignment alignment;
        int halvesMoved;  // how much of the lost width the left edge moves right, in halves
    } cases[] = {
        {"left-aligned keeps its left edge", Alignment::Left, 0},
        {"centred keeps its centre", Alignment::Center, 1},
        {"right-aligned keeps its right edge", Alignment::Right, 2},
    };
    for (const auto& c : cases) {
        Form form;
        Label label(form);
        label.setAlignment(c.alignment);
        label.setAutoSize(true);
        label.move(3000, 120, 1500, 240);
        label.setCaption("1");
        const int lost = 1500 - label.width();
        // The case says something only if the label shrank; with nothing lost, all three
        // alignments would expect the same left edge.
        ASSERT_GT(lost, 0) << c.name;
        EXPECT_EQ(label.left(), 3000 + lost * c.halvesMoved / 2) << c.name;
    }
}

// The height reads back as 15 twips, one pixel, while the widget is at least as high as the font.
// What the program set and what is shown are kept apart here, so layout code that reads the height
// gets its own number back.
TEST_F(FormsTest, LabelWithoutAutoSizeKeepsItsWidthAndNeverClipsItsText)
{
    Form form;
    Label label(form);
    label.move(0, 0, 900, 15);
    label.setCaption("a rather long caption");
    EXPECT_EQ(label.width(), 900);
    EXPECT_EQ(label.height(), 15);
    EXPECT_GE(label.widget()->height(), label.widget()->fontMetrics().height())
        << "the text is drawn whole in height";
}

// A label lower than its caption grows to the height a Qt label of that caption and font
// takes: captions in the Gothic face and in faces it falls back to (Hebrew and an emoji come
// out taller here), on one line and on two, the font changed between them, so that a height
// measured for one caption or font is never taken for one it does not fit.
TEST_F(FormsTest, LabelLowerThanItsCaptionGrowsToEachCaptionsHeight)
{
    struct Step {
        const char* caption;
        double points;
    };
    const Step steps[] = {{"12/6000", 10.5},
                          {"壁紙ｽﾗｲﾄﾞ", 10.5},
                          {"שלום", 10.5},
                          {"13/6000", 10.5},
                          {"\xF0\x9F\x98\x80", 10.5},
                          {"a&b", 10.5},
                          {"two\nlines", 10.5},
                          {"two\xC2\x85lines", 10.5},
                          {"", 10.5},
                          {"12/6000", 14},
                          {"שלום", 14},
                          {"12/6000", 9},
                          {"ăâ", 9}};
    Form form;
    Label label(form);
    // No step has 0 points, so the first one always sets the font.
    double points = 0;
    for (const Step& step : steps) {
        if (step.points != points) {
            points = step.points;
            label.setFont("標準ゴシック", points);
        }
        // Empties the label and puts it back to one pixel before each step, so the height grown
        // for the previous caption doesn't hide a missing growth for this one.
        label.setCaption("");
        label.move(0, 0, 900, 15);
        // Even an empty label may be higher than the 15 twips asked for, so its actual height is
        // the floor for the result below.
        const int before = label.widget()->height();
        label.setCaption(step.caption);

        QLabel reference;
        reference.setFont(label.widget()->font());
        // Without this Qt would guess from the text whether it is rich text and could measure it
        // by other rules.
        reference.setTextFormat(Qt::PlainText);
        reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A QLabel treats the ampersand as an access key mark only when it has a buddy. Without
        // one, "a&b" would be measured as it would look with the ampersand drawn.
        reference.setBuddy(&reference);
        reference.setText(QString::fromUtf8(step.caption));
        const int height =
            std::max(reference.sizeHint().height(), reference.fontMetrics().height());
        EXPECT_EQ(label.widget()->height(), std::max(before, height))
            << "\"" << step.caption << "\" at " << points << " points";
    }
}

// The label cannot take the focus itself, so its key goes on to the next control by tab index:
// from 3 to 4. Once that one is hidden, the search goes on to 5 and not back to 0.
TEST_F(FormsTest, LabelAccessKeyFocusesTheNextControlInTabOrder)
{
    Form form;
    form.move(0, 0, 9000, 6000);
    Label label(form);
    label.setTabIndex(3);
    label.setCaption("ディレクトリ(&D):");
    CommandButton after(form), further(form), before(form);
    after.setTabIndex(4);
    further.setTabIndex(5);
    before.setTabIndex(0);
    label.move(120, 120, 2000, 240);
    after.move(120, 600, 1455, 375);
    further.move(120, 1200, 1455, 375);
    before.move(120, 1800, 1455, 375);
    showActive(form);
    ASSERT_TRUE(before.hasFocus());

    pressKey(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(after.hasFocus());

    // Moves the focus back first, so that the second key press has to move it again and the result
    // cannot be left over from the first.
    before.setFocus();
    after.setVisible(false);
    pressKey(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(further.hasFocus()) << "a control that cannot take the focus is passed over";
    EXPECT_EQ(label.caption(), "ディレクトリ(&D):");
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEST_F(FormsTest, StretchedImageFillsTheControl)
{
    Form form;
    Image image(form);
    image.move(240, 420, 1515, 975);
    image.setStretch(true);
    image.setPicture(pictureOf(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    const struct {
        const char* name;
        int x, y;
        uint32_t colour;
    } cases[] = {{"top left", 0, 0, 0xFFFF0000},
                 {"top right", 100, 0, 0xFF00FF00},
                 {"bottom left", 0, 64, 0xFF0000FF},
                 {"bottom right", 100, 64, 0xFFFFFFFF},
                 {"beyond the control", 101, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(image.renderedPixel(c.x, c.y), c.colour) << c.name;

    // The width becomes 200 pixels, so 199 is the last column. A stretched copy kept from the old
    // size would end at 100 and give 0 here.
    image.move(240, 420, 3000, 975);
    EXPECT_EQ(image.renderedPixel(199, 0), 0xFF00FF00u) << "a new size stretches again";
}

// Without stretching the picture keeps its 2 by 2 pixels, and the rest of the control stays
// transparent, so 0 is expected from pixel 2,2 on.
TEST_F(FormsTest, ImageAtNaturalSizeStandsInTheTopLeftCorner)
{
    Form form;
    Image image(form);
    image.move(0, 0, 1515, 975);
    image.setPicture(pictureOf(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    EXPECT_EQ(image.renderedPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.renderedPixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(image.renderedPixel(2, 2), 0u);
}

TEST_F(FormsTest, ImageWithoutPictureShowsTheFormsDrawing)
{
    Form form;
    form.move(0, 0, 4800, 3600);
    Image image(form);
    image.move(240, 420, 1515, 975);
    image.setStretch(true);
    image.setPicture(pictureOf(1, 1, {0xFF0000FF}));
    form.fillRect(0, 0, 3000, 3000, kRed);
    // The control covers 16 to 116 across and 28 to 92 down, so 50,60 is inside both it and the
    // red rectangle: blue here means that the picture lies over the drawing.
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 50, 60), 0x0000FFu);

    // LoadPicture without a name gives an empty picture, which takes the old one away. The control
    // then paints nothing, and the red under it comes through.
    image.setPicture(LoadPicture());
    EXPECT_EQ(image.renderedPixel(10, 10), 0u);
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 50, 60), 0xFF0000u);
}

// Unlike an image control, the box is opaque: beyond its picture it shows its own black and not
// the white of the form. It covers the pixels 0 to 99, so column 100 already belongs to the form.
TEST_F(FormsTest, PictureBoxFillsItsBackColourAroundThePicture)
{
    Form form;
    form.move(0, 0, 4800, 3600);
    form.setBackColor(kWhite);
    PictureBox box(form);
    box.move(0, 0, 1500, 1500);
    box.setBackColor(kBlack);
    box.setPicture(pictureOf(2, 1, {0xFFFF0000, 0xFF00FF00}));
    const QImage image = form.clientArea()->grab().toImage();
    EXPECT_EQ(clientPixel(image, 0, 0), 0xFF0000u);
    EXPECT_EQ(clientPixel(image, 1, 0), 0x00FF00u);
    EXPECT_EQ(clientPixel(image, 2, 0), 0x000000u);
    EXPECT_EQ(clientPixel(image, 50, 50), 0x000000u);
    EXPECT_EQ(clientPixel(image, 100, 50), 0xFFFFFFu) << "beyond the box lies the form";
    EXPECT_EQ(box.renderedPixel(1, 0), 0xFF00FF00u);
    // Reports the picture alone: 0 is transparent, where the black back colour would be an opaque
    // value.
    EXPECT_EQ(box.renderedPixel(2, 0), 0u);
}

// The three areas lie apart: the image at 0 to 99, the box at 100 to 199, and the form's
// background at 250,150. Each counter must reach exactly 1, so a click on a control may not be
// passed on to the form as well.
TEST_F(FormsTest, PictureControlsClickOnAReleaseInside)
{
    Form form;
    form.move(0, 0, 4800, 3600);
    Image image(form);
    PictureBox box(form);
    image.move(0, 0, 1500, 1500);
    box.move(1500, 0, 1500, 1500);
    int imageClicks = 0, boxClicks = 0, formClicks = 0;
    image.Click = [&] { ++imageClicks; };
    box.Click = [&] { ++boxClicks; };
    form.Click = [&] { ++formClicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));

    QTest::mouseClick(image.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseClick(box.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseClick(form.clientArea(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    EXPECT_EQ(imageClicks, 1);
    EXPECT_EQ(boxClicks, 1);
    EXPECT_EQ(formClicks, 1) << "a click on the background is the form's";

    // The press grabs the mouse, so the release still goes to the image although 150 lies beyond
    // its 100 pixels. The control has to compare the position itself before it raises Click.
    QTest::mousePress(image.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(image.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
    EXPECT_EQ(imageClicks, 1) << "released outside: no click";
}

// ---------------------------------------------------------------------------------------------
// Menus

TEST_F(FormsTest, MenusCarryCaptionsSeparatorsAndClicks)
{
    Form form;
    Menu top(form, "操作(&K)");
    Menu browse(top, "参照(&B)...");
    Menu separator(top, "-");
    Menu quit(top, "終了(&X)");
    int browseClicks = 0, quitClicks = 0;
    browse.Click = [&] { ++browseClicks; };
    quit.Click = [&] { ++quitClicks; };

    const auto* bar = form.widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("操作(&K)"));
    const QList<QAction*> items = top.menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0]->isSeparator());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(separator.caption(), "-");
    EXPECT_EQ(quit.caption(), "終了(&X)");

    // One item is triggered through Qt's action, as by the user, the other through the control;
    // both must arrive at the same Click.
    items[2]->trigger();
    browse.trigger();
    EXPECT_EQ(quitClicks, 1);
    EXPECT_EQ(browseClicks, 1);
}

TEST_F(FormsTest, AltAndTheAccessKeyOpenTheMenu)
{
    Form form;
    form.move(0, 0, 6000, 3000);
    Menu top(form, "操作(&K)");
    Menu item(top, "参照(&B)...");
    CommandButton button(form);
    button.setTabIndex(0);
    showActive(form);
    pressKey(Qt::Key_K, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return top.menu()->isVisible(); }));
    // An open popup holds the mouse and the keyboard, so it is closed before the menu and its form
    // are destroyed.
    top.menu()->close();
}

// ---------------------------------------------------------------------------------------------
// Load, close and the end of the program

TEST_F(FormsTest, LoadIsRaisedOncePerLoadAndAgainAfterClosing)
{
    Form form;
    int loads = 0, unloads = 0;
    form.Load = [&] { ++loads; };
    form.Unload = [&](int16_t&) { ++unloads; };
    form.load();
    form.show();
    form.hide();
    form.show();
    EXPECT_EQ(loads, 1);
    form.close();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(form.visible());
    form.close();
    EXPECT_EQ(unloads, 1) << "a closed form is not closed again";
    form.show();
    EXPECT_EQ(loads, 2) << "a closed form loads afresh";
    EXPECT_TRUE(form.visible());
}

// Any close, from code or from the window itself, asks Unload first. A cancel argument set to 1
// leaves the form loaded and visible, and the question is asked again at the next attempt.
TEST_F(FormsTest, UnloadCanKeepTheFormOpenAlsoForTheUsersClose)
{
    Form form;
    int unloads = 0;
    form.Unload = [&](int16_t& cancel) {
        ++unloads;
        cancel = 1;
    };
    form.show();
    form.close();
    form.widget()->close();
    EXPECT_EQ(unloads, 2);
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(form.visible());
}

// The order is what counts: Unload answers first, and only a close that goes through on the main
// form ends the program. With the first answer of 1 nothing may have ended yet.
TEST_F(FormsTest, ClosingTheMainFormEndsTheProgramUnlessUnloadCancels)
{
    Form main;
    SetMainForm(&main);
    int16_t answer = 1;
    main.Unload = [&](int16_t& cancel) { cancel = answer; };
    main.show();
    main.widget()->close();
    EXPECT_FALSE(ProgramEnded());
    EXPECT_TRUE(main.visible());

    answer = 0;
    main.widget()->close();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(main.visible());
}

TEST_F(FormsTest, ClosingTheLastVisibleWindowDoesNotEndTheProgram)
{
    Form main, show;
    SetMainForm(&main);
    // Loaded but not shown, so the other form is the only visible window, and closing it leaves
    // none.
    main.load();
    bool ranAfterClose = false;
    QTimer::singleShot(0, [&] {
        show.show();
        show.widget()->close();
        // Queued after the close, so it runs only if the loop is still going. Qt by default leaves
        // the loop when the last window closes, and then EndProgram would never be reached.
        QTimer::singleShot(0, [&] {
            ranAfterClose = true;
            EndProgram();
        });
    });
    const Watchdog watchdog;
    EXPECT_EQ(TestApplication().run(), 0);
    EXPECT_TRUE(ranAfterClose) << "the loop went on after the only visible window closed";
    EXPECT_FALSE(show.isLoaded());
}

TEST_F(FormsTest, ShowModalReturnsWhenTheFormCloses)
{
    Form dialog;
    bool modalWhileOpen = false;
    // Load is raised inside showModal, before its loop starts. The timer set here therefore fires
    // within that loop, the one place from which the dialog can be examined and closed while
    // showModal is still waiting.
    dialog.Load = [&] {
        QTimer::singleShot(0, [&] {
            modalWhileOpen = dialog.widget()->isModal();
            dialog.close();
        });
    };
    dialog.showModal();
    EXPECT_TRUE(modalWhileOpen);
    EXPECT_FALSE(dialog.visible());
    EXPECT_FALSE(dialog.isLoaded());
    EXPECT_FALSE(ProgramEnded());
}

// Two loops are nested here: run, and within it showModal. EndProgram has to end the inner one so
// that the code after showModal runs, and then the outer one, without closing the forms in the
// usual way, which would raise Unload.
TEST_F(FormsTest, EndProgramInsideAModalLoopReturnsFromShowModalAndRun)
{
    Form main, dialog;
    SetMainForm(&main);
    int unloads = 0, clicksAfterEnd = 0;
    main.Unload = [&](int16_t&) { ++unloads; };
    dialog.Unload = [&](int16_t&) { ++unloads; };
    CommandButton button(dialog);
    button.Click = [&] { ++clicksAfterEnd; };
    bool returnedFromModal = false;
    dialog.Load = [&] { QTimer::singleShot(0, [] { EndProgram(); }); };
    // Waits for run, since a zero-delay timer needs a loop to fire, so showModal really starts
    // inside it.
    QTimer::singleShot(0, [&] {
        main.show();
        dialog.showModal();
        returnedFromModal = true;
    });
    const Watchdog watchdog;

    EXPECT_EQ(TestApplication().run(), 0);
    EXPECT_TRUE(returnedFromModal);
    EXPECT_TRUE(ProgramEnded());
    EXPECT_EQ(unloads, 0) << "the end raises no Unload";
    EXPECT_FALSE(main.visible());
    EXPECT_FALSE(dialog.visible());
    button.press();
    EXPECT_EQ(clicksAfterEnd, 0) << "no notification is handled after the end";
    EXPECT_EQ(TestApplication().run(), 0) << "run returns at once once the program has ended";
}

// The signal is raised while the loop runs. The close must go through the main form's Unload,
// once, so that a program that saves its state there gets to do so; ending at once would leave the
// count at 0.
TEST_F(FormsTest, TerminateSignalClosesTheMainFormAsTheUserWould)
{
    Form main;
    SetMainForm(&main);
    int unloads = 0;
    main.Unload = [&](int16_t&) { ++unloads; };
    main.show();
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    const Watchdog watchdog;
    EXPECT_EQ(TestApplication().run(), 0);
    EXPECT_EQ(unloads, 1);
    EXPECT_TRUE(ProgramEnded());
    EXPECT_FALSE(main.visible());
}

TEST_F(FormsTest, EveryFormCarriesTheProgramsIcon)
{
    const Picture icon = ProgramIcon();
    ASSERT_NE(icon.bitmap(), nullptr);
    Form form;
    // Asks for the icon as a 32 by 32 pixmap, so its pixels can be compared one to one with the
    // bitmap. The comparison leaves out alpha, which the way through a pixmap may change.
    const QImage shown = form.widget()->windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(shown.size(), QSize(32, 32));
    for (const QPoint p : {QPoint(0, 0), QPoint(16, 16), QPoint(31, 5)})
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, icon.bitmap()->pixel(p.x(), p.y()) & 0xFFFFFF)
            << p.x() << "," << p.y();
}

// ---------------------------------------------------------------------------------------------
// Timers

TEST_F(FormsTest, TimerTicksWhileEnabledAndRestartsWhenEnabledAgain)
{
    Form form;
    // A timer ticks only on a loaded form, so the load is needed although nothing is shown.
    form.load();
    Timer timer(form);
    int ticks = 0;
    timer.Tick = [&] { ++ticks; };
    timer.setInterval(5);
    // Waits for a number of ticks and not for a length of time, so a slow machine makes the test
    // slower but does not fail it. Three show that the timer repeats.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }));
    timer.setEnabled(false);
    const int stopped = ticks;
    timer.setEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= stopped + 2; }));
}

struct SilentTimerCase {
    const char* name;
    // Brings form and timer to a state in which no tick may come. No events are processed in
    // between, so even the 1 ms set first has no chance to tick before the timer is stopped.
    std::function<void(Form&, Timer&)> arrange;
};

TEST_F(FormsTest, TimerStaysSilent)
{
    const SilentTimerCase cases[] = {
        {"disabled",
         [](Form& f, Timer& t) {
             f.load();
             t.setInterval(1);
             t.setEnabled(false);
         }},
        {"interval 0",
         [](Form& f, Timer& t) {
             f.load();
             t.setInterval(1);
             t.setInterval(0);
         }},
        {"form never loaded", [](Form&, Timer& t) { t.setInterval(1); }},
        {"form closed",
         [](Form& f, Timer& t) {
             f.load();
             t.setInterval(1);
             f.close();
         }},
        {"program ended",
         [](Form& f, Timer& t) {
             f.load();
             t.setInterval(1);
             EndProgram();
         }},
    };
    for (const SilentTimerCase& c : cases) {
        // An ended program silences every timer, so each case must start with a running one, or it
        // would pass for the wrong reason.
        ResetProgramEndForTesting();
        Form form;
        Timer timer(form);
        int ticks = 0;
        timer.Tick = [&] { ++ticks; };
        c.arrange(form, timer);
        // A plain timer of the same kind measures out the time in which ticks would have come.
        int reference = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { ++reference; });
        clock.start(1);
        // Ten ticks at the same interval of 1 ms give the other timer ample chance to fire. The
        // plain timer does not depend on the form or on the end of the program, so it goes on in
        // all five cases.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reference >= 10; })) << c.name;
        EXPECT_EQ(ticks, 0) << c.name;
    }
}

// Closing turns the timer off through its enabled setting and keeps the interval, so enabling it
// later needs no new interval.
TEST_F(FormsTest, ClosingTheFormDisablesItsTimer)
{
    Form form;
    form.load();
    Timer timer(form);
    timer.setInterval(1000);
    form.close();
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(timer.interval(), 1000);
}

// ---------------------------------------------------------------------------------------------
// Message boxes and the screen

TEST_F(FormsTest, RecordedMessageBoxesKeepTheirTextsInOrder)
{
    RecordMessageBoxesForTesting(true);
    // The list is global and may hold entries from an earlier test; without clearing it, the
    // indexes below would be wrong.
    RecordedMessageBoxes().clear();
    // While recording, MsgBox shows nothing and returns 1 at once, the same answer as for a click
    // on OK. No event loop is needed.
    EXPECT_EQ(MsgBox("ドライブの準備ができていません", MB_ICONEXCLAMATION, "エラー"), 1);
    EXPECT_EQ(MsgBox("second", MB_OK, "title"), 1);
    const auto& boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].prompt, "ドライブの準備ができていません");
    EXPECT_EQ(boxes[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].title, "エラー");
    EXPECT_EQ(boxes[1].prompt, "second");
    EXPECT_EQ(boxes[1].style, MB_OK);
}

TEST_F(FormsTest, AShownMessageBoxIsModalWithItsIconAndOneButton)
{
    RecordMessageBoxesForTesting(false);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false;
    // MsgBox blocks until the box is answered, so the box can be examined only from a timer that
    // fires in its own loop. The values are copied into locals because the box is to be read only
    // while it is open.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(window); found && found->isVisible())
                box = found;
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is shown";
            // Ends the program so that a MsgBox waiting in its loop is released and the test fails
            // instead of hanging.
            EndProgram();
            return;
        }
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        modal = box->windowModality() == Qt::ApplicationModal;
        // This click is what lets MsgBox return, so it has to come after everything has been read.
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MsgBox("本文", MB_ICONEXCLAMATION, "エラー"), 1);
    EXPECT_EQ(title, QStringLiteral("エラー"));
    EXPECT_EQ(text, QStringLiteral("本文"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
    EXPECT_TRUE(modal);
}

namespace {

// A desktop theme that puts icons on the buttons of dialogs, as some do.
class IconButtonsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

// The box belongs to the window it reports on, and its OK button looks like every other
// button of the program: their font, no icon, whatever the desktop's theme says.
TEST_F(FormsTest, AMessageBoxBelongsToItsWindowAndLooksLikeTheProgram)
{
    RecordMessageBoxesForTesting(false);
    // Set before the form is created, so all its widgets start with this style. The application
    // takes ownership of the style, and the proxy of the one it wraps, so neither is deleted here.
    QApplication::setStyle(new IconButtonsStyle(NewProgramStyle()));
    Form main;
    main.move(0, 0, 6000, 4000);
    CommandButton reference(main);
    // The font the program gives its buttons. The OK button is compared with this real button and
    // not with names and sizes, because the control may translate them for Qt.
    reference.setFont("System", 13.2, FontWeight::Bold);
    SetMainForm(&main);
    showActive(main);

    QWindow* owner = nullptr;
    QFont font;
    // Starts with the wrong answer, so that a box which was never examined fails the check; the
    // owner starts as null for the same reason.
    bool hasIcon = true;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is shown";
            EndProgram();
            return;
        }
        // The transient parent ties the box to the window below it, which keeps it in front. It is
        // known only to the native window, so the handle is checked before it is used.
        owner = box->windowHandle() != nullptr ? box->windowHandle()->transientParent() : nullptr;
        font = box->button(QMessageBox::Ok)->font();
        hasIcon = !box->button(QMessageBox::Ok)->icon().isNull();
        box->button(QMessageBox::Ok)->click();
    });
    MsgBox("本文", MB_ICONEXCLAMATION, "エラー");
    // Style and main form are settings of the whole program, so both are put back here, before the
    // checks and before the local form is destroyed.
    QApplication::setStyle(NewProgramStyle());
    SetMainForm(nullptr);

    EXPECT_EQ(owner, main.widget()->windowHandle());
    const QFont expected = reference.widget()->font();
    EXPECT_EQ(font.families(), expected.families());
    EXPECT_EQ(font.pointSizeF(), expected.pointSizeF());
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(hasIcon);
}

// Qt keeps override cursors on a stack and removes one at a time. Two calls for the hourglass must
// not leave two entries, or the one default that follows would uncover a second hourglass and the
// pointer would stay busy.
TEST_F(FormsTest, MousePointerIsOneSettingNotAStack)
{
    const struct {
        const char* name;
        std::vector<MousePointer> calls;
        bool hourglassShown;
    } cases[] = {
        {"hourglass", {MousePointer::Hourglass}, true},
        {"hourglass twice, default once",
         {MousePointer::Hourglass, MousePointer::Hourglass, MousePointer::Default},
         false},
        {"default before hourglass", {MousePointer::Default, MousePointer::Hourglass}, true},
        {"default alone", {MousePointer::Default}, false},
    };
    for (const auto& c : cases) {
        Screen::setMousePointer(MousePointer::Default);
        for (MousePointer p : c.calls)
            Screen::setMousePointer(p);
        EXPECT_EQ(Screen::mousePointer(), c.calls.back()) << c.name;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        EXPECT_EQ(cursor != nullptr, c.hourglassShown) << c.name;
        if (cursor != nullptr) {
            EXPECT_EQ(cursor->shape(), Qt::WaitCursor) << c.name;
        }
        // Every case ends with one default, even those already at default, and the stack must then
        // be empty.
        Screen::setMousePointer(MousePointer::Default);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr)
            << c.name << ": one default clears it";
    }
}

TEST_F(FormsTest, ScreenSizeIsInTwips)
{
    // 640 x 15 = 9600 and 480 x 15 = 7200. A size of 0 by 0 takes the replacement away again,
    // after which the real screen has to be reported; later tests rely on this reset too.
    SetScreenSizeForTesting(640, 480);
    EXPECT_EQ(Screen::width(), 9600);
    EXPECT_EQ(Screen::height(), 7200);
    SetScreenSizeForTesting(0, 0);
    const QSize real = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(Screen::width(), real.width() * 15);
    EXPECT_EQ(Screen::height(), real.height() * 15);
}

}  // namespace
