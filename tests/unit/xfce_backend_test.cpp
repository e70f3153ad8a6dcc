// The Xfce backend against the real xfconfd, started by a private session bus on demand with
// its store in a temporary XDG_CONFIG_HOME, and read back over D-Bus as xfdesktop reads it.
// Debian's libxfce4util adds /etc/xdg and desktop-base's profile to the configuration
// directories of every Xfce program whatever XDG_CONFIG_DIRS says, and xfconfd merges the
// channels it finds there into the store: the bus and its xfconfd see both directories empty.

#include "platform/desktop/backend.h"

#include "desktop_test_support.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QImage>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace desktoptest;

constexpr char kChannel[] = "xfce4-desktop";
constexpr uint32_t kColour = 0xFF0A141E;  // 10 20 30

// The list serves two purposes: the bus hides these directories where it can, and
// machineHasChannels() searches them where it cannot. A directory added here is covered both ways.
const std::vector<std::string> kMachineConfiguration = {"/etc/xdg",
                                                        "/usr/share/desktop-base/profiles"};

// Whether the machine's directories hold a channel of those the backend reads.
bool machineHasChannels()
{
    // With the error code, a directory that does not exist or cannot be opened gives an end
    // iterator, so it counts as holding no channels.
    for (const std::string& directory : kMachineConfiguration) {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(directory, ignored)) {
            // Only the file name is compared, so a channel file counts at any depth below the
            // directory.
            const std::string name = entry.path().filename().string();
            if (name == "xfce4-desktop.xml" || name == "xfwm4.xml" || name == "displays.xml")
                return true;
        }
    }
    return false;
}

// The first of the known install paths that this user may execute. Nothing found makes SetUp skip
// the test.
std::optional<std::string> findXfconfd()
{
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd",
          "/usr/lib/aarch64-linux-gnu/xfce4/xfconf/xfconfd", "/usr/lib/xfce4/xfconf/xfconfd"}) {
        if (access(path, X_OK) == 0)
            return std::string(path);
    }
    return std::nullopt;
}

// One login's xfconfd: a bus that starts it on the first call, and a connection of the test's
// own to read and write the store.
class XfconfSession {
public:
    // Qt keeps its connections in a table by name for the whole process, and connectToBus() with a
    // name still in that table returns the old connection. The counter gives each session a name
    // of its own (xfconf-reader-1, xfconf-reader-2), so that a second login does not read from the
    // first one's bus.
    XfconfSession(const fs::path& directory, const std::string& xfconfd,
                  const testsupport::PrivateXdgDirectories& xdg)
        : name_("xfconf-reader-" + std::to_string(++count_))
    {
        std::vector<std::string> environment = xdg.environment();
        environment.push_back("PATH=/usr/bin:/bin");
        // Where directories cannot be hidden the list is empty. SetUp has by then skipped the test
        // if the machine's directories hold one of the channels the backend reads.
        started_ =
            bus_.start(directory, {{"org.xfce.Xfconf", xfconfd}}, environment,
                       CanHideDirectories() ? kMachineConfiguration : std::vector<std::string>{});
        // If the bus did not start, connection_ stays null. started() tests started_ first for
        // that reason, and the calls that read or write the store may be used only once it has
        // returned true.
        if (started_)
            connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
                QString::fromStdString(bus_.address()), QString::fromStdString(name_)));
    }
    ~XfconfSession()
    {
        // The handle goes before the name is dropped, because Qt closes a connection only when no
        // QDBusConnection refers to it any more. Both happen before bus_ is destroyed, as members
        // are destroyed after this body.
        connection_.reset();
        QDBusConnection::disconnectFromBus(QString::fromStdString(name_));
    }

    bool started() const { return started_ && connection_->isConnected(); }
    const std::string& address() const { return bus_.address(); }

    // Nothing means an error reply, a timeout or a reply without a value, so callers can compare
    // the result directly with what they expect.
    std::optional<QVariant> property(const std::string& name) const
    {
        QDBusMessage reply = call("GetProperty", {QString(kChannel), QString::fromStdString(name)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        // The reply carries a D-Bus variant, and one layer is taken off here. Strings, integers
        // and booleans then are plain QVariants, while an array is still a QDBusArgument for
        // doublesOf() to unpack.
        return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    }

    // The full names of all properties below the root of the channel. An error reply gives an
    // empty list, just as a channel without properties does.
    std::vector<std::string> propertyNames(const char* channel = kChannel) const
    {
        QDBusMessage reply = call("GetAllProperties", {QString(channel), QString("/")});
        std::vector<std::string> names;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            for (const QString& key :
                 qdbus_cast<QVariantMap>(reply.arguments().constFirst()).keys())
                names.push_back(key.toStdString());
        }
        return names;
    }

    bool setProperty(const std::string& name, const QVariant& value,
                     const char* channel = kChannel) const
    {
        // SetProperty takes its value as a D-Bus variant, hence the QDBusVariant around it; a bare
        // QVariant would be sent as its plain type and the signature would not match. The type
        // held by the value is the type sent: an int goes as a 32-bit integer, a bool as a
        // boolean.
        QDBusMessage reply = call("SetProperty",
                                  {QString(channel), QString::fromStdString(name),
                                   QVariant::fromValue(QDBusVariant(value))});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

private:
    QDBusMessage call(const char* method, const QVariantList& arguments) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf",
                                                              "org.xfce.Xfconf", method);
        message.setArguments(arguments);
        // Blocks until the reply or for 10 seconds at most. A timeout also comes back as an error
        // message, which the callers tell from an answer by its type. As a write waits for its
        // reply, a test may read the property straight afterwards.
        return connection_->call(message, QDBus::Block, 10000);
    }

    static inline int count_ = 0;
    std::string name_;
    PrivateSessionBus bus_;
    bool started_ = false;
    std::unique_ptr<QDBusConnection> connection_;
};

// The type is checked because QVariant would convert: a number stored where a string belongs would
// otherwise pass as its text.
std::optional<std::string> stringOf(const std::optional<QVariant>& value)
{
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString().toStdString();
}

// Only a signed 32-bit integer passes. An unsigned or 64-bit value gives nothing, so a property
// written with another type fails the comparison even if its number is right.
std::optional<int> intOf(const std::optional<QVariant>& value)
{
    if (!value || value->typeId() != QMetaType::Int)
        return std::nullopt;
    return value->toInt();
}

// xfconf's arrays come as av.
std::optional<std::vector<double>> doublesOf(const std::optional<QVariant>& value)
{
    // QtDBus leaves an array of variants undecoded in a QDBusArgument. A plain value, such as a
    // string, is not an array and gives nothing.
    if (!value || !value->canConvert<QDBusArgument>())
        return std::nullopt;
    std::vector<double> numbers;
    // An item may still be wrapped in a QDBusVariant or be the bare value, and both are accepted.
    // One item that is not a double voids the whole array, so a colour stored as integers never
    // compares equal.
    for (const QVariant& item : qdbus_cast<QVariantList>(value->value<QDBusArgument>())) {
        QVariant number =
            item.canConvert<QDBusVariant>() ? item.value<QDBusVariant>().variant() : item;
        if (number.typeId() != QMetaType::Double)
            return std::nullopt;
        numbers.push_back(number.toDouble());
    }
    return numbers;
}

// Each test gets an empty store and a session of its own. The backend under test finds the bus
// through DBUS_SESSION_BUS_ADDRESS, which startSession() sets, and writes to xfconfd; the test
// then reads the store back over the separate connection in session_. What is compared is
// therefore what another program on the bus would see, not what the backend believes it wrote.
class XfceBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.made());
        xfconfd_ = findXfconfd();
        if (!xfconfd_)
            GTEST_SKIP() << "xfconfd is not installed (Debian package xfconf)";
        if (!FindOnPath("dbus-daemon"))
            GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon)";
        // Skips only when both hold: the directories cannot be hidden and they contain a channel
        // that would change the results. A machine without Xfce defaults runs the tests without a
        // mount namespace.
        if (!CanHideDirectories() && machineHasChannels())
            GTEST_SKIP() << "the machine's Xfce defaults in /etc/xdg or desktop-base's profile "
                            "can be hidden from xfconfd only in a mount namespace, which this "
                            "user may not make (run as root)";
        ASSERT_TRUE(xdg_.made());
        // The backend also writes backdrops for the RandR outputs of the X server it finds.
        // Without this, the monitors of whoever runs the tests would end up in the store and upset
        // the exact counts below. Tests that want a server set DISPLAY themselves.
        environment_.unset("DISPLAY");
        session_ = startSession("login1");
        ASSERT_TRUE(session_ && session_->started()) << "the private bus did not start";
    }

    // A bus and xfconfd of their own on the one store, as at another login.
    std::unique_ptr<XfconfSession> startSession(const std::string& name)
    {
        // The directory is for this login's bus alone. The store lies under xdg_, which the logins
        // share, so that a second session finds what the first one saved.
        fs::create_directories(directory_ / name);
        auto session = std::make_unique<XfconfSession>(directory_ / name, *xfconfd_, xdg_);
        // From here on the backend talks to this session's bus; a later login replaces the
        // address. If the bus failed to start the variable is left as it was, and the caller has
        // to check started().
        if (session->started())
            environment_.set("DBUS_SESSION_BUS_ADDRESS", session->address());
        return session;
    }

    fs::path config() const { return xdg_.config(); }
    fs::path storeFile() const
    {
        // The file in which xfconfd keeps the xfce4-desktop channel. It may lag behind the values
        // read over D-Bus, as xfconfd saves with a delay.
        return config() / "xfce4" / "xfconf" / "xfce-perchannel-xml" / "xfce4-desktop.xml";
    }

    static bool apply(const std::string& path, Placement placement)
    {
        // One black pixel will do, since these tests look at the path and the style in the store.
        // Where xfdesktop really draws, it takes the picture from the file at the path, not from
        // this bitmap.
        Bitmap picture{1, 1, {0xFF000000}};
        return XfceWallpaperBackend().apply({picture, path, placement, kColour});
    }

    // One monitor-and-workspace as xfdesktop would draw it.
    void expectBackdrop(const std::string& prefix, const std::string& path, int imageStyle,
                        const std::string& where)
    {
        // Four properties make up a backdrop, and the count in
        // PutsThePictureOnEveryWorkspaceOfEveryMonitor relies on that number. A property that is
        // missing or has the wrong type reads as nothing, which fails the comparison without
        // stopping the test.
        EXPECT_EQ(stringOf(session_->property(prefix + "/last-image")), path) << where << prefix;
        EXPECT_EQ(intOf(session_->property(prefix + "/image-style")), imageStyle)
            << where << prefix;
        EXPECT_EQ(intOf(session_->property(prefix + "/color-style")), 0) << where << prefix;
        // The parts of kColour as fractions of 255, followed by full opacity. The doubles are
        // compared exactly, as D-Bus carries them unchanged.
        EXPECT_EQ(doublesOf(session_->property(prefix + "/rgba1")),
                  (std::vector<double>{10 / 255.0, 20 / 255.0, 30 / 255.0, 1.0}))
            << where << prefix;
    }

    // A program of the Xfce session on the test's X server, bus and directories.
    Launch xfceProgram(const std::string& program, const std::string& option,
                       const VirtualXServer& server, const std::string& log) const
    {
        std::vector<std::string> arguments{program};
        // An empty option means none; passed on, it would reach the program as an empty argument.
        if (!option.empty())
            arguments.push_back(option);
        fs::create_directories(directory_ / "home");
        // The bus address and the configuration directory are those of the session, so the program
        // reads the store the backend writes. The other directories also lie below directory_,
        // which keeps the settings and caches of the user running the tests out of it.
        Launch launch(arguments,
                      {"PATH=/usr/bin:/bin", "HOME=" + (directory_ / "home").string(),
                       "DISPLAY=" + server.display(),
                       "DBUS_SESSION_BUS_ADDRESS=" + session_->address(),
                       "XDG_CONFIG_HOME=" + config().string(),
                       "XDG_CONFIG_DIRS=" + (directory_ / "no-system-config").string(),
                       "XDG_DATA_HOME=" + (directory_ / "data").string(),
                       "XDG_CACHE_HOME=" + (directory_ / "cache").string()});
        launch.outputFile = (directory_ / log).string();
        return launch;
    }

    // Declared in this order so that the buses stop before their directory goes.
    TemporaryDirectory directory_;
    // Built from directory_, which therefore has to be declared before it.
    testsupport::PrivateXdgDirectories xdg_{directory_ / "xdg"};
    ScopedEnvironment environment_;
    // Declared after the directories and the environment, so it is destroyed before them.
    std::unique_ptr<XfconfSession> session_;

private:
    // startSession() dereferences this, so it may be called only after SetUp has found the
    // program.
    std::optional<std::string> xfconfd_;
};

// One row is a store before the call, a request and the backdrops expected after it. The rows
// together fix the style for each placement: Centre 1, Tile 2, Stretch 3, Fit 4, Fill 5, Span 6.
struct XfceCase {
    const char* name;
    std::vector<std::string> existingPrefixes;           // whose last-image holds another picture
    std::optional<int> workspaceCount;                   // xfwm4's setting; nothing: never written
    std::vector<std::pair<std::string, bool>> displays;  // outputs of the display settings
    std::vector<std::string> expectedPrefixes;  // exactly those that must show ours afterwards
    std::string path;
    Placement placement;
    int imageStyle;
};

// Lets GoogleTest print a row by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const XfceCase& row)
{
    return out << row.name;
}

// backdrop("VGA-1", 1) gives "/backdrop/screen0/monitorVGA-1/workspace1". The property names
// follow after a further slash.
std::string backdrop(const std::string& monitor, int workspace)
{
    return "/backdrop/screen0/monitor" + monitor + "/workspace" + std::to_string(workspace);
}

const std::string kVga0 = backdrop("VGA-1", 0);
const std::string kVga1 = backdrop("VGA-1", 1);
const std::string kHdmi0 = backdrop("HDMI-1", 0);
// The monitor called "0" is the one a store that names no monitor gets.
const std::string kFirst = backdrop("0", 0);

// In the second row the store knows two workspaces of VGA-1 and one of HDMI-1; with a count of 3,
// both monitors must end up with workspaces 0 to 2, six backdrops in all. In the third row
// workspace 5 lies beyond the count of 2 but is already in the store, so it is written too, while
// 2 to 4 must not appear. DP-2 is inactive and gets nothing.
const XfceCase kXfceCases[] = {
    {"FreshStoreGetsEachWorkspaceOfTheFirstMonitor",
     {},
     2,
     {},
     {kFirst, backdrop("0", 1)},
     "/pics/SEA.BMP",
     Placement::Centre,
     1},
    {"EveryWorkspaceOfEveryMonitorTheStoreNames",
     {kVga0, kVga1, kHdmi0},
     3,
     {},
     {kVga0, kVga1, backdrop("VGA-1", 2), kHdmi0, backdrop("HDMI-1", 1), backdrop("HDMI-1", 2)},
     "/pics/SEA.BMP",
     Placement::Tile,
     2},
    {"AWorkspaceBeyondTheCountKeepsNoOldPicture",
     {backdrop("VGA-1", 5)},
     2,
     {},
     {kVga0, kVga1, backdrop("VGA-1", 5)},
     "/pics/SEA.BMP",
     Placement::Centre,
     1},
    {"ActiveOutputsOfTheDisplaySettings",
     {},
     1,
     {{"DP-1", true}, {"DP-2", false}},
     {kFirst, backdrop("DP-1", 0)},
     "/pics/SEA.BMP",
     Placement::Centre,
     1},
    {"StretchedOnEveryBackdrop",
     {kVga0, kHdmi0},
     1,
     {},
     {kVga0, kHdmi0},
     "/pics/SEA.BMP",
     Placement::Stretch,
     3},
    {"FittedOnEveryBackdrop", {kVga0}, 1, {}, {kVga0}, "/pics/SEA.BMP", Placement::Fit, 4},
    {"FilledOnEveryBackdrop", {kVga0}, 1, {}, {kVga0}, "/pics/SEA.BMP", Placement::Fill, 5},
    {"SpannedOnEveryBackdrop",
     {kVga0, kHdmi0},
     1,
     {},
     {kVga0, kHdmi0},
     "/pics/SEA.BMP",
     Placement::Span,
     6},
    {"NameWithQuotesBlanksAndJapanese",
     {kVga0},
     1,
     {},
     {kVga0},
     "/p/it's \"壁紙\" $(x) \\n.bmp",
     Placement::Centre,
     1},
};

class XfceCaseTest : public XfceBackendTest, public ::testing::WithParamInterface<XfceCase> {};

TEST_P(XfceCaseTest, PutsThePictureOnEveryWorkspaceOfEveryMonitor)
{
    const XfceCase& row = GetParam();
    // The old picture and style 5 make a backdrop that was passed over visible: its path differs
    // from the new one in every row, and its style in each row but the filled one.
    for (const std::string& prefix : row.existingPrefixes) {
        ASSERT_TRUE(session_->setProperty(prefix + "/last-image", QString("/usr/share/old.png")));
        ASSERT_TRUE(session_->setProperty(prefix + "/image-style", 5));
    }
    if (row.workspaceCount) {
        ASSERT_TRUE(
            session_->setProperty("/general/workspace_count", *row.workspaceCount, "xfwm4"));
    }
    if (!row.displays.empty()) {
        ASSERT_TRUE(session_->setProperty("/ActiveProfile", QString("Default"), "displays"));
    }
    // An output is a property below the active profile, here "Default", with its own Active flag.
    // That is where the backend has to learn that DP-1 is in use and DP-2 is not.
    for (const auto& [output, active] : row.displays) {
        ASSERT_TRUE(session_->setProperty("/Default/" + output, QString("Monitor"), "displays"));
        ASSERT_TRUE(session_->setProperty("/Default/" + output + "/Active", active, "displays"));
    }
    // Two settings that are none of the backend's business. They are read again at the end to show
    // that applying a picture leaves them alone.
    ASSERT_TRUE(session_->setProperty("/backdrop/single-workspace-mode", true));
    ASSERT_TRUE(session_->setProperty("/desktop-icons/style", 2));

    ASSERT_TRUE(apply(row.path, row.placement)) << row.name;

    for (const std::string& prefix : row.expectedPrefixes)
        expectBackdrop(prefix, row.path, row.imageStyle, std::string(row.name) + " ");
    // Finds writes to backdrops the row does not list, which the loop above cannot see. Each
    // expected backdrop accounts for exactly four properties, so the first row with its two must
    // give 8 and the second with six must give 24. The single-workspace-mode setting lies outside
    // screen0 and is not counted.
    size_t written = 0;
    for (const std::string& name : session_->propertyNames())
        written += name.starts_with("/backdrop/screen0/");
    EXPECT_EQ(written, 4 * row.expectedPrefixes.size())
        << row.name << ": backdrops nobody asked for";
    EXPECT_EQ(session_->property("/backdrop/single-workspace-mode"), QVariant(true)) << row.name;
    EXPECT_EQ(intOf(session_->property("/desktop-icons/style")), 2) << row.name;
}

// GoogleTest builds test names from these, so a row's name must be unique and consist of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Stores, XfceCaseTest, ::testing::ValuesIn(kXfceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture for one monitor goes to each of its workspaces; the other monitors keep theirs.
TEST_F(XfceBackendTest, AMonitorsOwnPictureLeavesTheOthersTheirs)
{
    // HDMI-1 starts with workspace 0 only. With the count of 2 set below, its workspace 1 has to
    // be created, although the request names just the monitor.
    for (const std::string& prefix : {kVga0, kVga1, kHdmi0}) {
        ASSERT_TRUE(session_->setProperty(prefix + "/last-image", QString("/old.png")));
        ASSERT_TRUE(session_->setProperty(prefix + "/image-style", 1));
    }
    ASSERT_TRUE(session_->setProperty("/general/workspace_count", 2, "xfwm4"));
    Bitmap picture{1, 1, {0xFF000000}};
    WallpaperRequest request{picture, "/pics/SEA.BMP", Placement::Fill, kColour, "HDMI-1"};

    ASSERT_TRUE(XfceWallpaperBackend().apply(request));

    for (const std::string& prefix : {kHdmi0, backdrop("HDMI-1", 1)})
        expectBackdrop(prefix, "/pics/SEA.BMP", 5, "HDMI-1 ");
    for (const std::string& prefix : {kVga0, kVga1}) {
        EXPECT_EQ(stringOf(session_->property(prefix + "/last-image")), "/old.png") << prefix;
        EXPECT_EQ(intOf(session_->property(prefix + "/image-style")), 1) << prefix;
    }

    // A monitor the session does not have is refused, and nothing changes.
    request.monitor = "DP-9";
    // A path not used so far, so that a write made before the refusal would show up on HDMI-1 as
    // well as on VGA-1.
    request.linuxPath = "/pics/OTHER.BMP";
    EXPECT_FALSE(XfceWallpaperBackend().apply(request));
    EXPECT_EQ(stringOf(session_->property(kHdmi0 + "/last-image")), "/pics/SEA.BMP");
    EXPECT_EQ(stringOf(session_->property(kVga0 + "/last-image")), "/old.png");
}

// A picture spanned over two monitors: each monitor's workspaces get its own part, drawn by us
// at its size and stretched onto it.
TEST_F(XfceBackendTest, ASpannedPictureGoesAsEachMonitorsPart)
{
    ScopedEnvironment data;
    // The backend saves the parts it draws below the data directory. This sends them into the
    // test's own directory and lets the check on the path below know where to look.
    data.set("XDG_DATA_HOME", (directory_ / "data").string());
    for (const std::string& prefix : {kVga0, kHdmi0})
        ASSERT_TRUE(session_->setProperty(prefix + "/last-image", QString("/old.png")));
    ASSERT_TRUE(session_->setProperty("/general/workspace_count", 1, "xfwm4"));
    std::vector<MonitorWallpaper> monitors(2);
    // Side by side without a gap: VGA-1 covers x 0 to 199 of the desktop and HDMI-1 x 200 to 299.
    monitors[0].monitor = Monitor{"VGA-1", {0, 0, 200, 100}, true};
    monitors[1].monitor = Monitor{"HDMI-1", {200, 0, 100, 100}, false};
    // 6 x 2, red, green and blue in thirds: spanned over 300 x 100 by 50, each third 100 wide.
    Bitmap picture{6, 2, {}};
    for (int y = 0; y < 2; ++y)
        for (uint32_t colour :
             {0xFFC80A0A, 0xFFC80A0A, 0xFF0AC80A, 0xFF0AC80A, 0xFF0A0AC8, 0xFF0A0AC8})
            picture.pixels.push_back(colour);
    // The same path for both monitors, so together they show one picture and not two.
    monitors[0].linuxPath = monitors[1].linuxPath = "/pics/SEA.BMP";

    ASSERT_TRUE(XfceWallpaperBackend().apply(
        {picture, "/pics/SEA.BMP", Placement::Span, kColour, "", monitors}));

    // Red covers x 0 to 99 and green 100 to 199, so both fall on VGA-1; blue from 200 on is all of
    // HDMI-1. Probe 50 on HDMI-1 is x 250 of the desktop. Each probe sits in the middle of its
    // band, well away from blurred seams.
    const struct {
        std::string prefix;
        int width;
        std::vector<std::pair<int, uint32_t>> probes;  // x on the middle row, and its colour
    } parts[] = {{kVga0, 200, {{50, 0xFFC80A0A}, {150, 0xFF0AC80A}}},
                 {kHdmi0, 100, {{50, 0xFF0A0AC8}}}};
    for (const auto& part : parts) {
        std::optional<std::string> shown =
            stringOf(session_->property(part.prefix + "/last-image"));
        // Without a value the test stops here, because the path is dereferenced below.
        ASSERT_TRUE(shown && shown->starts_with((directory_ / "data" / "muralo").string()))
            << part.prefix << ": " << shown.value_or("nothing");
        EXPECT_EQ(intOf(session_->property(part.prefix + "/image-style")), 3) << part.prefix;
        QImage image(QString::fromStdString(*shown));
        // An image that could not be loaded has the size 0 x 0, so this also stops the test before
        // pixels are read from it.
        ASSERT_EQ(image.size(), QSize(part.width, 100)) << part.prefix;
        for (const auto& [x, colour] : part.probes)
            EXPECT_EQ(image.pixel(x, 50), colour) << part.prefix << " x " << x;
    }
}

// Where xfwm4 never wrote its count, its own default counts: Debian's xfwm4 says 4.
TEST_F(XfceBackendTest, WithoutXfwm4sSettingItsDefaultCountHolds)
{
    // The expected count is written into the test, so it runs only where the installed defaults
    // contain exactly that line.
    if (readFile("/usr/share/xfwm4/defaults").find("workspace_count=4\n") == std::string::npos)
        GTEST_SKIP()
            << "xfwm4's defaults are not installed with a count of 4 (Debian package xfwm4)";
    ASSERT_TRUE(apply("/pics/SEA.BMP", Placement::Centre));
    for (int workspace = 0; workspace < 4; ++workspace)
        expectBackdrop(backdrop("0", workspace), "/pics/SEA.BMP", 1, "default count ");
    // A count of 4 means workspaces 0 to 3; a fifth must not be created.
    EXPECT_FALSE(session_->property(backdrop("0", 4) + "/last-image"));
}

// D-Bus takes UTF-8 only: such a name would reach xfdesktop as another name.
TEST_F(XfceBackendTest, RefusesANameThatIsNotUtf8AndLeavesTheStoreAlone)
{
    ASSERT_TRUE(session_->setProperty(kVga0 + "/last-image", QString("/old.png")));
    // The byte FF occurs nowhere in valid UTF-8. The dot after it also ends the hexadecimal
    // escape, which would swallow a following letter from a to f.
    EXPECT_FALSE(apply("/pics/\xFF.bmp", Placement::Centre));
    EXPECT_EQ(stringOf(session_->property(kVga0 + "/last-image")), "/old.png");
}

TEST_F(XfceBackendTest, ThePictureIsStillThereAtTheNextLogin)
{
    ASSERT_TRUE(apply("/pics/SEA.BMP", Placement::Centre));
    // Ends the first login with its bus, so that the value read below can come only from the file
    // and not from an xfconfd still running. If the file never gets the path, the wait runs out
    // and the check after the second login fails.
    session_.reset();
    // xfconfd writes its store by itself, soon after a change and when its bus goes away.
    waitFor([&] { return readFile(storeFile()).find("/pics/SEA.BMP") != std::string::npos; },
            kHangGuard);

    session_ = startSession("login2");
    ASSERT_TRUE(session_->started());
    expectBackdrop(kFirst, "/pics/SEA.BMP", 1, "next login ");
}

// Newer xfdesktop names monitors after their RandR output; Xvfb's one output is "screen".
TEST_F(XfceBackendTest, AFreshStoreAlsoGetsEveryRandrOutput)
{
    if (!FindOnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    VirtualXServer server;
    ASSERT_TRUE(server.start(320, 240)) << "Xvfb did not start";
    environment_.set("DISPLAY", server.display());

    ASSERT_TRUE(apply("/pics/SEA.BMP", Placement::Tile));

    // The output found through RandR comes in addition to monitor "0", not in its place.
    expectBackdrop(kFirst, "/pics/SEA.BMP", 2, "");
    expectBackdrop("/backdrop/screen0/monitorscreen/workspace0", "/pics/SEA.BMP", 2, "");
}

// What Debian's packages put in /etc/xdg and desktop-base's profile (monitors, the session,
// xsettings) never reaches the test's store, so that no case depends on what is installed.
TEST_F(XfceBackendTest, TheStoreStartsEmptyWhateverTheMachineHolds)
{
    for (const char* channel : {"xfce4-desktop", "xfwm4", "displays", "xsettings", "xfce4-session",
                                "xfce4-keyboard-shortcuts"})
        EXPECT_EQ(session_->propertyNames(channel), std::vector<std::string>{}) << channel;
}

TEST_F(XfceBackendTest, FailsWithoutXfconfdOnTheBus)
{
    // Declared before the bus, so that the bus stops before its directory is removed.
    TemporaryDirectory other;
    PrivateSessionBus empty;
    ASSERT_TRUE(empty.start(other.path(), {}, xdg_.environment()));
    // Points the backend at a bus that has no service to start. The fixture's xfconfd is still
    // running, but on a bus the backend no longer knows of.
    environment_.set("DBUS_SESSION_BUS_ADDRESS", empty.address());
    EXPECT_FALSE(apply("/pics/SEA.BMP", Placement::Centre));
}

// The picture through the real xfdesktop on a private Xvfb, the screen read back: 80 x 40, three
// bands (green, red, then blue over the right half) on the 640 x 480 screen.
constexpr uint32_t kGreen = 0xFF0AC80A;
constexpr uint32_t kRed = 0xFFC80A0A;
constexpr uint32_t kBlue = 0xFF0A0AC8;

// Each probe is a point on the screen and the colour expected there. The points are chosen to tell
// placements apart: (120, 240) is green when stretched but red when filled, and (500, 20) is blue
// for both, while the fitted picture has only the background above y 80. The tiled probe at (90,
// 50) lies at (10, 10) of the second tile across and down, hence green.
struct ShownCase {
    const char* name;
    Placement placement;
    std::vector<ColourProbe> probes;
};

// Probes stay clear of the seams that scaling blurs.
const ShownCase kShownCases[] = {
    {"Tiled",
     Placement::Tile,
     {{{10, 10}, kGreen}, {{30, 10}, kRed}, {{60, 10}, kBlue}, {{90, 50}, kGreen}}},
    // At (280, 220), the colour around.
    {"Centred",
     Placement::Centre,
     {{{290, 240}, kGreen}, {{310, 240}, kRed}, {{340, 240}, kBlue}, {{100, 240}, kColour}}},
    // By 8 across and 12 down.
    {"Stretched",
     Placement::Stretch,
     {{{40, 240}, kGreen}, {{120, 240}, kGreen}, {{240, 240}, kRed}, {{500, 20}, kBlue}}},
    // By 8, 640 x 320 from y 80, on the colour above and below.
    {"Fitted",
     Placement::Fit,
     {{{120, 240}, kGreen}, {{240, 240}, kRed}, {{320, 20}, kColour}, {{320, 470}, kColour}}},
    // By 12, 960 x 480 from x -160: green to x 80, red to 320.
    {"Filled",
     Placement::Fill,
     {{{40, 240}, kGreen}, {{120, 240}, kRed}, {{500, 20}, kBlue}, {{500, 470}, kBlue}}},
    // On one monitor, as filled.
    {"Spanned",
     Placement::Span,
     {{{40, 240}, kGreen}, {{120, 240}, kRed}, {{500, 20}, kBlue}, {{500, 470}, kBlue}}},
};

TEST_F(XfceBackendTest, XfdesktopShowsEachPlacementAsWindowsPlacesIt)
{
    std::optional<std::string> xfdesktop = FindOnPath("xfdesktop");
    std::optional<std::string> xfwm4 = FindOnPath("xfwm4");
    if (!xfdesktop || !xfwm4)
        GTEST_SKIP() << "xfdesktop or xfwm4 is not installed (Debian packages xfdesktop4, xfwm4)";
    for (const char* program : {"Xvfb", "xwd", "convert"}) {
        if (!FindOnPath(program))
            GTEST_SKIP() << program
                         << " is not installed (Debian packages xvfb, x11-apps, imagemagick)";
    }
    VirtualXServer server;
    ASSERT_TRUE(server.start(640, 480)) << "Xvfb did not start";
    environment_.set("DISPLAY", server.display());
    QImage bands(80, 40, QImage::Format_RGB32);
    // The bands are 20, 20 and 40 pixels wide, so that mirroring or shifting the picture changes
    // the colour at the probes.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            bands.setPixel(x, y, x < 20 ? kGreen : x < 40 ? kRed : kBlue);
    std::string path = (directory_ / "BANDS.BMP").string();
    std::string old = (directory_ / "OLD.BMP").string();
    ASSERT_TRUE(bands.save(QString::fromStdString(path), "BMP"));
    // Mirrored left to right, the old picture has green at x 60 to 79. Filled, it is scaled by 12
    // from x -160, which puts green from x 560 to the right edge, where the new picture is blue.
    ASSERT_TRUE(bands.mirrored(true, false).save(QString::fromStdString(old), "BMP"));
    // A desktop that shows another picture, filled, as at the start of a session.
    for (int workspace = 0; workspace < 4; ++workspace) {
        std::string prefix = backdrop("screen", workspace);
        ASSERT_TRUE(session_->setProperty(prefix + "/last-image", QString::fromStdString(old)));
        ASSERT_TRUE(session_->setProperty(prefix + "/image-style", 5));
    }
    // Xfce's window manager first: without one, xfdesktop waits for it and meanwhile neither
    // draws nor takes in a change.
    Process windowManager, desktop;
    // Both programs get the session's bus and the test's server. The desktop is declared last and
    // so goes first at the end, while its window manager and the server are still there.
    ASSERT_TRUE(windowManager.start(xfceProgram(*xfwm4, "--compositor=off", server, "xfwm4.log")));
    ASSERT_TRUE(desktop.start(xfceProgram(*xfdesktop, "", server, "xfdesktop.log")));
    ASSERT_TRUE(waitFor(
        [&] {
            std::optional<QImage> shot = server.screenshot(directory_.path());
            // Green at x 600 can come only from the mirrored picture, so xfdesktop has read the
            // store and is drawing before the first change is made. The cases thus test a change
            // to a running desktop, not its start.
            return shot && shot->pixel(600, 240) == kGreen;
        },
        std::chrono::seconds(20)))
        << "xfdesktop did not show the picture it started with: "
        << readFile(directory_ / "xfdesktop.log");

    for (const ShownCase& row : kShownCases) {
        ASSERT_TRUE(apply(path, row.placement)) << row.name;
        // Kept outside the wait so that the failure message can name the colours of the last
        // screenshot taken.
        std::optional<QImage> shot;
        bool shown = waitFor(
            [&] {
                shot = server.screenshot(directory_.path());
                // xfdesktop must still be running as well, so that a picture left on the screen by
                // a program that has ended does not count.
                return shot && showsColours(*shot, row.probes) && desktop.running();
            },
            std::chrono::seconds(40), std::chrono::milliseconds(200));
        // A failed placement does not end the test; the remaining rows still run on the same
        // desktop.
        EXPECT_TRUE(shown) << row.name << ": the probes show" << probedColours(shot, row.probes)
                           << "; xfdesktop said " << readFile(directory_ / "xfdesktop.log");
    }
}

}  // namespace
