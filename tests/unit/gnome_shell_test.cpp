// The GNOME and Budgie backends against the real gnome-shell 43 and budgie-wm 10.7 (both on
// mutter 11): each run as an X11 compositor on a private Xvfb with Mesa's software renderer, its settings in dconf on a private session bus (a second
// private bus stands in for the system bus it expects), and the screen read back with xwd.
// The shell, its dconf and its settings tool see only the test's own directories, with the
// desktops' schemas compiled there without the vendors' overrides.
// GIO picks its settings store once per process and the other GSettings tests point it at a
// keyfile, so the backend runs in a process of its own: this test program started again for
// the one helper test below.

#include "platform/desktop/backend.h"

#include "desktop_test_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace desktoptest;

constexpr char kChildVariable[] = "MURALO_GNOME_SHELL_CHILD";
constexpr uint32_t kColour = 0xFF0A141E;
constexpr uint32_t kLeft = 0xFFC80A0A;
constexpr uint32_t kRight = 0xFF0A0AC8;
constexpr uint32_t kGreen = 0xFF0AC80A;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPictureWidth = 80;
constexpr int kPictureHeight = 60;
constexpr uint32_t kStartingColour = 0xFF204060;
// A Super key that has not left the overview by then is pressed again.
constexpr auto kRepress = std::chrono::seconds(20);

Bitmap twoColourPicture()
{
    Bitmap picture{kPictureWidth, kPictureHeight, {}};
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            picture.pixels.push_back(x < kPictureWidth / 2 ? kLeft : kRight);
    return picture;
}

// The picture file as the backend gets it: decoded, as SystemParametersInfo decodes it.
Bitmap pictureOfFile(const char* file)
{
    QImage image = QImage(QString::fromUtf8(file)).convertToFormat(QImage::Format_RGB32);
    Bitmap picture{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            picture.pixels.push_back(image.pixel(x, y));
    return picture;
}

const std::pair<const char*, Placement> kPlacementNames[] = {
    {"centre", Placement::Centre}, {"tile", Placement::Tile}, {"stretch", Placement::Stretch},
    {"fit", Placement::Fit},       {"fill", Placement::Fill}, {"span", Placement::Span},
};

// Run only by GnomeShellTest, in a process of its own: hands the picture to the backend with
// GIO's real store, dconf on the test's bus.
TEST(GnomeShellChild, AppliesThePicture)
{
    const char* placement = std::getenv(kChildVariable);
    if (!placement)
        GTEST_SKIP() << "run by GnomeShellTest in a process of its own";
    unsetenv("GSETTINGS_BACKEND");
    unsetenv("GSETTINGS_SCHEMA_DIR");
    testsupport::PrivateXdgDirectories(std::getenv("MURALO_GNOME_SHELL_XDG")).setInThisProcess();
    const char* file = std::getenv("MURALO_GNOME_SHELL_PICTURE");
    Bitmap picture = pictureOfFile(file);
    Placement how = Placement::Centre;
    for (const auto& [name, value] : kPlacementNames) {
        if (std::string(placement) == name)
            how = value;
    }
    GSettingsDesktop desktop = std::string(std::getenv("MURALO_GNOME_SHELL_DESKTOP")) == "budgie"
        ? GSettingsDesktop::Budgie
        : GSettingsDesktop::Gnome;
    const char* colour = std::getenv("MURALO_GNOME_SHELL_COLOUR");
    EXPECT_TRUE(GSettingsWallpaperBackend(desktop).apply(
        {picture, file, how, colour ? uint32_t(std::stoul(colour, nullptr, 16)) : kColour}));
}

struct ShellCase {
    const char* name;
    const char* program;
    const char* package;
    const char* desktop;    // MURALO_DESKTOP's name of it
    const char* session;    // $XDG_CURRENT_DESKTOP
    bool startsInOverview;  // GNOME Shell does, until the Super key leaves it
};

std::ostream& operator<<(std::ostream& out, const ShellCase& row)
{
    return out << row.name;
}

const ShellCase kShells[] = {
    {"GnomeShell", "gnome-shell", "gnome-shell", "gnome", "GNOME", true},
    {"Budgie", "budgie-wm", "budgie-core", "budgie", "Budgie:GNOME", false},
};

class GnomeShellTest : public ::testing::TestWithParam<ShellCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.made());
        const ShellCase& row = GetParam();
        std::optional<std::string> program = FindOnPath(row.program);
        if (!program)
            GTEST_SKIP() << row.program << " is not installed (Debian package " << row.package
                         << ")";
        for (const char* program :
             {"Xvfb", "xwd", "convert", "xdotool", "dbus-daemon", "gsettings"}) {
            if (!FindOnPath(program))
                GTEST_SKIP() << program
                             << " is not installed (Debian packages xvfb, x11-apps, "
                                "imagemagick, xdotool, dbus-daemon, libglib2.0-bin)";
        }
        if (access("/usr/libexec/dconf-service", X_OK) != 0)
            GTEST_SKIP() << "dconf-service is not installed (Debian package dconf-service)";
        // The shell knows a picture's format through the MIME database.
        ASSERT_TRUE(xdg_.made() && xdg_.addSchemas() && xdg_.addMachineData("mime"))
            << "the private XDG directories were not made";
        ASSERT_TRUE(server_.start(kWidth, kHeight, {"+extension", "GLX"})) << "Xvfb did not start";
        display_ = server_.display();
        std::vector<std::string> session = sessionEnvironment();
        ASSERT_TRUE(bus_.start(directory_ / "bus",
                               {{"ca.desrt.dconf", "/usr/libexec/dconf-service"}}, session));
        ASSERT_TRUE(systemBus_.start(directory_ / "system-bus", {}, session));
        // The desktop it starts with is a picture of the test's, not the default one a
        // distribution or desktop lays over the schema (which may be missing, or in a format
        // the machine cannot read).
        const std::string start = writeStartingPicture();
        ASSERT_FALSE(start.empty());
        for (const char* key : {"picture-uri", "picture-uri-dark"})
            ASSERT_TRUE(setKey(key, "file://" + start)) << key;
        ASSERT_TRUE(setKey("picture-options", "stretched"));
        std::vector<std::string> shell = environment();
        shell.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + systemBus_.address());
        shell.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        shell.push_back(std::string("XDG_CURRENT_DESKTOP=") + row.session);
        Launch launch({*program, "--x11", "--replace"}, shell);
        launch.outputFile = (directory_ / "shell.log").string();
        ASSERT_TRUE(shell_.start(launch));
        // Drawn once the screen is no longer the server's black.
        const bool drawn = screenShows(
            [](const QImage& shot) { return shot.pixel(kWidth / 2, kHeight / 2) != 0xFF000000u; });
        if (!drawn)
            GTEST_SKIP() << row.program
                         << " does not run here: " << readFile(directory_ / "shell.log");
        ASSERT_TRUE(leaveForTheDesktop(row.startsInOverview))
            << "the desktop never showed: " << readFile(directory_ / "shell.log");
    }

    // Takes screenshots until one shows what the predicate wants; false once the shell is gone.
    template <typename Predicate>
    bool screenShows(Predicate wanted)
    {
        return waitFor(
                   [&] {
                       std::optional<QImage> shot = server_.screenshot(directory_.path());
                       return (shot && wanted(*shot)) || !shell_.running();
                   },
                   kHangGuard, std::chrono::milliseconds(200)) &&
            shell_.running();
    }

    // Waits until the desktop shows, its starting picture to the left of the middle. GNOME
    // Shell starts in its overview, which the Super key leaves once the shell takes keys: the
    // key goes again only when the desktop has not shown long after the last.
    bool leaveForTheDesktop(bool startsInOverview)
    {
        auto pressed = std::chrono::steady_clock::time_point();
        return screenShows([&](const QImage& shot) {
            if (shot.pixel(5, kHeight / 2) == kStartingColour)
                return true;
            if (startsInOverview && std::chrono::steady_clock::now() - pressed > kRepress) {
                run({*FindOnPath("xdotool"), "key", "super"},
                    {"PATH=/usr/bin:/bin", "DISPLAY=" + display_});
                pressed = std::chrono::steady_clock::now();
            }
            return false;
        });
    }

    std::vector<std::string> sessionEnvironment() const
    {
        std::vector<std::string> variables = xdg_.environment();
        variables.push_back("PATH=/usr/bin:/bin");
        variables.push_back("DISPLAY=" + display_);
        return variables;
    }

    std::vector<std::string> environment() const
    {
        std::vector<std::string> variables = sessionEnvironment();
        variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_.address());
        return variables;
    }

    static bool run(std::vector<std::string> arguments, std::vector<std::string> variables)
    {
        Process process;
        return process.start(Launch(std::move(arguments), std::move(variables))) &&
            process.wait() == 0;
    }

    // The shell's own settings tool, as a user would change the keys.
    bool setKey(const std::string& key, const std::string& value) const
    {
        return run({*FindOnPath("gsettings"), "set", "org.gnome.desktop.background", key, value},
                   environment());
    }

    // The picture as a bitmap file, which the shell reads itself where it is handed the file.
    // One colour all over, stretched over the screen at the start.
    std::string writeStartingPicture() const
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(kStartingColour);
        std::string file = (directory_ / "START.BMP").string();
        return image.save(QString::fromStdString(file), "BMP") ? file : "";
    }

    std::string writePicture(const Bitmap& picture = twoColourPicture(),
                             const std::string& name = "SEA.BMP") const
    {
        QImage image(picture.width, picture.height, QImage::Format_RGB32);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                image.setPixel(x, y, picture.pixel(x, y));
        std::string file = (directory_ / name).string();
        return image.save(QString::fromStdString(file), "BMP") ? file : "";
    }

    // The names of our drawings of the desktop in the data directory.
    std::vector<std::string> drawings() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(xdg_.data() / "muralo"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // This test program again, for the helper test alone.
    bool applyInOwnProcess(const char* placement, const std::string& file,
                           const char* colour = nullptr) const
    {
        std::vector<std::string> variables = environment();
        if (colour)
            variables.push_back(std::string("MURALO_GNOME_SHELL_COLOUR=") + colour);
        variables.push_back("MURALO_GNOME_SHELL_PICTURE=" + file);
        variables.push_back(std::string(kChildVariable) + "=" + placement);
        variables.push_back(std::string("MURALO_GNOME_SHELL_DESKTOP=") + GetParam().desktop);
        variables.push_back("MURALO_GNOME_SHELL_XDG=" + (directory_ / "xdg").string());
        Launch launch({fs::read_symlink("/proc/self/exe").string(),
                       "--gtest_filter=GnomeShellChild.AppliesThePicture"},
                      variables);
        launch.outputFile = (directory_ / "child.log").string();
        Process process;
        return process.start(launch) && process.wait() == 0;
    }
    bool applyInOwnProcess(const char* placement, const char* colour = nullptr) const
    {
        return applyInOwnProcess(placement, writePicture(), colour);
    }

    // Below the top bar, left of the picture: the colour around it.
    bool showsCentredPictureOn(uint32_t around)
    {
        return screenShows([&](const QImage& shot) {
            int left = (kWidth - kPictureWidth) / 2;
            int top = (kHeight - kPictureHeight) / 2;
            return shot.pixel(left + 5, top + 5) == kLeft &&
                shot.pixel(left + kPictureWidth - 5, top + 5) == kRight &&
                shot.pixel(5, kHeight / 2) == around &&
                shot.pixel(kWidth - 5, kHeight - 5) == around;
        });
    }

    TemporaryDirectory directory_;
    testsupport::PrivateXdgDirectories xdg_{directory_ / "xdg"};
    std::string display_;

    VirtualXServer server_;

private:
    PrivateSessionBus bus_;
    PrivateSessionBus systemBus_;

protected:
    Process shell_;  // stopped first: declared last
};

// What the copy is for: given the picture centred, the shell draws black around it.
TEST_P(GnomeShellTest, TheShellDrawsBlackAroundACentredPicture)
{
    std::string file = writePicture();
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(setKey("primary-color", "#0a141e"));
    ASSERT_TRUE(setKey("color-shading-type", "solid"));
    ASSERT_TRUE(setKey("picture-options", "centered"));
    ASSERT_TRUE(setKey("picture-uri", "file://" + file));
    ASSERT_TRUE(setKey("picture-uri-dark", "file://" + file));
    EXPECT_TRUE(showsCentredPictureOn(0xFF000000));
}

TEST_P(GnomeShellTest, TheDesktopColourShowsAroundACentredPicture)
{
    ASSERT_TRUE(applyInOwnProcess("centre")) << readFile(directory_ / "child.log");
    EXPECT_TRUE(showsCentredPictureOn(kColour))
        << "the shell said: " << readFile(directory_ / "shell.log");
    EXPECT_EQ(drawings().size(), 1u);
}

// The shell reads a file again only under a new name: each drawing has one, and the one before
// goes once the shell has the new.
TEST_P(GnomeShellTest, EachDrawingHasANameOfItsOwnSoTheShellShowsTheLast)
{
    ASSERT_TRUE(applyInOwnProcess("centre")) << readFile(directory_ / "child.log");
    ASSERT_TRUE(showsCentredPictureOn(kColour));
    const std::vector<std::string> first = drawings();
    ASSERT_TRUE(applyInOwnProcess("centre", "ff146e28")) << readFile(directory_ / "child.log");
    EXPECT_TRUE(showsCentredPictureOn(0xFF146E28)) << "the shell kept the first drawing";
    const std::vector<std::string> second = drawings();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u) << "the first drawing was left behind";
    EXPECT_NE(first, second);
}

// Tiles at the picture's own size from the top-left corner: 480 = 8 rows of 60 pixels, so
// the bottom row of the screen is a tile's last.
bool showsTiles(const QImage& shot)
{
    for (int x : {5, 35, 45, 75, 85, 600, 635})
        if (shot.pixel(x, kHeight - 1) !=
            ((x % kPictureWidth) < kPictureWidth / 2 ? kLeft : kRight))
            return false;
    return true;
}

// What the drawing is for here: handed the file tiled, GNOME Shell stretches its tiles.
TEST_P(GnomeShellTest, TheShellStretchesSmallTiles)
{
    if (!GetParam().startsInOverview)
        GTEST_SKIP() << "shown for GNOME Shell; budgie-wm is handed the drawn desktop all the same";
    std::string file = writePicture();
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(setKey("picture-options", "wallpaper"));
    ASSERT_TRUE(setKey("picture-uri", "file://" + file));
    ASSERT_TRUE(setKey("picture-uri-dark", "file://" + file));
    EXPECT_TRUE(screenShows([](const QImage& shot) {
        return shot.pixel(5, kHeight - 1) != kStartingColour && !showsTiles(shot);
    }));
}

TEST_P(GnomeShellTest, TilesAtThePicturesOwnSize)
{
    ASSERT_TRUE(applyInOwnProcess("tile")) << readFile(directory_ / "child.log");
    EXPECT_TRUE(screenShows(showsTiles));
}

// 80 x 40, three bands: green, red, then blue over the right half. Filled on the 640 x 480
// screen it is scaled by 12 and 160 pixels cut on either side (green to x 80, red to 320);
// stretched, by 8 across (green to 160, red to 320). Probes stay clear of the blurred seams.
Bitmap threeBandPicture()
{
    Bitmap picture{80, 40, {}};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            picture.pixels.push_back(x < 20 ? kGreen : x < 40 ? kLeft : kRight);
    return picture;
}

struct ScaledCase {
    const char* name;
    const char* placement;
    bool drawn;  // handed our drawing of the desktop, not the file
    std::vector<ColourProbe> probes;
};

const ScaledCase kScaledCases[] = {
    // The shell's own zoom and stretched.
    {"Filled",
     "fill",
     false,
     {{{40, 240}, kGreen}, {{120, 240}, kLeft}, {{500, 240}, kRight}, {{500, 470}, kRight}}},
    {"Stretched",
     "stretch",
     false,
     {{{40, 240}, kGreen}, {{120, 240}, kGreen}, {{240, 240}, kLeft}, {{500, 470}, kRight}}},
    // By 8, 640 x 320 from y 80, on the desktop colour above and below, which the shell's own
    // scaled would leave black. Clear of the top middle, where the shell shows its notices.
    {"Fitted",
     "fit",
     true,
     {{{120, 240}, kGreen}, {{240, 240}, kLeft}, {{40, 50}, kColour}, {{600, 470}, kColour}}},
    // On one monitor, filled; the shell's own spanned would stretch it.
    {"Spanned",
     "span",
     true,
     {{{40, 240}, kGreen}, {{120, 240}, kLeft}, {{500, 240}, kRight}, {{500, 470}, kRight}}},
};

// What the shell draws as Windows does gets the user's file and the shell's option; the rest
// our drawing of the desktop.
TEST_P(GnomeShellTest, FillsStretchesFitsAndSpansAsWindowsDoes)
{
    std::string file = writePicture(threeBandPicture(), "BANDS.BMP");
    ASSERT_FALSE(file.empty());
    for (const ScaledCase& row : kScaledCases) {
        ASSERT_TRUE(applyInOwnProcess(row.placement, file))
            << row.name << ": " << readFile(directory_ / "child.log");
        std::optional<QImage> shot;
        bool shown = waitFor(
            [&] {
                shot = server_.screenshot(directory_.path());
                return shot && showsColours(*shot, row.probes);
            },
            std::chrono::seconds(40), std::chrono::milliseconds(200));
        EXPECT_TRUE(shown) << row.name << ": the probes show" << probedColours(shot, row.probes);
        bool drawn = fs::exists(xdg_.data() / "muralo") && !drawings().empty();
        EXPECT_EQ(drawn, row.drawn) << row.name << ": our drawing of the desktop";
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, GnomeShellTest, ::testing::ValuesIn(kShells),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
