// Drawing on a form: the pixels covered, what stays, the paint notification, text measures.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/image.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

// The draw calls take twips while both point lists are in client pixels, at 15 twips a pixel: 150
// twips is pixel 10 and 450 is pixel 30. Pixels in painted must be black, and those in untouched
// must still be the white background.
struct DrawCase {
    const char* name;
    std::function<void(Form&)> draw;
    std::vector<QPoint> painted;
    std::vector<QPoint> untouched;
};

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
             // This line runs from pixel -20 to pixel 10 on row 40 and leaves out its end, so
             // columns 0 to 9 show. The next one does the same downwards in column 20, on rows 0
             // to 9.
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
             // Twips go to the nearest pixel. The outline starts at 120 / 15 = 8, the first line
             // at 134 / 15 = 8.93, so row 9, and the second at 148 / 15 = 9.87, so row 10. Cutting
             // the fraction off would put the first line on top of the outline. At the right, 1848
             // gives 123 and the last point is left out, so 122 is the last pixel drawn.
             f.rectangle(120, 120, 1860, 1680, kBlack);
             f.line(132, 134, 1848, 134, kBlack);
             f.line(132, 148, 1836, 148, kBlack);
         },
         {{8, 8}, {9, 9}, {10, 10}, {122, 9}, {121, 10}},
         {{9, 12}, {123, 9}, {122, 10}, {9, 11}}},
    };
    for (const DrawCase& c : cases) {
        // A drawing stays on its form until cleared, so each case gets a new one.
        Form form;
        form.move(0, 0, 4800, 3600);
        form.setBackColor(kWhite);
        c.draw(form);
        // Grabbing renders the widget into a picture, so the form need not be shown.
        const QImage image = form.clientArea()->grab().toImage();
        for (const QPoint& p : c.painted)
            EXPECT_EQ(clientPixel(image, p.x(), p.y()), 0x000000u)
                << c.name << ": pixel " << p.x() << "," << p.y() << " should be drawn";
        for (const QPoint& p : c.untouched)
            EXPECT_EQ(clientPixel(image, p.x(), p.y()), 0xFFFFFFu)
                << c.name << ": pixel " << p.x() << "," << p.y() << " should be untouched";
    }
}

TEST_F(FormsTest, DrawingStaysUntilClearedAndClearingUsesTheBackColour)
{
    Form form;
    form.move(0, 0, 4800, 3600);
    form.setBackColor(kWhite);
    form.fillRect(0, 0, 300, 300, kRed);
    // Each grab paints the client area afresh. Taking two in a row shows that the drawing is kept
    // and not used up by the first paint.
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 5, 5), 0xFF0000u);
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 5, 5), 0xFF0000u)
        << "a second paint shows the same drawing";

    form.cls();
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 5, 5), 0xFFFFFFu);

    // The red square is drawn again because cls has just removed it; without it the blue check
    // could not tell whether the new colour clears a drawing.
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
    left.move(150, 150, 900, 600);
    right.move(3000, 900, 1200, 450);
    below.move(600, 2100, 1500, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    // Stripes one pixel apart across and down, so that a copy from the wrong place shows.
    for (int y = 0; y < 3000; y += 30)
        form.line(0, y, 6000, y, RGB(0, 0, 255));
    // Red columns come every 3 pixels and blue rows every 2. Red is drawn last, so it covers the
    // blue where they cross.
    for (int x = 0; x < 6000; x += 45)
        form.line(x, 0, x, 4500, RGB(255, 0, 0));
    QCoreApplication::processEvents();
    QWidget* client = form.clientArea();
    const QImage drawing = form.clientArea()->grab().toImage();

    // All three are hidden before events are processed, so that their areas can reach the form as
    // one repaint made of separate rectangles.
    left.setVisible(false);
    right.setVisible(false);
    below.setVisible(false);
    QCoreApplication::processEvents();
    // This reads the window's pixels as they stand after the partial repaint. A grab of the widget
    // would paint everything anew and hide a wrong copy.
    const QImage screen = client->screen()->grabWindow(form.widget()->winId()).toImage();
    ASSERT_FALSE(screen.isNull());
    // The captured picture is of the whole top-level widget, so the client area's offset in it is
    // needed. The offset is in logical pixels and the picture in device pixels, hence the ratio.
    const QPoint origin = client->mapTo(form.widget(), QPoint(0, 0)) * client->devicePixelRatioF();
    const QImage shown = screen.copy(QRect(origin, drawing.size()));
    // Taken once the buttons are hidden, this full repaint is the reference for the partial one.
    const QImage expected = client->grab().toImage();
    int wrong = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (clientPixel(shown, x, y) != clientPixel(expected, x, y))
                ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels of the window that are not the drawing";
    // Pixel (10, 10) is the first button's top left corner. Row 10 is even and so carries a blue
    // stripe, and column 10 is no multiple of 3, so no red line covers it.
    EXPECT_EQ(clientPixel(shown, 10, 10), 0x0000FFu) << "a stripe where the first button was";
}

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
    // An exposed window need not have run the Paint handler yet, so the count itself is awaited.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints > 0; }));

    const int afterShow = paints;
    // A repaint requested by the drawing inside Paint would be queued; these rounds of the event
    // loop give it time to arrive and raise the count.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(paints, afterShow) << "drawing inside Paint must not schedule another paint";

    const QImage image = form.clientArea()->grab().toImage();
    // The grab is itself one paint, so the handler runs exactly once more.
    EXPECT_EQ(paints, afterShow + 1);
    EXPECT_EQ(clientPixel(image, 3, 3), 0u) << "what Paint drew is in the picture it painted";
}

TEST_F(FormsTest, TextIsMeasuredInTheFormsFont)
{
    Form form;
    const QFontMetrics metrics = form.clientArea()->fontMetrics();
    // The font metrics are in pixels and the form answers in twips, hence the factor of 15.
    EXPECT_EQ(form.textWidth("9"), metrics.horizontalAdvance(QLatin1Char('9')) * 15);
    EXPECT_EQ(form.textHeight("9"), metrics.height() * 15);
    EXPECT_EQ(form.textWidth("99"), 2 * form.textWidth("9"))
        << "digits of the Gothic face are even";
    // A line is taller than one digit is wide, so this fails if the two measures are exchanged.
    EXPECT_GT(form.textHeight("9"), form.textWidth("9"));
}

}  // namespace
