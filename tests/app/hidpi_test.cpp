// The picture controls on a screen with a device-pixel ratio of 2 (QT_SCALE_FACTOR=2): the
// twips stay logical, a stretched picture is averaged at the device's pixels and drawn 1:1
// onto them, and a picture at its own size covers as many device pixels as it has. Qt takes
// the ratio when the application starts, so each test runs again in a process of its own.

#include "tests/app/message_box_probe.h"
#include "tests/app/program_fixture.h"

#include "platform/image/bitmap.h"
#include "platform/forms/bitmap_image.h"
#include "platform/forms/form.h"
#include "platform/forms/image.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/icon.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kRatio = 2;

bool atRatio2()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio() == kRatio;
}

// Runs one test of this program in a new process at ratio 2; its output for the failure
// message.
bool passesAtRatio2(const std::string& test, std::string& output)
{
    const std::string log = ::testing::TempDir() + "muralo-ratio2-" + std::to_string(getpid());
    std::vector<std::string> environment = {"QT_SCALE_FACTOR=2", "QT_QPA_PLATFORM=offscreen"};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "QT_SCALE_FACTOR=", 16) != 0 &&
            std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0)
            environment.push_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    char program[] = "/proc/self/exe";
    char* argv[] = {program, filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        output = "the test program could not be started again";
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ostringstream text;
    text << std::ifstream(log).rdbuf();
    output = text.str();
    std::remove(log.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
        output.find("[  PASSED  ] 1 test") != std::string::npos;
}

#define RUN_AT_RATIO_2()                                                                           \
    do {                                                                                           \
        if (!atRatio2()) {                                                                         \
            const ::testing::TestInfo* info =                                                      \
                ::testing::UnitTest::GetInstance()->current_test_info();                           \
            std::string output;                                                                    \
            EXPECT_TRUE(                                                                           \
                passesAtRatio2(std::string(info->test_suite_name()) + "." + info->name(), output)) \
                << output;                                                                         \
            return;                                                                                \
        }                                                                                          \
    } while (false)

// A picture whose every pixel differs from its neighbours in every channel.
QImage variedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y,
                qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * 91 ^ y * 23) & 255));
    return image;
}

// Pixel (tx, ty) of the picture averaged into width x height: the rounded mean of the source
// pixels from floor(tx * w / width) to floor((tx + 1) * w / width) - 1, and likewise down.
QRgb areaAverage(const QImage& source, int width, int height, int tx, int ty)
{
    const int x0 = tx * source.width() / width, x1 = (tx + 1) * source.width() / width;
    const int y0 = ty * source.height() / height, y1 = (ty + 1) * source.height() / height;
    uint64_t red = 0, green = 0, blue = 0, count = 0;
    for (int y = y0; y < std::max(y1, y0 + 1); ++y)
        for (int x = x0; x < std::max(x1, x0 + 1); ++x) {
            const QRgb pixel = source.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    const auto mean = [count](uint64_t sum) { return int((sum + count / 2) / count); };
    return qRgb(mean(red), mean(green), mean(blue));
}

// What the widget puts on the screen, in device pixels.
QImage drawn(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class HiDpiTest : public ProgramFixture {};

// A thumbnail of the main window's size (1515 x 975 twips: 101 x 65 logical pixels) has
// 202 x 130 device pixels, each the exact average of its part of the picture.
TEST_F(HiDpiTest, AThumbnailIsAveragedAtTheDevicesPixels)
{
    RUN_AT_RATIO_2();
    ASSERT_EQ(Screen::twipsPerPixelX(), 15) << "twips count logical pixels";
    ASSERT_EQ(Screen::twipsPerPixelY(), 15);
    const QImage source = variedPicture(333, 211);
    const std::filesystem::path file = pictureDirectory() / "VARIED.BMP";
    ASSERT_TRUE(source.save(QString::fromStdString(file.string()), "BMP"));

    Form form;
    form.move(0, 0, 6000, 4000);
    Image thumbnail(form);
    thumbnail.move(240, 420, 1515, 975);
    thumbnail.setStretch(true);
    thumbnail.setPicture(LoadPicture(dosPath(file)));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    ASSERT_EQ(thumbnail.widget()->size(), QSize(101, 65));

    const QImage shown = drawn(thumbnail.widget());
    ASSERT_EQ(shown.size(), QSize(202, 130));
    int wrong = 0;
    std::string first;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb expected = areaAverage(source, 202, 130, x, y);
            if ((shown.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF) && wrong++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    EXPECT_EQ(wrong, 0) << "device pixels off the average, the first at " << first;
}

// The slide show's picture box draws a picture at its own pixels: 64 x 48 picture pixels on
// 64 x 48 device pixels, the box's back colour beyond.
TEST_F(HiDpiTest, APictureAtItsOwnSizeCoversAsManyDevicePixels)
{
    RUN_AT_RATIO_2();
    const QImage source = variedPicture(64, 48);
    const std::filesystem::path file = pictureDirectory() / "SLIDE.BMP";
    ASSERT_TRUE(source.save(QString::fromStdString(file.string()), "BMP"));

    Form form;
    form.move(0, 0, 6000, 4000);
    form.setBackColor(kBlack);
    PictureBox box(form);
    box.move(0, 0, 3000, 2000);
    box.setBackColor(kBlack);
    box.setPicture(LoadPicture(dosPath(file)));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));

    const QImage shown = drawn(box.widget());
    ASSERT_GE(shown.width(), 128);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) != (source.pixel(x, y) & 0xFFFFFF))
                ++wrong;
    EXPECT_EQ(wrong, 0) << "device pixels that are not the picture's own";
    for (const QPoint beyond : {QPoint(64, 0), QPoint(127, 47), QPoint(0, 48), QPoint(100, 90)})
        EXPECT_EQ(shown.pixel(beyond) & 0xFFFFFF, 0u)
            << "(" << beyond.x() << ", " << beyond.y() << ") lies beyond the picture";
}

// Every device pixel of an area showing the picture averaged into the rectangle and the
// background around it; how many differ and the first that does.
int wrongPixels(const QImage& shown, const QImage& source, const QRect& placed, QRgb background,
                std::string& first)
{
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb expected = placed.contains(x, y)
                ? areaAverage(source, placed.width(), placed.height(), x - placed.left(),
                              y - placed.top())
                : background;
            if ((shown.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF) && wrong++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return wrong;
}

// A thumbnail that keeps its shape is fitted at the device pixels: a 120 x 333 portrait in the
// 202 x 130 device pixels of the control is 47 pixels wide (120 x 130 / 333, rounded), 77 from
// the left ((202 - 47) / 2), every pixel of it the exact average, the cell grey around it.
TEST_F(HiDpiTest, AKeptThumbnailIsFittedAtTheDevicesPixels)
{
    RUN_AT_RATIO_2();
    const QImage source = variedPicture(120, 333);
    const std::filesystem::path file = pictureDirectory() / "TALL.BMP";
    ASSERT_TRUE(source.save(QString::fromStdString(file.string()), "BMP"));

    Form form;
    form.move(0, 0, 6000, 4000);
    Image thumbnail(form);
    thumbnail.move(240, 420, 1515, 975);
    thumbnail.setStretch(true);
    thumbnail.setKeepAspect(true);
    thumbnail.setPicture(LoadPicture(dosPath(file)));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));

    const QImage shown = drawn(thumbnail.widget());
    ASSERT_EQ(shown.size(), QSize(202, 130));
    std::string first;
    EXPECT_EQ(wrongPixels(shown, source, QRect(77, 0, 47, 130), 0xC0C0C0, first), 0)
        << "device pixels off the fitted picture or the grey, the first at " << first;
}

// A slide larger than the part of its box on the client area is shrunk to fit that part's
// device pixels, each pixel the exact average, centred on the box's black.
TEST_F(HiDpiTest, AShrunkSlideIsFittedAtTheDevicesPixels)
{
    RUN_AT_RATIO_2();
    const QImage source = variedPicture(1500, 200);
    const std::filesystem::path file = pictureDirectory() / "WIDE.BMP";
    ASSERT_TRUE(source.save(QString::fromStdString(file.string()), "BMP"));

    Form form;
    form.move(0, 0, 6000, 4000);
    form.setBackColor(kBlack);
    PictureBox box(form);
    box.move(0, 0, 9000, 6000);
    box.setBackColor(kBlack);
    box.setShrinkToFit(true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    box.setPicture(LoadPicture(dosPath(file)));

    const QSize area = form.clientArea()->size() * 2;
    ASSERT_LT(area.width(), 1500);
    const int height = int(std::lround(200.0 * area.width() / 1500));
    const QRect placed(0, (area.height() - height) / 2, area.width(), height);
    const QImage shown = drawn(box.widget()).copy(QRect(QPoint(0, 0), area));
    std::string first;
    EXPECT_EQ(wrongPixels(shown, source, placed, 0, first), 0)
        << "device pixels off the shrunk picture or the black, the first at " << first;
}

// What an image control at its own size shows of a picture, in device pixels: the control is
// 1440 twips (96 logical pixels) square, on a black form.
QImage shownAtOwnSize(const Picture& picture)
{
    Form form;
    form.move(0, 0, 6000, 4000);
    form.setBackColor(kBlack);
    Image image(form);
    image.move(0, 0, 1440, 1440);
    image.setStretch(false);
    image.setPicture(picture);
    form.show();
    if (!QTest::qWaitForWindowExposed(form.widget()))
        return QImage();
    return drawn(image.widget());
}

// A picture at its own size stays its size in logical pixels: a 32 x 32 picture covers 64 x 64
// device pixels, each of its pixels a block of 2 x 2.
TEST_F(HiDpiTest, AnImageAtItsOwnSizeKeepsItsLogicalSize)
{
    RUN_AT_RATIO_2();
    const QImage source = variedPicture(32, 32);
    const std::filesystem::path file = pictureDirectory() / "SMALL.BMP";
    ASSERT_TRUE(source.save(QString::fromStdString(file.string()), "BMP"));
    const Picture picture = LoadPicture(dosPath(file));
    ASSERT_EQ(picture.width(), 32);

    const QImage shown = shownAtOwnSize(picture);
    ASSERT_FALSE(shown.isNull()) << "the form was not shown";
    EXPECT_TRUE(shown.copy(0, 0, 64, 64) == source.scaled(64, 64))
        << "device pixels that are not their picture pixel";
}

// How many 2 x 2 blocks of device pixels, of those of a picture's logical pixels, hold more than
// one colour: none where a 32-pixel picture was merely enlarged.
int finerBlocks(const QImage& image)
{
    int finer = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb first = image.pixel(x, y);
            finer += image.pixel(x + 1, y) != first || image.pixel(x, y + 1) != first ||
                image.pixel(x + 1, y + 1) != first;
        }
    return finer;
}

// The About box's icon keeps its 32 logical pixels and is drawn on the 64 x 64 device pixels
// they cover, with edges finer than a logical pixel.
TEST_F(HiDpiTest, TheProgramsIconIsDrawnAtTheDevicesPixels)
{
    RUN_AT_RATIO_2();
    const Picture icon = ProgramIcon();
    ASSERT_EQ(icon.width(), 32);

    const QImage shown = shownAtOwnSize(icon).copy(0, 0, 64, 64);
    const Bitmap expected = DrawWindowIcon(64);
    EXPECT_TRUE(shown == ImageOfBitmap(expected))
        << "device pixels that are not the icon drawn at 64 pixels";
    EXPECT_GT(finerBlocks(shown), 0) << "the icon is the 32-pixel one enlarged";
}

// The message box's icon is 32 logical pixels drawn on 64 x 64 device pixels, and put on the
// screen as it was drawn.
TEST_F(HiDpiTest, TheMessageBoxsIconIsDrawnAtTheDevicesPixels)
{
    RUN_AT_RATIO_2();
    RecordMessageBoxesForTesting(false);
    QPixmap icon;
    QImage onScreen;
    QColor background;
    InspectNextMessageBox([&](QMessageBox& box) {
        icon = box.iconPixmap();
        for (QLabel* label : box.findChildren<QLabel*>())
            if (!label->pixmap().isNull()) {
                onScreen = drawn(label);
                background = label->palette().color(label->backgroundRole());
            }
    });
    MsgBox("本文", MB_ICONEXCLAMATION, "エラー");

    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(64, 64)) << "device pixels";
    EXPECT_EQ(icon.devicePixelRatio(), kRatio);
    // The icon over the box's background, one icon pixel on one device pixel.
    QImage expected(icon.size(), QImage::Format_RGB32);
    expected.fill(background);
    QImage pixels = icon.toImage();
    pixels.setDevicePixelRatio(1);
    QPainter(&expected).drawImage(0, 0, pixels);
    EXPECT_GT(finerBlocks(expected), 0) << "a 32-pixel icon enlarged";
    ASSERT_EQ(onScreen.size(), QSize(64, 64));
    EXPECT_TRUE(onScreen == expected) << "the label enlarged or shrank the icon";
}

}  // namespace
