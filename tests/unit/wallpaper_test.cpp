// SystemParametersInfo's wallpaper action through the recording backend: which pictures it
// hands over, with what placement and colour from WIN.INI, and what it refuses.

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/winapi.h"

#include "bmp_fixtures.h"
#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Calls SystemParametersInfo with DOS paths on a drive p: set up again for each test, then
// compares what RecordedWallpapers() holds with the expected picture, placement and colour. The
// fixture switches the recording backend on in SetUp and off in TearDown. Tests about the
// environment call useDesktop, which switches it off again and lets MURALO_DESKTOP decide. Three
// tables drive the parameterised tests: WIN.INI texts, refused requests and desktop names. The
// switches and the environment are shared by the whole process, so a test has to set them before
// it makes its request.
constexpr uint32_t kDefaultColour = 0xFFC0C0C0;
// Odd in both directions, so the picture has one exact middle pixel: 7 / 2 and 5 / 2 give (3, 2).
// Width and height differ, so swapping them would show.
constexpr int kPictureWidth = 7;
constexpr int kPictureHeight = 5;

// p: is the picture drive; SEA.BMP a small 24-bit picture, TEXT.BMP no picture at all.
class WallpaperTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        bmpfix::BmpFixture sea = bmpfix::MakeBmp({"sea"}, kPictureWidth, kPictureHeight);
        sea_ = sea.expected;
        writeFile("pics/SEA.BMP", std::string(sea.bytes.begin(), sea.bytes.end()));
        // Carries the .BMP extension but has text inside, so a refusal has to come from the
        // contents and not from the name.
        writeFile("pics/TEXT.BMP", "not a bitmap\n");
        makeDir("pics/FOLDER.BMP");
        makeDrive('p', "pics");
        UseRecordingWallpaperBackendForTesting(true);
        FailWallpaperForTesting(false);
    }

    // Clears both switches before the base class tears down, so a test that set the failure switch
    // cannot spoil the next one.
    void TearDown() override
    {
        UseRecordingWallpaperBackendForTesting(false);
        FailWallpaperForTesting(false);
        PlatformFixture::TearDown();
    }

    // The desktop as the environment describes it, the test seam off.
    void useDesktop(const char* muraloDesktop)
    {
        // SetUp switched the recording backend on; while it is on, the variables below would not
        // decide which desktop is used.
        UseRecordingWallpaperBackendForTesting(false);
        // The variables that describe the real session go away, so that tests run inside a desktop
        // neither pick it up nor change its wallpaper.
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("SWAYSOCK");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_CONFIG_HOME", path("no-config").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/muralo-test-bus", 1);
        setenv("MURALO_DESKTOP", muraloDesktop, 1);
    }

    // Fills in the arguments that stay the same: both numbers are 0 and only the path varies.
    // Returns the raw result, 1 for a picture that was taken and 0 for a refusal.
    static int16_t choose(const char* dosPath)
    {
        return SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, dosPath, 0);
    }

    Bitmap sea_;
};

TEST_F(WallpaperTest, HandsTheDecodedPictureAndItsLinuxPathToTheDesktop)
{
    // The case differs on purpose: the file on disk is SEA.BMP, and the recorded Linux path must
    // spell the name as the disk does.
    ASSERT_EQ(choose("P:\\sea.bmp"), 1);

    ASSERT_EQ(RecordedWallpapers().size(), 1u);
    const RecordedWallpaper& shown = RecordedWallpapers()[0];
    EXPECT_EQ(shown.linuxPath, path("pics/SEA.BMP"));
    EXPECT_EQ(shown.width, kPictureWidth);
    EXPECT_EQ(shown.height, kPictureHeight);
    EXPECT_EQ(shown.topLeftPixel, sea_.pixel(0, 0));
    EXPECT_EQ(shown.centrePixel, sea_.pixel(kPictureWidth / 2, kPictureHeight / 2));
    EXPECT_NE(shown.topLeftPixel, shown.centrePixel) << "the fixture picture is too plain";
}

TEST_F(WallpaperTest, ChoosingTheSamePictureAgainAppliesItAgain)
{
    ASSERT_EQ(choose("P:\\SEA.BMP"), 1);
    ASSERT_EQ(choose("P:\\SEA.BMP"), 1);
    EXPECT_EQ(RecordedWallpapers().size(), 2u);
}

struct WinIniCase {
    const char* name;
    const char* winIni;  // nullptr: no WIN.INI at all
    Placement placement;
    // Packed as 0xFFRRGGBB: Background=10 20 30 is 0x0A, 0x14, 0x1E and so 0xFF0A141E.
    uint32_t colour;
};

std::ostream& operator<<(std::ostream& out, const WinIniCase& row)
{
    return out << row.name;
}

// TileWallpaper counts as on for a number other than 0, and text such as yes counts as off. When
// on, it wins over WallpaperStyle, whose known numbers are 0, 2, 6, 10 and 22; others centre the
// picture. A style may be followed by text, so "6 ; fit" still fits. Background is stricter:
// exactly three numbers from 0 to 255 parted by blanks, and one bad part drops the whole value for
// kDefaultColour.
const WinIniCase kWinIniCases[] = {
    {"NoWinIni", nullptr, Placement::Centre, kDefaultColour},
    {"NeitherKey", "[Desktop]\nWallpaper=C:\\SEA.BMP\n", Placement::Centre, kDefaultColour},
    {"ColourAndTile", "[colors]\nBackground=10 20 30\n[Desktop]\nTileWallpaper=1\n",
     Placement::Tile, 0xFF0A141E},
    {"TileOff", "[Desktop]\nTileWallpaper=0\n", Placement::Centre, kDefaultColour},
    {"TileAnyOtherNumber", "[Desktop]\nTileWallpaper=2\n", Placement::Tile, kDefaultColour},
    {"TileNotANumber", "[Desktop]\nTileWallpaper=yes\n", Placement::Centre, kDefaultColour},
    {"StyleCentred", "[Desktop]\nWallpaperStyle=0\n", Placement::Centre, kDefaultColour},
    {"StyleCentredTiled", "[Desktop]\nWallpaperStyle=0\nTileWallpaper=1\n", Placement::Tile,
     kDefaultColour},
    {"StyleStretched", "[Desktop]\nWallpaperStyle=2\n", Placement::Stretch, kDefaultColour},
    {"StyleFitted", "[Desktop]\nWallpaperStyle=6\nTileWallpaper=0\n", Placement::Fit,
     kDefaultColour},
    {"StyleFilled", "[Desktop]\nWallpaperStyle=10\n", Placement::Fill, kDefaultColour},
    {"StyleSpanned", "[Desktop]\nWallpaperStyle=22\n", Placement::Span, kDefaultColour},
    {"StyleWithBlanksAndQuotes", "[desktop]\nwallpaperstyle = \" 10\"\n", Placement::Fill,
     kDefaultColour},
    {"TileOutranksTheStyle", "[Desktop]\nWallpaperStyle=10\nTileWallpaper=1\n", Placement::Tile,
     kDefaultColour},
    {"StyleUnknownCentres", "[Desktop]\nWallpaperStyle=3\n", Placement::Centre, kDefaultColour},
    {"StyleNotANumberCentres", "[Desktop]\nWallpaperStyle=fill\n", Placement::Centre,
     kDefaultColour},
    {"StyleFollowedByText", "[Desktop]\nWallpaperStyle=6 ; fit\n", Placement::Fit, kDefaultColour},
    {"ColourExtremes", "[colors]\nBackground=0 128 255\n", Placement::Centre, 0xFF0080FF},
    {"ColourWithRunsOfBlanks", "[colors]\nBackground=  1 \t 2   3  \n", Placement::Centre,
     0xFF010203},
    {"NamesMatchCaseBlind", "[COLORS]\nbackground=4 5 6\n[desktop]\ntilewallpaper=1\n",
     Placement::Tile, 0xFF040506},
    {"ColourAbove255", "[colors]\nBackground=256 0 0\n", Placement::Centre, kDefaultColour},
    {"ColourNegative", "[colors]\nBackground=-1 0 0\n", Placement::Centre, kDefaultColour},
    {"ColourTwoNumbers", "[colors]\nBackground=1 2\n", Placement::Centre, kDefaultColour},
    {"ColourFourNumbers", "[colors]\nBackground=1 2 3 4\n", Placement::Centre, kDefaultColour},
    {"ColourWithCommas", "[colors]\nBackground=1,2,3\n", Placement::Centre, kDefaultColour},
    {"ColourWithTrailingText", "[colors]\nBackground=1 2 3x\n", Placement::Centre, kDefaultColour},
    {"ColourNamed", "[colors]\nBackground=teal\n", Placement::Centre, kDefaultColour},
    {"ColourEmpty", "[colors]\nBackground=\n", Placement::Centre, kDefaultColour},
};

// TEST_P needs a fixture with a parameter, and the plain tests of WallpaperTest have none, hence a
// class of its own.
class WallpaperWinIniTest : public WallpaperTest,
                            public ::testing::WithParamInterface<WinIniCase> {};

TEST_P(WallpaperWinIniTest, TakesPlacementAndDesktopColourFromWinIni)
{
    const WinIniCase& row = GetParam();
    // A null text leaves the file out altogether, which is another case than a file without the
    // keys.
    if (row.winIni)
        writeFile("windir/WIN.INI", row.winIni);

    ASSERT_EQ(choose("P:\\SEA.BMP"), 1) << row.name;

    ASSERT_EQ(RecordedWallpapers().size(), 1u) << row.name;
    const RecordedWallpaper& shown = RecordedWallpapers()[0];
    EXPECT_EQ(shown.placement, row.placement) << row.name;
    EXPECT_EQ(shown.desktopColour, row.colour)
        << row.name << ": got " << std::hex << shown.desktopColour;
}

// The row names become part of the test names, so each must be unique in its table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, WallpaperWinIniTest, ::testing::ValuesIn(kWinIniCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    uint16_t action;
    const char* dosPath;
    bool backendRefuses;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& row)
{
    return out << row.name;
}

// Each row spoils one thing in a request that would otherwise work: the action, the path, the file
// behind it or the desktop's answer. Drive q: is never made, and the .BMP folder shows that an
// existing name is not enough.
const RefusalCase kRefusalCases[] = {
    {"AnotherAction", 21, "P:\\SEA.BMP", false},
    {"ActionZero", 0, "P:\\SEA.BMP", false},
    {"NoPath", SPI_SETDESKWALLPAPER, nullptr, false},
    {"EmptyPath", SPI_SETDESKWALLPAPER, "", false},
    {"MissingFile", SPI_SETDESKWALLPAPER, "P:\\NONE.BMP", false},
    {"UnknownDrive", SPI_SETDESKWALLPAPER, "Q:\\SEA.BMP", false},
    {"NotABitmap", SPI_SETDESKWALLPAPER, "P:\\TEXT.BMP", false},
    {"ADirectory", SPI_SETDESKWALLPAPER, "P:\\FOLDER.BMP", false},
    {"TheDesktopRefuses", SPI_SETDESKWALLPAPER, "P:\\SEA.BMP", true},
};

class WallpaperRefusalTest : public WallpaperTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WallpaperRefusalTest, ReturnsZeroAndShowsNothing)
{
    const RefusalCase& row = GetParam();
    FailWallpaperForTesting(row.backendRefuses);
    EXPECT_EQ(SystemParametersInfo(row.action, 0, row.dosPath, 0), 0) << row.name;
    EXPECT_TRUE(RecordedWallpapers().empty()) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Requests, WallpaperRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The failed try must leave neither a record nor a lasting error: the list holds just the second
// picture.
TEST_F(WallpaperTest, ARefusalLeavesTheNextChoiceWorking)
{
    FailWallpaperForTesting(true);
    ASSERT_EQ(choose("P:\\SEA.BMP"), 0);
    FailWallpaperForTesting(false);
    EXPECT_EQ(choose("P:\\SEA.BMP"), 1);
    EXPECT_EQ(RecordedWallpapers().size(), 1u);
}

// Outside the tests' seam nothing reaches the recording backend: a program started with this
// name would report pictures as shown that no desktop got.
TEST_F(WallpaperTest, TheEnvironmentCannotChooseTheRecordingBackend)
{
    // useDesktop comes first because SetUp left the recording backend on, and with it on the
    // request would succeed.
    useDesktop("recording");
    EXPECT_EQ(choose("P:\\SEA.BMP"), 0);
    EXPECT_TRUE(RecordedWallpapers().empty());
}

struct DesktopCase {
    const char* name;
    const char* muraloDesktop;
    bool keepsPicture;
};

std::ostream& operator<<(std::ostream& out, const DesktopCase& row)
{
    return out << row.name;
}

// The name recording gets the same answer as amiga, a desktop nobody knows: false.
const DesktopCase kDesktopCases[] = {
    {"Gnome", "gnome", true},
    {"Mate", "mate", true},
    {"Cinnamon", "cinnamon", true},
    {"X11", "x11", false},
    {"Recording", "recording", false},
    {"Kde", "kde", true},
    {"Xfce", "xfce", true},
    {"Sway", "sway", false},
    {"Budgie", "budgie", true},
    {"Lxqt", "lxqt", false},
    {"Wayfire", "wayfire", false},
    {"OtherWlroots", "wlroots", false},
    {"Unknown", "amiga", false},
};

class WallpaperDesktopTest : public WallpaperTest,
                             public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(WallpaperDesktopTest, KnowsWhichDesktopsKeepThePictureThemselves)
{
    const DesktopCase& row = GetParam();
    useDesktop(row.muraloDesktop);
    EXPECT_EQ(WallpaperBackendKeepsPicture(), row.keepsPicture) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Desktops, WallpaperDesktopTest, ::testing::ValuesIn(kDesktopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Desktops whose other end is not there (no session bus, no sway socket, no X server), and one
// we do not know, refuse the picture.
TEST_F(WallpaperTest, FailsWhereNoBackendCanShowThePicture)
{
    for (const char* desktop : {"kde", "xfce", "sway", "lxqt", "wlroots", "amiga", "x11"}) {
        useDesktop(desktop);
        EXPECT_EQ(choose("P:\\SEA.BMP"), 0) << desktop;
    }
    // The loop's last call already cleared the other session variables, so without this one
    // nothing names a desktop.
    unsetenv("MURALO_DESKTOP");
    EXPECT_EQ(choose("P:\\SEA.BMP"), 0) << "no desktop at all";
}

}  // namespace
