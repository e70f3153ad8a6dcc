// The Plasma backend against a stand-in for plasmashell on a private session bus: the stand-in
// owns org.kde.plasmashell, records every script it is sent, runs it in a real JavaScript
// engine (Node.js) on desktops shaped like those of Plasma's scripting API, and answers with
// what the script printed, as the shell does. plasmashell itself cannot run here: it needs a
// whole Plasma session and an OpenGL-capable display.

#include "platform/desktop/backend.h"
#include "platform/desktop/plasma_script.h"

#include "desktop_test_support.h"
#include "qt_application.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace desktoptest;

struct ReceivedCall {
    std::string interface;
    std::string member;
    std::string signature;
    std::string script;
    std::string printed;  // what the desktops held afterwards, as the script printed it
};

// How the stand-in's desktops behave: they take the picture, keep their old one (as a shell
// whose desktops are locked does), do not exist, or the script fails.
enum class ShellAnswer { Runs, KeepsOldPicture, NoDesktops, Fails };

// Plasma's desktops as the script uses them, and its print(): one on each of two screens side
// by side.
std::string fakeDesktops(ShellAnswer answer)
{
    int count = answer == ShellAnswer::NoDesktops ? 0 : 2;
    bool writes = answer != ShellAnswer::KeepsOldPicture;
    return "var printed = '';\n"
           "function print(text) { printed += text + '\\n'; }\n"
           "var made = [];\n"
           "function desktops() { return made; }\n"
           "var geometries = [{x: 0, y: 0, width: 1920, height: 1080},\n"
           "                  {x: 1920, y: 0, width: 1280, height: 1024}];\n"
           "function screenGeometry(screen) { return geometries[screen]; }\n"
           "for (var n = 0; n < " +
        std::to_string(count) +
        "; ++n) {\n"
        "  made.push({ screen: n, wallpaperPlugin: 'org.kde.color', currentConfigGroup: [],\n"
        "    config: { 'Wallpaper/org.kde.image/General/Image': 'file:///old.png' },\n"
        "    writeConfig: function (key, value) {\n"
        "      if (" +
        (writes ? "true" : "false") +
        ")\n"
        "        this.config[this.currentConfigGroup.join('/') + '/' + key] = value; },\n"
        "    readConfig: function (key) {\n"
        "      return this.config[this.currentConfigGroup.join('/') + '/' + key]; } });\n"
        "}\n";
}

// Served on a thread of its own: the backend's call blocks the test's thread until the answer.
class FakePlasmaShell final : public QDBusVirtualObject {
public:
    FakePlasmaShell(ShellAnswer answer, std::string node, fs::path output,
                    std::vector<std::string> environment)
        : answer_(answer), node_(std::move(node)), output_(std::move(output)),
          environment_(std::move(environment))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        // plasmashell reports a script error as a failed call.
        std::optional<std::string> printed;
        std::string script = message.arguments().value(0).toString().toStdString();
        if (answer_ != ShellAnswer::Fails)
            printed = runForOutput(
                {{node_, "-e", fakeDesktops(answer_) + script + "\nprocess.stdout.write(printed);"},
                 environment_},
                output_);
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({message.interface().toStdString(), message.member().toStdString(),
                              message.signature().toStdString(), script, printed.value_or("")});
        }
        connection.send(printed ? message.createReply(QString::fromStdString(*printed))
                                : message.createErrorReply(QDBusError::Failed, "ReferenceError"));
        return true;
    }

    std::vector<ReceivedCall> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    ShellAnswer answer_;
    std::string node_;
    fs::path output_;
    std::vector<std::string> environment_;
    mutable std::mutex mutex_;
    std::vector<ReceivedCall> calls_;
};

// Qt delivers D-Bus calls to an object through its thread's event loop, which needs an
// application object.
void ensureApplication()
{
    platformtest::EnsureQtApplication();
}

class PlasmaBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.made());
        if (!FindOnPath("dbus-daemon"))
            GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon)";
        node_ = FindOnPath("node");
        if (!node_)
            GTEST_SKIP() << "Node.js is not installed (Debian package nodejs)";
        ASSERT_TRUE(xdg_.made());
        ASSERT_TRUE(bus_.start(directory_ / "bus", {}, session())) << "dbus-daemon did not start";
        environment_.set("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        ensureApplication();
    }

    void TearDown() override { stopShell(); }

    void stopShell()
    {
        if (shell_) {
            {
                QDBusConnection connection(kShellConnection);
                connection.unregisterService("org.kde.plasmashell");
                connection.unregisterObject("/PlasmaShell");
            }
            QDBusConnection::disconnectFromBus(kShellConnection);
            thread_.quit();
            thread_.wait();
            delete shell_;
            shell_ = nullptr;
        }
    }

    // Puts the stand-in on the bus under the shell's name.
    void startShell(ShellAnswer answer)
    {
        shell_ = new FakePlasmaShell(answer, *node_, directory_ / "printed", session());
        shell_->moveToThread(&thread_);
        thread_.start();
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), kShellConnection);
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(connection.registerVirtualObject("/PlasmaShell", shell_));
        ASSERT_TRUE(connection.registerService("org.kde.plasmashell"));
    }

    static bool apply(const std::string& path, Placement placement, uint32_t colour)
    {
        Bitmap picture{1, 1, {0xFF000000}};
        return PlasmaWallpaperBackend().apply({picture, path, placement, colour});
    }

    fs::path dataDirectory() const { return directory_.path(); }

    std::vector<std::string> session() const
    {
        std::vector<std::string> variables = xdg_.environment();
        variables.push_back("PATH=/usr/bin:/bin");
        return variables;
    }

    FakePlasmaShell* shell_ = nullptr;

private:
    std::optional<std::string> node_;
    static constexpr char kShellConnection[] = "fake-plasmashell";
    TemporaryDirectory directory_;
    testsupport::PrivateXdgDirectories xdg_{directory_ / "xdg"};
    PrivateSessionBus bus_;
    ScopedEnvironment environment_;
    QThread thread_;
};

struct PlasmaCase {
    const char* name;
    std::string path;
    Placement placement;
    uint32_t colour;
    int fillMode;
};

std::ostream& operator<<(std::ostream& out, const PlasmaCase& row)
{
    return out << row.name;
}

const PlasmaCase kPlasmaCases[] = {
    {"CentredPlainName", "/home/user/SEA.BMP", Placement::Centre, 0xFFC0C0C0, 6},
    {"TiledJapaneseName", "/home/ユーザー/壁紙.bmp", Placement::Tile, 0xFF0A141E, 3},
    {"NameThatWouldBreakOutOfTheScript", "/p/\"); desktops()[0].remove(); (\"\\'\n\u2028.bmp",
     Placement::Centre, 0xFF000000, 6},
    {"Stretched", "/pics/SEA.BMP", Placement::Stretch, 0xFF000000, 0},
    {"Fitted", "/pics/SEA.BMP", Placement::Fit, 0xFF0A141E, 1},
    {"Filled", "/pics/SEA.BMP", Placement::Fill, 0xFF000000, 2},
    // A request that knows one monitor, or none: a filled picture is the same.
    {"SpannedOverOneScreen", "/pics/SEA.BMP", Placement::Span, 0xFF000000, 2},
};

class PlasmaCaseTest : public PlasmaBackendTest,
                       public ::testing::WithParamInterface<PlasmaCase> {};

TEST_P(PlasmaCaseTest, SendsTheShellOneScriptForThePicture)
{
    const PlasmaCase& row = GetParam();
    startShell(ShellAnswer::Runs);

    ASSERT_TRUE(apply(row.path, row.placement, row.colour)) << row.name;

    std::vector<ReceivedCall> calls = shell_->calls();
    ASSERT_EQ(calls.size(), 1u) << row.name;
    EXPECT_EQ(calls[0].interface, "org.kde.PlasmaShell") << row.name;
    EXPECT_EQ(calls[0].member, "evaluateScript") << row.name;
    EXPECT_EQ(calls[0].signature, "s") << row.name;
    const std::vector<PlasmaPicture> every{{FileUrl(row.path), row.fillMode, {}}};
    EXPECT_EQ(calls[0].script, PlasmaWallpaperScript(every, row.colour)) << row.name;
    // Both desktops, of both screens, took it.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(calls[0].printed)).array().size(),
              2)
        << row.name << ": " << calls[0].printed;
}

INSTANTIATE_TEST_SUITE_P(Pictures, PlasmaCaseTest, ::testing::ValuesIn(kPlasmaCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The two screens of the stand-in, as the desktop's monitors.
std::vector<MonitorWallpaper> twoMonitors()
{
    std::vector<MonitorWallpaper> monitors(2);
    monitors[0].monitor = Monitor{"DP-1", {0, 0, 1920, 1080}, true};
    monitors[1].monitor = Monitor{"HDMI-1", {1920, 0, 1280, 1024}, false};
    monitors[0].linuxPath = monitors[1].linuxPath = "/pics/OLD.BMP";
    return monitors;
}

// What the desktops the script changed hold, as it printed them.
std::vector<QJsonObject> changedDesktops(const ReceivedCall& call)
{
    std::vector<QJsonObject> desktops;
    for (const QJsonValue& value :
         QJsonDocument::fromJson(QByteArray::fromStdString(call.printed)).array())
        desktops.push_back(value.toObject());
    return desktops;
}

// Plasma keeps a picture for each screen: a monitor's own goes to the desktops of its screen,
// told by the screen's geometry, and the other screen keeps its picture.
TEST_F(PlasmaBackendTest, AMonitorsOwnPictureGoesToItsScreenAlone)
{
    startShell(ShellAnswer::Runs);
    Bitmap picture{1, 1, {0xFF000000}};
    std::vector<MonitorWallpaper> monitors = twoMonitors();
    monitors[1].linuxPath = "/pics/SEA.BMP";
    ASSERT_TRUE(PlasmaWallpaperBackend().apply(
        {picture, "/pics/SEA.BMP", Placement::Fit, 0xFF0A141E, "HDMI-1", monitors}));
    std::vector<QJsonObject> changed = changedDesktops(shell_->calls().at(0));
    ASSERT_EQ(changed.size(), 1u) << shell_->calls().at(0).printed;
    EXPECT_EQ(changed[0]["image"].toString(), "file:///pics/SEA.BMP");
    EXPECT_EQ(changed[0]["fillMode"].toInt(), 1);

    // A monitor that no screen of the shell matches reaches no desktop: refused.
    monitors[1].monitor.rect = {1920, 0, 800, 600};
    EXPECT_FALSE(PlasmaWallpaperBackend().apply(
        {picture, "/pics/SEA.BMP", Placement::Fit, 0xFF0A141E, "HDMI-1", monitors}));
    // And one the request does not know is refused before the shell hears of it.
    EXPECT_FALSE(PlasmaWallpaperBackend().apply(
        {picture, "/pics/SEA.BMP", Placement::Fit, 0xFF0A141E, "VGA-9", monitors}));
    EXPECT_EQ(shell_->calls().size(), 2u);
}

// Plasma has no span: each screen is given its part of the picture, drawn by us at its size
// and stretched onto it, which shows it exactly.
TEST_F(PlasmaBackendTest, ASpannedPictureGoesAsEachScreensPart)
{
    ScopedEnvironment data;
    data.set("XDG_DATA_HOME", (dataDirectory() / "data").string());
    startShell(ShellAnswer::Runs);
    // 64 x 18, left half red, right half blue: filled over the 3200 x 1080 desktop it is scaled
    // by 60 to 3840 x 1080, 320 cut on either side, so the seam is at x 1600.
    Bitmap picture{64, 18, {}};
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 64; ++x)
            picture.pixels.push_back(x < 32 ? 0xFFC80A0A : 0xFF0A0AC8);
    ASSERT_TRUE(PlasmaWallpaperBackend().apply(
        {picture, "/pics/SEA.BMP", Placement::Span, 0xFF0A141E, "", twoMonitors()}));

    std::vector<QJsonObject> changed = changedDesktops(shell_->calls().at(0));
    ASSERT_EQ(changed.size(), 2u) << shell_->calls().at(0).printed;
    const std::pair<int, int> sizes[] = {{1920, 1080}, {1280, 1024}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(changed[i]["fillMode"].toInt(), 0) << i;
        QString url = changed[i]["image"].toString();
        QImage part(QUrl(url).toLocalFile());
        ASSERT_FALSE(part.isNull()) << url.toStdString();
        EXPECT_EQ(part.size(), QSize(sizes[i].first, sizes[i].second)) << i;
        // The left screen is red left of the seam and blue right of it; the right one blue.
        if (i == 0) {
            EXPECT_EQ(part.pixel(1500, 540), 0xFFC80A0Au);
            EXPECT_EQ(part.pixel(1700, 540), 0xFF0A0AC8u);
        } else {
            EXPECT_EQ(part.pixel(100, 500), 0xFF0A0AC8u);
            EXPECT_EQ(part.pixel(1200, 1000), 0xFF0A0AC8u);
        }
    }
}

struct RefusingShellCase {
    const char* name;
    ShellAnswer answer;
};

const RefusingShellCase kRefusingShells[] = {
    {"TheScriptFails", ShellAnswer::Fails},
    {"TheDesktopsKeepTheirOldPicture", ShellAnswer::KeepsOldPicture},
    {"ThereIsNoDesktop", ShellAnswer::NoDesktops},
};

// The shell took the script, but what its desktops hold afterwards is not our picture.
TEST_F(PlasmaBackendTest, FailsWhenTheDesktopsDoNotShowThePicture)
{
    for (const RefusingShellCase& row : kRefusingShells) {
        startShell(row.answer);
        EXPECT_FALSE(apply("/pics/SEA.BMP", Placement::Centre, 0xFFC0C0C0)) << row.name;
        EXPECT_EQ(shell_->calls().size(), 1u) << row.name;
        stopShell();
    }
}

// Plasma would decode such a URL into another name: refused before the shell hears of it.
TEST_F(PlasmaBackendTest, RefusesANameThatIsNotUtf8WithoutCallingTheShell)
{
    startShell(ShellAnswer::Runs);
    for (const char* path : {"/pics/\xFF.bmp", "/pics/\xC0\xAF.bmp", "/pics/\xED\xA0\x80.bmp"})
        EXPECT_FALSE(apply(path, Placement::Centre, 0xFFC0C0C0)) << path;
    EXPECT_TRUE(shell_->calls().empty());
}

TEST_F(PlasmaBackendTest, FailsWithoutAShellOnTheBus)
{
    EXPECT_FALSE(apply("/pics/SEA.BMP", Placement::Centre, 0xFFC0C0C0));
}

TEST_F(PlasmaBackendTest, FailsWithoutABus)
{
    ScopedEnvironment noBus;
    noBus.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/muralo-bus");
    EXPECT_FALSE(apply("/pics/SEA.BMP", Placement::Centre, 0xFFC0C0C0));
}

}  // namespace
