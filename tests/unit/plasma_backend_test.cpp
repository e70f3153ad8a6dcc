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
};

// How the stand-in's desktops behave: they take the picture, keep their old one (as a shell
// whose desktops are locked does), do not exist, or the script fails.
enum class ShellAnswer { Runs, KeepsOldPicture, NoDesktops, Fails };

// Plasma's desktops as the script uses them, and its print().
std::string fakeDesktops(ShellAnswer answer)
{
    int count = answer == ShellAnswer::NoDesktops ? 0 : 2;
    bool writes = answer != ShellAnswer::KeepsOldPicture;
    return "var printed = '';\n"
           "function print(text) { printed += text + '\\n'; }\n"
           "var made = [];\n"
           "function desktops() { return made; }\n"
           "for (var n = 0; n < " +
        std::to_string(count) +
        "; ++n) {\n"
        "  made.push({ wallpaperPlugin: 'org.kde.color', currentConfigGroup: [],\n"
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
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({message.interface().toStdString(), message.member().toStdString(),
                              message.signature().toStdString(),
                              message.arguments().value(0).toString().toStdString()});
        }
        // plasmashell reports a script error as a failed call.
        std::optional<std::string> printed;
        if (answer_ != ShellAnswer::Fails)
            printed = runForOutput(
                {{node_, "-e",
                  fakeDesktops(answer_) + message.arguments().value(0).toString().toStdString() +
                      "\nprocess.stdout.write(printed);"},
                 environment_},
                output_);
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
};

std::ostream& operator<<(std::ostream& out, const PlasmaCase& row)
{
    return out << row.name;
}

const PlasmaCase kPlasmaCases[] = {
    {"CentredPlainName", "/home/user/SEA.BMP", Placement::Centre, 0xFFC0C0C0},
    {"TiledJapaneseName", "/home/ユーザー/壁紙.bmp", Placement::Tile, 0xFF0A141E},
    {"NameThatWouldBreakOutOfTheScript", "/p/\"); desktops()[0].remove(); (\"\\'\n\u2028.bmp",
     Placement::Centre, 0xFF000000},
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
    EXPECT_EQ(calls[0].script, PlasmaWallpaperScript(FileUrl(row.path), row.placement, row.colour))
        << row.name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, PlasmaCaseTest, ::testing::ValuesIn(kPlasmaCases),
                         [](const auto& info) { return std::string(info.param.name); });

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
