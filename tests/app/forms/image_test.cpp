// The image control and the picture box.

#include "tests/app/forms/forms_fixture.h"

#include "platform/forms/image.h"
#include "platform/forms/picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

namespace {

// Gives image controls and picture boxes tiny pictures with a different colour in each pixel, so
// that one sampled pixel tells where a part of the picture ended up. renderedPixel() looks at what
// the control itself draws, while a grab of the client area shows controls and form together. The
// last test sends mouse events and therefore needs a shown window; the others work on a hidden
// form.
TEST_F(FormsTest, StretchedImageFillsTheControl)
{
    Form form;
    Image image(form);
    image.move(240, 420, 1515, 975);
    image.setStretch(true);
    image.setPicture(pictureOf(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    // The control is 101 by 65 pixels, so 100 and 64 are its last column and row, and column 101
    // already yields 0.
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

    // 3000 twips are 200 pixels, so column 199 is the new right edge and must show the green of
    // the top right pixel.
    image.move(240, 420, 3000, 975);
    EXPECT_EQ(image.renderedPixel(199, 0), 0xFF00FF00u) << "a new size stretches again";
}

TEST_F(FormsTest, ImageAtNaturalSizeStandsInTheTopLeftCorner)
{
    Form form;
    Image image(form);
    image.move(0, 0, 1515, 975);
    image.setPicture(pictureOf(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    EXPECT_EQ(image.renderedPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.renderedPixel(1, 1), 0xFFFFFFFFu);
    // Without stretching the picture ends after two pixels, and the rest of the control stays
    // transparent.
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
    // The point 50, 60 lies in the image, which covers columns 16 to 116, and also in the red
    // square of 200 pixels. The picture hides the drawing, which must come through again once the
    // picture is gone.
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 50, 60), 0x0000FFu);

    image.setPicture(LoadPicture());
    EXPECT_EQ(image.renderedPixel(10, 10), 0u);
    EXPECT_EQ(clientPixel(form.clientArea()->grab().toImage(), 50, 60), 0xFF0000u);
}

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
    // Column 2 is the first one right of the picture: the grab shows the box's black there, but
    // renderedPixel() below yields 0, since it leaves the back colour out.
    EXPECT_EQ(clientPixel(image, 2, 0), 0x000000u);
    EXPECT_EQ(clientPixel(image, 50, 50), 0x000000u);
    EXPECT_EQ(clientPixel(image, 100, 50), 0xFFFFFFu) << "beyond the box lies the form";
    EXPECT_EQ(box.renderedPixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(box.renderedPixel(2, 0), 0u);
}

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
    // The image covers columns 0 to 99 and the box 100 to 199, so 250, 150 hits neither.
    QTest::mouseClick(form.clientArea(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    EXPECT_EQ(imageClicks, 1);
    EXPECT_EQ(boxClicks, 1);
    EXPECT_EQ(formClicks, 1) << "a click on the background is the form's";

    QTest::mousePress(image.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // The release goes to the widget that got the press, but at column 150, beyond its width of
    // 100.
    QTest::mouseRelease(image.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
    EXPECT_EQ(imageClicks, 1) << "released outside: no click";
}

}  // namespace
