// The drawn desktop GNOME Shell is given: where a centred picture lands on the colour, what is
// cut, where tiles fall, where the file goes, and the primary monitor's size read from a real
// X server.

#include "platform/desktop/centred_copy.h"

#include "desktop_test_support.h"

#include <QImage>

#include <fstream>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

namespace {

using namespace desktoptest;

// None of the numbered pictures has a pixel of this colour: their red byte stays 0 at the sizes
// used here, and this one's is 0x0A. A margin can't pass for picture, nor picture for margin.
constexpr uint32_t kColour = 0xFF0A141E;

// Every pixel different, so that a shift by one shows.
Bitmap numberedPicture(int width, int height)
{
    // Starts with no pixels because the loops append them row by row. Pixel (2, 1) becomes
    // 0xFF000103; values stay distinct while the width is at most 256.
    Bitmap picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(0xFF000000u | uint32_t(y * 256 + x + 1));
    return picture;
}

class CentredCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test's body from running, so no drawing is written
        // without a directory to hold it.
        ASSERT_TRUE(directory_.made());
        environment_.set("XDG_DATA_HOME", (directory_ / "data").string());
    }

    fs::path folder() const { return directory_ / "data" / "muralo"; }

    size_t fileCount() const
    {
        // The iterator throws when the folder does not exist, so call this only after a drawing
        // was written or the folder was checked.
        return size_t(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()));
    }

    TemporaryDirectory directory_;
    // Declared after the directory, so it is destroyed first: the variables are back before the
    // directory they point into is removed.
    ScopedEnvironment environment_;
};

struct CentreCase {
    const char* name;
    int pictureWidth, pictureHeight;
    int monitorWidth, monitorHeight;
    int left, top;  // where the picture's (0, 0) lands; negative: cut
};

// Each offset is half the difference of the sizes, rounded toward zero: 7 - 2 leaves 5, so 2 rows
// above and 3 below. It is the same when cutting: 4 - 9 gives -2, so 2 rows are lost at the top
// and 3 at the bottom.
const CentreCase kCentreCases[] = {
    {"SmallerEvenMargins", 4, 2, 10, 6, 3, 2},
    {"SmallerOddMarginsRoundDown", 3, 2, 10, 7, 3, 2},
    {"SameSize", 5, 4, 5, 4, 0, 0},
    {"WiderIsCutBothSides", 12, 2, 8, 6, -2, 2},
    {"TallerIsCutTopAndBottom", 2, 9, 6, 4, 2, -2},
    {"LargerBothWays", 9, 9, 4, 4, -2, -2},
};

TEST_F(CentredCopyTest, PutsThePictureInTheMiddleOfTheColour)
{
    for (const CentreCase& row : kCentreCases) {
        Bitmap picture = numberedPicture(row.pictureWidth, row.pictureHeight);
        std::optional<std::string> path = WriteDesktopPicture(
            picture, {row.monitorWidth, row.monitorHeight}, Placement::Centre, kColour);
        ASSERT_TRUE(path) << row.name;
        EXPECT_EQ(fs::path(*path).parent_path(), folder()) << row.name;
        QImage copy(QString::fromStdString(*path));
        ASSERT_EQ(copy.size(), QSize(row.monitorWidth, row.monitorHeight)) << row.name;
        for (int y = 0; y < row.monitorHeight; ++y) {
            for (int x = 0; x < row.monitorWidth; ++x) {
                // Goes back from the monitor's pixel to the picture's. With left at -2, x = 0
                // shows column 2 and x = 7 shows column 9, so columns 0, 1, 10 and 11 of the 12
                // are cut.
                int px = x - row.left;
                int py = y - row.top;
                bool inside = px >= 0 && py >= 0 && px < row.pictureWidth && py < row.pictureHeight;
                uint32_t expected = inside ? picture.pixel(px, py) : kColour;
                ASSERT_EQ(copy.pixel(x, y), expected) << row.name << " at " << x << "," << y;
            }
        }
    }
    // Nothing is removed between the cases, so a name used twice would overwrite a file and leave
    // the count short.
    EXPECT_EQ(fileCount(), std::size(kCentreCases)) << "each drawing has a name of its own";
}

// A desktop shows a file again only under a new name; once it has, the old ones go, and
// nothing else in the folder does.
TEST_F(CentredCopyTest, EachDrawingIsNamedAnewAndTheOldOnesGoAfterwards)
{
    // Both drawings have the same picture, size and colour, so their names cannot differ through
    // their content.
    std::optional<std::string> first =
        WriteDesktopPicture(numberedPicture(2, 2), {4, 4}, Placement::Centre, kColour);
    std::optional<std::string> second =
        WriteDesktopPicture(numberedPicture(2, 2), {4, 4}, Placement::Centre, kColour);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(fs::path(*second).filename().string().starts_with("desktop-wallpaper-"));
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // removal runs.
    std::ofstream(folder() / "notes.txt") << "the user's";
    RemoveOtherDesktopPictures(*second);
    EXPECT_FALSE(fs::exists(*first));
    EXPECT_TRUE(fs::exists(*second));
    EXPECT_TRUE(fs::exists(folder() / "notes.txt"));
    // The path given names no file in the folder, so no drawing is spared, not even the latest.
    RemoveOtherDesktopPictures("/pictures/the-users-own.png");
    EXPECT_FALSE(fs::exists(*second)) << "the desktop shows none of ours";
}

struct TileCase {
    const char* name;
    int pictureWidth, pictureHeight;
    int monitorWidth, monitorHeight;
};

// 10x7 holds three whole 3x2 tiles each way plus one column and one row of the next; the 9x9
// picture never repeats on 4x5.
const TileCase kTileCases[] = {
    {"WholeTilesAndPartOnes", 3, 2, 10, 7},
    {"LargerThanTheMonitorShowsItsCorner", 9, 9, 4, 5},
    {"OnePixel", 1, 1, 3, 2},
};

// The colour is passed here too, but tiles cover the whole monitor, so every pixel is checked
// against the picture.
TEST_F(CentredCopyTest, TilesFromTheTopLeftCorner)
{
    for (const TileCase& row : kTileCases) {
        Bitmap picture = numberedPicture(row.pictureWidth, row.pictureHeight);
        std::optional<std::string> path = WriteDesktopPicture(
            picture, {row.monitorWidth, row.monitorHeight}, Placement::Tile, kColour);
        ASSERT_TRUE(path) << row.name;
        QImage copy(QString::fromStdString(*path));
        ASSERT_EQ(copy.size(), QSize(row.monitorWidth, row.monitorHeight)) << row.name;
        for (int y = 0; y < row.monitorHeight; ++y)
            for (int x = 0; x < row.monitorWidth; ++x)
                ASSERT_EQ(copy.pixel(x, y),
                          picture.pixel(x % row.pictureWidth, y % row.pictureHeight))
                    << row.name << " at " << x << "," << y;
    }
}

TEST_F(CentredCopyTest, RefusesWhatCannotBeAMonitor)
{
    Bitmap picture = numberedPicture(2, 2);
    for (MonitorSize size : {MonitorSize{0, 10}, MonitorSize{10, -1}, MonitorSize{100000, 10}})
        EXPECT_FALSE(WriteDesktopPicture(picture, size, Placement::Centre, kColour))
            << size.width << "x" << size.height;
    // The folder may be absent after refusals, so its existence is tested before fileCount lists
    // it.
    EXPECT_FALSE(fs::exists(folder()) && fileCount() > 0);
}

TEST_F(CentredCopyTest, GoesBelowTheHomeWithoutXdgDataHome)
{
    // SetUp has set this variable, so it must go before the fallback to HOME can be reached.
    environment_.unset("XDG_DATA_HOME");
    environment_.set("HOME", (directory_ / "home").string());
    std::optional<std::string> path =
        WriteDesktopPicture(numberedPicture(1, 1), {2, 2}, Placement::Centre, kColour);
    ASSERT_TRUE(path);
    EXPECT_EQ(fs::path(*path).parent_path(), directory_ / "home" / ".local" / "share" / "muralo");
}

TEST(PrimaryMonitorTest, IsTheScreenOfTheXServer)
{
    if (!FindOnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    VirtualXServer server;
    ASSERT_TRUE(server.start(333, 222)) << "Xvfb did not start";
    // Declared after the server, so DISPLAY is restored before the server stops.
    ScopedEnvironment environment;
    environment.set("DISPLAY", server.display());
    std::optional<MonitorSize> size = PrimaryMonitorSize();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 333);
    EXPECT_EQ(size->height, 222);
    // Another digit makes a different display name. The second call must ask again: a size
    // remembered from the first would fail the check.
    environment.set("DISPLAY", server.display() + "9");
    EXPECT_FALSE(PrimaryMonitorSize()) << "a display that is not there";
}

}  // namespace
