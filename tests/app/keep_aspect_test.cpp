// The pictures' shape kept (KeepAspect): each thumbnail fitted whole in its image control on
// the cell grey, and a slide larger than the window's client area shrunk to fit it, centred on
// black; with the setting off, both as they always were.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/application.h"
#include "platform/forms/picture_prefetch.h"
#include "slideshow/form5.h"
#include "ui/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kQuadrants[4] = {0xC03020, 0x20C040, 0x3040D0, 0xE0E020};
constexpr uint32_t kTopLeft = kQuadrants[0], kTopRight = kQuadrants[1];
constexpr uint32_t kBottomLeft = kQuadrants[2], kBottomRight = kQuadrants[3];
constexpr uint32_t kCellGrey = 0xC0C0C0;
constexpr uint32_t kBlackRgb = 0x000000;

// Where a picture lies in an area, in device pixels.
struct Rect {
    int left, top, width, height;
};

// One pixel of a picture (0xRRGGBB) and what it should be.
struct Probe {
    std::string where;
    uint32_t actual;
    uint32_t expected;
};

// The four corners of the picture's rectangle show its four quadrants, and the pixels just
// outside it on every side, where they lie in the area, show the background.
std::vector<Probe> probesOf(const std::function<uint32_t(int, int)>& pixel, const Rect& r,
                            int areaWidth, int areaHeight, uint32_t background)
{
    const int right = r.left + r.width - 1, bottom = r.top + r.height - 1;
    const int midX = r.left + r.width / 2, midY = r.top + r.height / 2;
    std::vector<Probe> probes = {
        {"top left corner", pixel(r.left, r.top), kTopLeft},
        {"top right corner", pixel(right, r.top), kTopRight},
        {"bottom left corner", pixel(r.left, bottom), kBottomLeft},
        {"bottom right corner", pixel(right, bottom), kBottomRight},
    };
    if (r.left > 0)
        probes.push_back({"left of it", pixel(r.left - 1, midY), background});
    if (right + 1 < areaWidth)
        probes.push_back({"right of it", pixel(right + 1, midY), background});
    if (r.top > 0)
        probes.push_back({"above it", pixel(midX, r.top - 1), background});
    if (bottom + 1 < areaHeight)
        probes.push_back({"below it", pixel(midX, bottom + 1), background});
    return probes;
}

void expectProbes(const std::vector<Probe>& probes, const std::string& name)
{
    for (const Probe& probe : probes)
        EXPECT_EQ(probe.actual, probe.expected) << name << ": " << probe.where;
}

class KeepAspectTest : public ProgramFixture {
protected:
    // The program on one picture of this size, in the three-image grid, KeepAspect as given.
    void startOnOnePicture(int width, int height, int keepAspect)
    {
        WriteQuadrantBmp(pictureDirectory() / "P001.BMP", width, height, kQuadrants);
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= 0\nKeepAspect= " + std::to_string(keepAspect) + "\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
    }

    // What the first tick of a slide show shows, in its client area, of the picture `write`
    // puts in P001.BMP for that area's size. A show makes its first picture ready as it opens,
    // so the size is learnt from a show opened before.
    static QImage firstSlide(const std::function<void(QSize client)>& write)
    {
        QSize client;
        {
            Form5 probe;
            probe.show();
            DoEvents();
            client = probe.clientArea()->size();
            probe.close();
        }
        write(client);
        Form5 show;
        show.show();
        FinishPicturePrefetchesForTesting();
        show.Timer1_Timer();
        DoEvents();
        const QImage shown = show.clientArea()->grab().toImage();
        EXPECT_EQ(shown.size(), client);
        show.close();
        return shown;
    }

    static uint32_t thumbnailPixel(int x, int y)
    {
        return form1->Img[0].renderedPixel(x, y) & 0xFFFFFF;
    }
};

struct ThumbnailCase {
    const char* name;
    int width, height;  // of the picture
    int keepAspect;
    Rect expected;  // in the 101 x 65 pixels of the control
};

// Worked by hand: the fitted side is the picture's, scaled by the control's other side and
// rounded to the nearest pixel; the picture centred, the halves of the rest truncated.
const ThumbnailCase kThumbnailCases[] = {
    {"portrait, shape kept", 60, 120, 1, {34, 0, 33, 65}},
    {"panorama, shape kept", 400, 50, 1, {0, 26, 101, 13}},
    {"the control's own shape, shape kept", 202, 130, 1, {0, 0, 101, 65}},
    {"a small portrait, enlarged to fit", 10, 20, 1, {34, 0, 33, 65}},
    {"portrait, stretched", 60, 120, 0, {0, 0, 101, 65}},
    {"panorama, stretched", 400, 50, 0, {0, 0, 101, 65}},
    {"portrait, a flag of 2 stretches", 60, 120, 2, {0, 0, 101, 65}},
};

}  // namespace

TEST_F(KeepAspectTest, EachThumbnailIsFittedWholeOnTheCellGreyOrStretched)
{
    for (const ThumbnailCase& c : kThumbnailCases) {
        startOnOnePicture(c.width, c.height, c.keepAspect);
        ASSERT_EQ(form1->Img[0].stretchedWidth(), 101) << c.name;
        ASSERT_EQ(form1->Img[0].stretchedHeight(), 65) << c.name;
        expectProbes(probesOf(thumbnailPixel, c.expected, 101, 65, kCellGrey), c.name);
        EXPECT_EQ(form1->Opt[0].caption(), "P001.BMP") << c.name;
        endProgram();
        ResetSharedState();
    }
}

// Ticking the option in the settings dialog reshapes the page on show in place: the page is
// not shown again, so the chosen wallpaper is not applied again; unticking stretches it back.
TEST_F(KeepAspectTest, TheSettingsDialogReshapesThePageOnShow)
{
    startOnOnePicture(60, 120, 0);
    form1->Opt[0].setValue(true);
    ASSERT_EQ(RecordedWallpapers().size(), 1u);
    const auto tickInDialog = [] {
        QTimer::singleShot(0, [] {
            QWidget* dialog = nullptr;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                dialog = QApplication::activeModalWidget();
                return dialog != nullptr;
            }));
            if (dialog == nullptr)
                return;
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->text() == QString::fromUtf8("画像の縦横比を保って表示 "))
                    QTest::mouseClick(button, Qt::LeftButton);
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->text() == QString::fromUtf8("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        form1->MenuOptEnv_Click();
    };
    tickInDialog();
    EXPECT_EQ(EnvFlags[EnvKeepAspect], 1);
    expectProbes(probesOf(thumbnailPixel, {34, 0, 33, 65}, 101, 65, kCellGrey), "ticked");
    tickInDialog();
    EXPECT_EQ(EnvFlags[EnvKeepAspect], 0);
    expectProbes(probesOf(thumbnailPixel, {0, 0, 101, 65}, 101, 65, kCellGrey), "unticked");
    EXPECT_EQ(RecordedWallpapers().size(), 1u) << "the wallpaper was not applied again";
    EXPECT_EQ(PageTop, 1);
    EXPECT_TRUE(form1->Opt[0].value());
}

namespace {

// A slide's picture, sized from the client area (cw x ch device pixels) so that each shrunk
// size is exact, and where it lies on the client area.
struct SlideCase {
    const char* name;
    int keepAspect;
    std::function<Rect(int cw, int ch)> picture;   // its size: width and height
    std::function<Rect(int cw, int ch)> expected;  // where it shows
};

const SlideCase kSlideCases[] = {
    {"smaller than the window stays at the top left", 1,
     [](int, int) {
         return Rect{0, 0, 40, 30};
     },
     [](int, int) {
         return Rect{0, 0, 40, 30};
     }},
    {"wider than the window is halved and centred", 1,
     [](int cw, int ch) {
         return Rect{0, 0, 2 * cw, 2 * (ch / 4)};
     },
     [](int cw, int ch) {
         return Rect{0, (ch - ch / 4) / 2, cw, ch / 4};
     }},
    {"taller than the window is halved and centred", 1,
     [](int cw, int ch) {
         return Rect{0, 0, 2 * (cw / 4), 2 * ch};
     },
     [](int cw, int ch) {
         return Rect{(cw - cw / 4) / 2, 0, cw / 4, ch};
     }},
    {"twice the window both ways fills it", 1,
     [](int cw, int ch) {
         return Rect{0, 0, 2 * cw, 2 * ch};
     },
     [](int cw, int ch) {
         return Rect{0, 0, cw, ch};
     }},
    {"smaller, with the option off", 0,
     [](int, int) {
         return Rect{0, 0, 40, 30};
     },
     [](int, int) {
         return Rect{0, 0, 40, 30};
     }},
};

}  // namespace

TEST_F(KeepAspectTest, ASlideLargerThanTheWindowIsShrunkToFitOnBlack)
{
    for (const SlideCase& c : kSlideCases) {
        startOnOnePicture(16, 12, c.keepAspect);
        SlideShowTime = 60;
        const QImage shown = firstSlide([&](QSize client) {
            const Rect size = c.picture(client.width(), client.height());
            WriteQuadrantBmp(pictureDirectory() / "P001.BMP", size.width, size.height, kQuadrants);
        });
        const auto pixel = [&](int x, int y) { return uint32_t(shown.pixel(x, y)) & 0xFFFFFF; };
        expectProbes(probesOf(pixel, c.expected(shown.width(), shown.height()), shown.width(),
                              shown.height(), kBlackRgb),
                     c.name);
        endProgram();
        ResetSharedState();
    }
}

// With the option off a picture larger than the window is cut at the right and bottom.
TEST_F(KeepAspectTest, WithTheOptionOffALargerSlideIsCutNotShrunk)
{
    startOnOnePicture(16, 12, 0);
    SlideShowTime = 60;
    const QImage shown = firstSlide([&](QSize client) {
        WriteQuadrantBmp(pictureDirectory() / "P001.BMP", 2 * client.width(), client.height() / 2,
                         kQuadrants);
    });
    const auto pixel = [&](int x, int y) { return uint32_t(shown.pixel(x, y)) & 0xFFFFFF; };
    const int halfHeight = shown.height() / 4;
    EXPECT_EQ(pixel(0, 0), kTopLeft);
    EXPECT_EQ(pixel(shown.width() - 1, 0), kTopLeft) << "only the left half shows";
    EXPECT_EQ(pixel(0, 2 * halfHeight - 1), kBottomLeft);
    EXPECT_EQ(pixel(0, shown.height() / 2), kBlackRgb);
}
