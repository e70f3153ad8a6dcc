// The LXQt backend against the real pcmanfm-qt: its desktop runs on a private Xvfb and a
// private session bus with its settings in XDG directories of the test's own (the machine's
// /etc/xdg/pcmanfm-qt never counts), and the screen is read back as a person would see it.

#include "platform/desktop/backend.h"

#include "desktop_test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QImage>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace desktoptest;

constexpr char kService[] = "org.pcmanfm.PCManFM";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr uint32_t kGreen = 0xFF0AC80A;
constexpr uint32_t kRed = 0xFFC80A0A;
constexpr uint32_t kBlue = 0xFF0A0AC8;
// A probe that must show none of the picture's colours but pcmanfm-qt's own background.
constexpr uint32_t kNotPicture = 0;

class LxqtBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.made());
        pcmanfm_ = FindOnPath("pcmanfm-qt");
        if (!pcmanfm_)
            GTEST_SKIP() << "pcmanfm-qt is not installed (Debian package pcmanfm-qt)";
        for (const char* program : {"Xvfb", "xwd", "convert", "dbus-daemon"}) {
            if (!FindOnPath(program))
                GTEST_SKIP() << program
                             << " is not installed (Debian packages xvfb, x11-apps, "
                                "imagemagick, dbus-daemon)";
        }
        ASSERT_TRUE(xdg_.made());
        ASSERT_TRUE(server_.start(kWidth, kHeight)) << "Xvfb did not start";
        display_ = server_.display();
        ASSERT_TRUE(bus_.start(directory_ / "bus", {}, session()));
        // The backend starts pcmanfm-qt itself, with this process's environment.
        xdg_.setInThisProcess();
        environment_.set("DISPLAY", display_);
        environment_.set("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        environment_.unset("WAYLAND_DISPLAY");
    }

    std::vector<std::string> session() const
    {
        std::vector<std::string> variables = xdg_.environment();
        variables.push_back("PATH=/usr/bin:/bin");
        return variables;
    }

    fs::path config() const { return xdg_.config(); }
    fs::path settingsFile() const { return config() / "pcmanfm-qt" / "lxqt" / "settings.conf"; }

    // LXQt's session starts its desktop so.
    void startDesktop()
    {
        std::vector<std::string> variables = session();
        variables.push_back("DISPLAY=" + display_);
        variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus_.address());
        Launch launch({*pcmanfm_, "--desktop", "--profile=lxqt"}, variables);
        launch.outputFile = (directory_ / "pcmanfm.log").string();
        ASSERT_TRUE(desktop_.start(launch));
        QDBusConnection connection = QDBusConnection::connectToBus(
            QString::fromStdString(bus_.address()), QStringLiteral("lxqt-test"));
        bool registered =
            waitFor([&] { return connection.interface()->isServiceRegistered(kService).value(); },
                    kHangGuard);
        QDBusConnection::disconnectFromBus(QStringLiteral("lxqt-test"));
        ASSERT_TRUE(registered) << "pcmanfm-qt's desktop did not start: "
                                << readFile(directory_ / "pcmanfm.log");
    }

    // 40 x 20, three bands: green, red, then blue over the right half, as a bitmap pcmanfm-qt
    // reads.
    std::string writePicture(const std::string& name) const
    {
        QImage image(40, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                image.setPixel(x, y, x < 10 ? kGreen : x < 20 ? kRed : kBlue);
        std::string path = (directory_ / name).string();
        image.save(QString::fromStdString(path), "BMP");
        return path;
    }

    std::string saved(const char* key) const
    {
        QSettings settings(QString::fromStdString(settingsFile().string()), QSettings::IniFormat);
        return settings.value(QString("Desktop/") + key).toString().toStdString();
    }
    std::string savedWallpaper() const { return saved("Wallpaper"); }

    // The picture decoded as SystemParametersInfo decodes it: some placements are drawn by us.
    static bool apply(const std::string& path, Placement placement)
    {
        QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        Bitmap picture{std::max(image.width(), 1), std::max(image.height(), 1), {}};
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels.push_back(image.isNull() ? 0xFF000000 : image.pixel(x, y));
        return LxqtWallpaperBackend().apply({picture, path, placement, 0xFF0A141E});
    }

    // Until the probes show their colours; the last screenshot in `shot`.
    bool shows(const std::vector<ColourProbe>& probes, std::optional<QImage>& shot)
    {
        return waitFor(
            [&] {
                shot = server_.screenshot(directory_.path());
                if (!shot)
                    return false;
                for (const auto& [where, colour] : probes) {
                    bool isColour = shot->pixel(where.first, where.second) == colour;
                    if (isColour != (colour != kNotPicture))
                        return false;
                }
                return true;
            },
            kHangGuard);
    }

    TemporaryDirectory directory_;
    testsupport::PrivateXdgDirectories xdg_{directory_ / "xdg"};

    VirtualXServer server_;

private:
    std::optional<std::string> pcmanfm_;
    PrivateSessionBus bus_;
    ScopedEnvironment environment_;
    std::string display_;

protected:
    Process desktop_;  // stopped first: declared last
};

struct LxqtCase {
    const char* name;
    const char* fileName;
    Placement placement;
    const char* mode;  // what pcmanfm-qt must save for the next start
    bool drawn;        // handed our drawing of the monitor, not the file
    std::vector<ColourProbe> probes;
};

// The 40 x 20 picture on the 320 x 240 screen; probes clear of the seams scaling blurs. A green
// probe where a stretched picture would still be green tells a filled one apart.
const LxqtCase kLxqtCases[] = {
    {"Centred",
     "SEA.BMP",
     Placement::Centre,
     "center",
     false,
     {{{145, 120}, kGreen}, {{155, 120}, kRed}, {{170, 120}, kBlue}, {{100, 120}, kNotPicture}}},
    {"TiledNameThatAShellWouldRun",
     "$(touch x) it's 壁紙;.bmp",
     Placement::Tile,
     "tile",
     false,
     {{{5, 5}, kGreen}, {{15, 5}, kRed}, {{30, 5}, kBlue}, {{45, 25}, kGreen}}},
    {"Stretched",
     "SEA.BMP",
     Placement::Stretch,
     "stretch",
     false,
     {{{40, 120}, kGreen}, {{60, 120}, kGreen}, {{120, 120}, kRed}, {{240, 5}, kBlue}}},
    {"Fitted",
     "SEA.BMP",
     Placement::Fit,
     "fit",
     false,
     {{{40, 120}, kGreen}, {{120, 120}, kRed}, {{240, 120}, kBlue}, {{240, 20}, kNotPicture}}},
    {"Filled",
     "SEA.BMP",
     Placement::Fill,
     "stretch",
     true,
     {{{20, 120}, kGreen}, {{60, 120}, kRed}, {{120, 120}, kRed}, {{240, 5}, kBlue}}},
    {"SpannedOnItsOneMonitor",
     "SEA.BMP",
     Placement::Span,
     "stretch",
     true,
     {{{20, 120}, kGreen}, {{60, 120}, kRed}, {{120, 120}, kRed}, {{240, 5}, kBlue}}},
};

// The picture reaches the desktop under its own name, as one argument, and stays in the
// desktop's settings with its mode.
TEST_F(LxqtBackendTest, TheDesktopShowsEachPlacementAndKeepsIt)
{
    startDesktop();
    for (const LxqtCase& row : kLxqtCases) {
        std::string path = writePicture(row.fileName);
        ASSERT_TRUE(apply(path, row.placement)) << row.name;
        if (row.drawn)
            EXPECT_TRUE(savedWallpaper().starts_with((xdg_.data() / "muralo").string()))
                << row.name << ": " << savedWallpaper();
        else
            EXPECT_EQ(savedWallpaper(), path) << row.name;
        EXPECT_EQ(saved("WallpaperMode"), row.mode) << row.name;
        EXPECT_FALSE(fs::exists(directory_ / "x")) << row.name << ": a shell ran the file name";
        std::optional<QImage> shot;
        EXPECT_TRUE(shows(row.probes, shot)) << row.name;
    }
}

// pcmanfm-qt 1.2 draws the mode it is given but saves, when it is told and when it quits, the
// one it started with ("none" here, the colour alone): the session's end writes "none" back,
// and at the next login muralo-restore hands the picture over again, as the backend says it
// does not keep it. Until pcmanfm-qt quits its settings hold ours, so a desktop started again
// after a crash shows the picture filled.
TEST_F(LxqtBackendTest, ThePictureIsStillThereAfterTheDesktopIsStartedAgain)
{
    startDesktop();
    std::string path = writePicture("SEA.BMP");
    ASSERT_TRUE(apply(path, Placement::Fill));
    const auto& filled = kLxqtCases[4].probes;

    desktop_.stop();
    EXPECT_EQ(saved("WallpaperMode"), "none") << "pcmanfm-qt kept the mode after all";
    EXPECT_FALSE(LxqtWallpaperBackend().keepsWallpaperAcrossLogins());
    startDesktop();
    ASSERT_TRUE(apply(path, Placement::Fill)) << "as muralo-restore does at login";
    std::optional<QImage> shot;
    EXPECT_TRUE(shows(filled, shot)) << "no filled picture after the next login";
    EXPECT_EQ(saved("WallpaperMode"), "stretch");

    desktop_.stop(SIGKILL);
    startDesktop();
    EXPECT_TRUE(shows(filled, shot)) << "no filled picture after a crash";
}

// Its command line sets one picture for every monitor: a monitor's own picture, or one spanned
// over several, it cannot show, and the one it shows stays.
TEST_F(LxqtBackendTest, RefusesWhatItCannotShowOnSeveralMonitors)
{
    startDesktop();
    std::string before = writePicture("SEA.BMP");
    ASSERT_TRUE(apply(before, Placement::Centre));
    std::string other = writePicture("OTHER.BMP");
    Bitmap picture{1, 1, {0xFF000000}};
    std::vector<MonitorWallpaper> two(2);
    two[0].monitor = Monitor{"LEFT", {0, 0, 160, 240}, true};
    two[1].monitor = Monitor{"RIGHT", {160, 0, 160, 240}, false};
    two[0].linuxPath = two[1].linuxPath = before;
    EXPECT_FALSE(LxqtWallpaperBackend().apply(
        {picture, other, Placement::Centre, 0xFF0A141E, "RIGHT", two}));
    EXPECT_FALSE(
        LxqtWallpaperBackend().apply({picture, other, Placement::Span, 0xFF0A141E, "", two}));
    EXPECT_EQ(savedWallpaper(), before);
    EXPECT_EQ(saved("WallpaperMode"), "center");
}

// Without its desktop pcmanfm-qt takes the request and forgets it: that is a refusal.
TEST_F(LxqtBackendTest, FailsWithoutTheDesktopRunning)
{
    EXPECT_FALSE(apply(writePicture("SEA.BMP"), Placement::Centre));
    // The refused picture must not have reached the settings file either.
    EXPECT_NE(savedWallpaper(), (directory_ / "SEA.BMP").string());
}

TEST_F(LxqtBackendTest, RefusesANameThatIsNotUtf8)
{
    startDesktop();
    // A good picture is applied first, so there is a known setting that the refusal must leave
    // alone.
    std::string before = writePicture("SEA.BMP");
    ASSERT_TRUE(apply(before, Placement::Centre));
    // The byte FF occurs nowhere in valid UTF-8.
    EXPECT_FALSE(apply((directory_ / "\xFF.bmp").string(), Placement::Centre));
    EXPECT_EQ(savedWallpaper(), before);
}

}  // namespace
