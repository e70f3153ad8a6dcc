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

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace desktoptest;

constexpr char kService[] = "org.pcmanfm.PCManFM";
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr int kWidth = 320;
constexpr int kHeight = 240;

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
                    kStartTimeout);
        QDBusConnection::disconnectFromBus(QStringLiteral("lxqt-test"));
        ASSERT_TRUE(registered) << "pcmanfm-qt's desktop did not start: "
                                << readFile(directory_ / "pcmanfm.log");
    }

    // A picture of two colours, left and right, as a bitmap pcmanfm-qt reads.
    std::string writePicture(const std::string& name) const
    {
        QImage image(40, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                image.setPixel(x, y, x < 20 ? 0xFFC80A0A : 0xFF0A0AC8);
        std::string path = (directory_ / name).string();
        image.save(QString::fromStdString(path), "BMP");
        return path;
    }

    std::string savedWallpaper() const
    {
        QSettings settings(QString::fromStdString(settingsFile().string()), QSettings::IniFormat);
        return settings.value("Desktop/Wallpaper").toString().toStdString();
    }

    static bool apply(const std::string& path, Placement placement)
    {
        Bitmap picture{1, 1, {0xFF000000}};
        return LxqtWallpaperBackend().apply({picture, path, placement, 0xFF0A141E});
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
    int left, top;         // where the picture's top-left corner lands on the screen
    bool cornerIsPicture;  // tiled: the picture reaches the corner too
};

// The 40 x 20 picture on the 320 x 240 screen.
const LxqtCase kLxqtCases[] = {
    {"Centred", "SEA.BMP", Placement::Centre, 140, 110, false},
    {"TiledNameThatAShellWouldRun", "$(touch x) it's 壁紙;.bmp", Placement::Tile, 0, 0, true},
};

// The picture reaches the desktop under its own name, as one argument, and stays in the
// desktop's settings.
TEST_F(LxqtBackendTest, TheDesktopShowsThePictureAndKeepsIt)
{
    startDesktop();
    for (const LxqtCase& row : kLxqtCases) {
        std::string path = writePicture(row.fileName);
        ASSERT_TRUE(apply(path, row.placement)) << row.name;
        EXPECT_EQ(savedWallpaper(), path) << row.name;
        EXPECT_FALSE(fs::exists(directory_ / "x")) << row.name << ": a shell ran the file name";
        std::optional<QImage> shot;
        auto showsPicture = [&] {
            shot = server_.screenshot(directory_.path());
            return shot && shot->pixel(row.left + 10, row.top + 5) == 0xFFC80A0Au &&
                shot->pixel(row.left + 30, row.top + 15) == 0xFF0A0AC8u;
        };
        ASSERT_TRUE(waitFor(showsPicture, std::chrono::seconds(10))) << row.name;
        EXPECT_EQ(shot->pixel(0, 0) == 0xFFC80A0Au, row.cornerIsPicture) << row.name;
        EXPECT_EQ(shot->pixel(row.left + 40, row.top + 20) == 0xFFC80A0Au, row.cornerIsPicture)
            << row.name << ": the next tile, or the background beside a centred picture";
    }
}

// Without its desktop pcmanfm-qt takes the request and forgets it: that is a refusal.
TEST_F(LxqtBackendTest, FailsWithoutTheDesktopRunning)
{
    EXPECT_FALSE(apply(writePicture("SEA.BMP"), Placement::Centre));
    EXPECT_NE(savedWallpaper(), (directory_ / "SEA.BMP").string());
}

TEST_F(LxqtBackendTest, RefusesANameThatIsNotUtf8)
{
    startDesktop();
    std::string before = writePicture("SEA.BMP");
    ASSERT_TRUE(apply(before, Placement::Centre));
    EXPECT_FALSE(apply((directory_ / "\xFF.bmp").string(), Placement::Centre));
    EXPECT_EQ(savedWallpaper(), before);
}

}  // namespace
