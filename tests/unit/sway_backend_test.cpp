// The sway backend against a real sway, run headless (wlroots' headless backend, pixman
// renderer) as an unprivileged user, since sway refuses root: nobody when the tests run as
// root. It reads its settings from XDG directories of the test's own and has no session bus
// (it uses none). The output is read back with grim where it is installed.

#include "platform/desktop/backend.h"
#include "platform/desktop/monitors.h"
#include "platform/desktop/png_copy.h"
#include "platform/desktop/sway_ipc.h"

#include "desktop_compositor.h"
#include "desktop_test_support.h"

#include <QImage>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace desktoptest;
using Clock = std::chrono::steady_clock;

// Each backend test starts a private sway, lets SwayWallpaperBackend set a picture, and then
// checks the effect from outside: through swaybg's arguments in /proc, the copied PNG, or a
// screenshot taken by grim. SwayBackendTest's SetUp builds the directories, waits for the socket
// and only then points this process's environment at it, because the backend finds sway through
// that environment. SwayTwoOutputsTest adds a second output on top of this. WallpaperCopyTest
// needs no compositor and checks the copy file alone. Since sway and swaybg work asynchronously,
// checks of what they show poll through waitFor instead of looking once.
constexpr uint32_t kDesktopColour = 0xFF0A141E;  // #0a141e

// A picture whose left half is one colour and right half another, so that a shifted or
// mirrored copy shows.
Bitmap twoColourPicture(int width, int height, uint32_t left, uint32_t right)
{
    // Pixels are appended row by row from the top. An odd width gives the extra column to the
    // right half: at width 7 the border is 7 / 2 = 3, so columns 0 to 2 are left and 3 to 6 right.
    Bitmap picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(x < width / 2 ? left : right);
    return picture;
}

// Drops the alpha byte and does not pad, so 0xFF0A141E becomes "a141e". Use it on both sides of a
// comparison, or for messages, not to build a colour argument for swaybg.
std::string hex(uint32_t colour)
{
    std::ostringstream out;
    out << std::hex << (colour & 0xFFFFFF);
    return out.str();
}

// A socket file can exist before anything listens on it, so only a completed connect counts as
// ready. The connection is closed again at once without sending anything.
bool canConnect(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array is copied into a zeroed address, which keeps the path
    // terminated. A path longer than that would be cut short.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool connected =
        fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return connected;
}

// The arguments of a process, or nothing once it is gone.
std::vector<std::string> commandLine(const fs::path& process)
{
    // The kernel ends each argument with a NUL byte, so splitting at NUL turns
    // "swaybg\0-i\0/a.png\0" into three arguments; the last NUL adds no empty fourth. Arguments
    // with spaces or newlines stay whole.
    std::string text = readFile(process / "cmdline");
    std::vector<std::string> arguments;
    std::istringstream parts(text);
    for (std::string argument; std::getline(parts, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

// Owns one sway per test, with its directories, environment and user. Test bodies run only when
// SetUp neither skipped nor failed, so they may rely on user_ being set and on the socket
// answering.
class SwayBackendTest : public ::testing::Test {
protected:
    // A missing sway or user skips the test, while a sway that is present but does not start fails
    // it. The order matters: the user must be known before the directories are handed over, and
    // the directories must exist before sway starts in them.
    void SetUp() override
    {
        ASSERT_TRUE(directory_.made());
        std::optional<std::string> sway = FindOnPath("sway");
        if (!sway)
            GTEST_SKIP() << "sway is not installed (Debian package sway)";
        user_ = compositorUser();
        if (!user_)
            GTEST_SKIP() << "no unprivileged user to run sway as (sway refuses root)";
        ASSERT_TRUE(makeSessionDirectories());
        Launch launch({*sway, "-c", (directory_ / "config").string()}, swayEnvironment());
        // The working directory is where a relative file name in a command run by sway ends up.
        // The tests look for the file x there.
        launch.directory = work().string();
        launch.outputFile = (directory_ / "sway.log").string();
        launch.uid = user_->uid;
        launch.gid = user_->gid;
        ASSERT_TRUE(sway_.start(launch));
        // The wait also ends when sway exits, so a crash at startup is reported at once with its
        // log instead of after the whole timeout. The second running() then tells the two endings
        // apart.
        ASSERT_TRUE(
            waitFor([&] { return canConnect(socketPath()) || !sway_.running(); }, kHangGuard) &&
            sway_.running())
            << "sway did not open its socket; its log:\n"
            << readFile(directory_ / "sway.log");
        // These are for the backend, which runs in this process; sway got its own values through
        // the launch environment. The runtime directory also decides where the wallpaper copy is
        // written.
        environment_.set("SWAYSOCK", socketPath());
        environment_.set("XDG_RUNTIME_DIR", runtime().string());
    }

    // googletest calls this after a skipped SetUp too, when sway_ may never have been started.
    void TearDown() override { sway_.stop(); }

    fs::path runtime() const { return xdg_.runtime(); }
    fs::path work() const { return xdg_.home(); }
    std::string socketPath() const { return (runtime() / "sway.sock").string(); }
    // Must agree with the place WriteWallpaperCopy chooses when XDG_RUNTIME_DIR is runtime(),
    // since the tests look for this exact path among swaybg's arguments.
    fs::path copyPath() const { return runtime() / "muralo" / "wallpaper.png"; }

    // The picture's name, as the user's directory might hold it.
    std::string hostileName() const { return (work() / "$(touch x).bmp").string(); }

    // Leaves the monitor fields at their defaults, for tests with a single output. The overload in
    // SwayTwoOutputsTest hides this one there.
    static bool apply(const Bitmap& picture, const std::string& path, Placement placement)
    {
        return SwayWallpaperBackend().apply({picture, path, placement, kDesktopColour});
    }

    // Checks every 50 ms and once more after the deadline, so a condition that came true during
    // the last sleep still counts. The condition runs at least once, even with a timeout of zero,
    // and may run many times, so it must bear repetition.
    template <typename Condition>
    static bool waitFor(Condition condition, Clock::duration timeout)
    {
        for (auto deadline = Clock::now() + timeout; Clock::now() < deadline;) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }

    // Whether a swaybg runs with these arguments. sway starts it through a double fork, so
    // it is nobody's child of ours; our copy's path, in this test's directory, tells ours.
    static bool swaybgRunsWith(const std::vector<std::string>& wanted)
    {
        // With the error code, a /proc that cannot be opened gives an empty loop instead of an
        // exception.
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
            std::vector<std::string> arguments = commandLine(entry.path());
            // The empty check guards arguments[0], as entries of /proc that are not processes have
            // no arguments to give. The wanted arguments must appear together and in order, but
            // others may stand before or after them.
            if (!arguments.empty() && fs::path(arguments[0]).filename() == "swaybg" &&
                std::search(arguments.begin(), arguments.end(), wanted.begin(), wanted.end()) !=
                    arguments.end())
                return true;
        }
        return false;
    }

    // The output as the user sees it, through grim and the compositor's screencopy.
    std::optional<QImage> screenshot() const
    {
        // Both grim and user_ are dereferenced unchecked, so callers must first have skipped the
        // test where grim is not installed.
        std::optional<std::string> grim = FindOnPath("grim");
        return GrimScreenshot(*grim, work() / "shot.png", runtime(), waylandDisplay(), *user_);
    }

    std::optional<CompositorUser> user_;

private:
    // Returns false at the first step that fails, which SetUp turns into a failure. It needs
    // user_, because ownership goes to that user.
    bool makeSessionDirectories() const
    {
        // The tree must be passable for sway's user; its own directories are its own.
        // swaybg, which sway starts, knows a picture's format through the MIME database.
        if (chmod(directory_.path().c_str(), 0755) != 0 || !xdg_.made() ||
            !xdg_.addMachineData("mime") || !xdg_.handTo(user_->owner, user_->group))
            return false;
        // An empty config given with -c keeps sway from reading the configuration of whoever runs
        // the tests.
        std::ofstream(directory_ / "config").flush();
        // The parent comes before its muralo folder. That folder must belong to sway's user,
        // because swaybg runs as that user and could not enter a 0700 folder owned by root. The
        // working directory stays readable for others.
        for (const fs::path& path : {runtime(), work(), runtime() / "muralo"}) {
            fs::create_directories(path);
            if (chown(path.c_str(), user_->owner, user_->group) != 0 ||
                chmod(path.c_str(), path == work() ? 0755 : 0700) != 0)
                return false;
        }
        return true;
    }

    std::vector<std::string> swayEnvironment() const
    {
        // WLR_LIBINPUT_NO_DEVICES lets wlroots start on a machine without input devices. SWAYSOCK
        // fixes the socket's path in advance, so that SetUp knows where to connect.
        std::vector<std::string> variables = xdg_.environment();
        for (const char* variable : {"PATH=/usr/bin:/bin", "WLR_BACKENDS=headless",
                                     "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"})
            variables.push_back(variable);
        variables.push_back("SWAYSOCK=" + socketPath());
        return variables;
    }

    std::string waylandDisplay() const
    {
        // The compositor picks the display's number itself, so its socket is looked up by name.
        // The lock file beside it, such as wayland-1.lock, must be passed over.
        for (const auto& entry : fs::directory_iterator(runtime())) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("wayland-") && !name.ends_with(".lock"))
                return name;
        }
        return "wayland-0";
    }

    // The order of these members matters: xdg_ is built from directory_, and destruction runs
    // backwards, so the process object goes before the directories it used.
    TemporaryDirectory directory_;
    testsupport::PrivateXdgDirectories xdg_{directory_ / "xdg"};
    ScopedEnvironment environment_;
    Process sway_;
};

// One row of the placement test: the placement given to the backend and the word expected after
// swaybg's -m. The name becomes part of the test's name, where googletest accepts no spaces or
// dashes.
struct SwayCase {
    const char* name;
    Placement placement;
    const char* mode;
};

// Lets googletest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const SwayCase& row)
{
    return out << row.name;
}

const SwayCase kSwayCases[] = {
    {"Centred", Placement::Centre, "center"},
    {"Tiled", Placement::Tile, "tile"},
};

class SwayCaseTest : public SwayBackendTest, public ::testing::WithParamInterface<SwayCase> {};

// sway never sees the user's name: nothing it held ran, and swaybg shows our copy.
TEST_P(SwayCaseTest, GivesSwayTheCopyUnderOurOwnName)
{
    const SwayCase& row = GetParam();
    Bitmap picture = twoColourPicture(20, 10, 0xFFC80A0A, 0xFF0A0AC8);

    ASSERT_TRUE(apply(picture, hostileName(), row.placement)) << row.name;

    // Had the name reached a shell, its $(touch x) would have left a file x in sway's working
    // directory. SwayRunsCommandsInABackgroundPath shows that this trace does appear when the name
    // is passed on.
    EXPECT_FALSE(fs::exists(work() / "x")) << row.name << ": sway ran a command of the file name";
    std::vector<std::string> expected = {"-i",     copyPath().string(), "-m", row.mode, "-c",
                                         "#0a141e"};
    EXPECT_TRUE(waitFor([&] { return swaybgRunsWith(expected); }, kHangGuard))
        << row.name << ": swaybg does not show our copy";
    // The size is asserted first, so that the loop below reads only pixels that exist in both
    // pictures.
    QImage copy(QString::fromStdString(copyPath().string()));
    ASSERT_EQ(copy.size(), QSize(20, 10)) << row.name;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(copy.pixel(x, y), picture.pixel(x, y)) << row.name << " at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Placements, SwayCaseTest, ::testing::ValuesIn(kSwayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The centred picture on the desktop colour, and after a second choice the second picture.
TEST_F(SwayBackendTest, TheOutputShowsTheLastPictureCentred)
{
    if (!FindOnPath("grim"))
        GTEST_SKIP() << "grim is not installed (Debian package grim)";
    // The first picture is plain green, a colour the second lacks, so a stale output cannot pass
    // for the new one.
    ASSERT_TRUE(apply(twoColourPicture(20, 10, 0xFF00FF00, 0xFF00FF00), "/pics/first.bmp",
                      Placement::Centre));
    Bitmap picture = twoColourPicture(20, 10, 0xFFC80A0A, 0xFF0A0AC8);
    ASSERT_TRUE(apply(picture, hostileName(), Placement::Centre));

    std::optional<QImage> shot;
    // The lambda keeps its last screenshot in shot, so the probes below examine the very image
    // that met the condition. The point tested, 10 left of and 5 above the middle, is the top left
    // pixel of a centred 20 x 10 picture.
    auto showsSecond = [&] {
        shot = screenshot();
        return shot && shot->pixel(shot->width() / 2 - 10, shot->height() / 2 - 5) == 0xFFC80A0A;
    };
    ASSERT_TRUE(waitFor(showsSecond, kHangGuard)) << "the output never showed the picture";
    int left = (shot->width() - 20) / 2;
    int top = (shot->height() - 10) / 2;
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    // The probes sit on both sides of each edge: left + 9 is the last column of the left colour,
    // left + 10 the first of the right one, and left - 1 and left + 20 are already desktop. A
    // shift by a single pixel in any direction makes one of them fail.
    const Probe probes[] = {
        {left, top, 0xFFC80A0A},         {left + 9, top + 9, 0xFFC80A0A},
        {left + 10, top, 0xFF0A0AC8},    {left + 19, top + 9, 0xFF0A0AC8},
        {left - 1, top, kDesktopColour}, {left + 20, top + 9, kDesktopColour},
        {left, top - 1, kDesktopColour}, {left + 19, top + 10, kDesktopColour},
        {0, 0, kDesktopColour},          {shot->width() - 1, shot->height() - 1, kDesktopColour},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(hex(shot->pixel(probe.x, probe.y)), hex(probe.colour))
            << "at " << probe.x << "," << probe.y;
}

// Two headless outputs of different sizes, side by side, as sway reports them.
class SwayTwoOutputsTest : public SwayBackendTest {
protected:
    void SetUp() override
    {
        SwayBackendTest::SetUp();
        // A skip or failed assertion in the base SetUp returns only from that function. Without
        // this check the code would go on to talk to a sway that is not there.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!FindOnPath("grim"))
            GTEST_SKIP() << "grim is not installed (Debian package grim)";
        ASSERT_EQ(RunSwayCommand(socketPath(), "create_output"), SwayAnswer::Success);
        ASSERT_EQ(RunSwayCommand(socketPath(),
                                 "output HEADLESS-1 resolution 320x240 position 0 0; "
                                 "output HEADLESS-2 resolution 200x240 position 320 0"),
                  SwayAnswer::Success);
        // The outputs are read only once both are listed, and after their sizes and positions were
        // set, so outputs_ holds the final layout.
        ASSERT_TRUE(waitFor([&] { return SwayOutputs(socketPath()).size() == 2; }, kHangGuard));
        outputs_ = SwayOutputs(socketPath());
    }

    // An empty monitor means all outputs. shownPaths needs one entry per output, in the order of
    // outputs_, and names what each shows once this call is done: the new path for the chosen
    // output, the earlier one for the others.
    bool apply(const Bitmap& picture, const std::string& path, Placement placement,
               const std::string& monitor, const std::vector<std::string>& shownPaths)
    {
        std::vector<MonitorWallpaper> monitors;
        for (size_t i = 0; i < outputs_.size(); ++i)
            monitors.push_back({outputs_[i], shownPaths[i]});
        return SwayWallpaperBackend().apply(
            {picture, path, placement, kDesktopColour, monitor, monitors});
    }

    // Waits until the whole layout, 520 x 240, shows the colours at the points.
    bool shows(const std::vector<std::pair<QPoint, uint32_t>>& probes, std::string& seen)
    {
        // Every probe is read even after a mismatch, so seen lists the colours of all points in
        // the last screenshot for the failure message. It is empty when that screenshot could not
        // be taken.
        return waitFor(
            [&] {
                std::optional<QImage> shot = screenshot();
                seen.clear();
                if (!shot)
                    return false;
                bool all = true;
                for (const auto& [point, colour] : probes) {
                    seen += hex(shot->pixel(point)) + " ";
                    all = all && shot->pixel(point) == colour;
                }
                return all;
            },
            kHangGuard);
    }

    std::vector<Monitor> outputs_;
};

TEST_F(SwayTwoOutputsTest, SwayTellsItsOutputsInTheirOrder)
{
    ASSERT_EQ(outputs_.size(), 2u);
    EXPECT_EQ(outputs_[0], (Monitor{"HEADLESS-1", {0, 0, 320, 240}, false}));
    EXPECT_EQ(outputs_[1], (Monitor{"HEADLESS-2", {320, 0, 200, 240}, false}));
}

// The second output gets its own picture, filled; the first keeps the one it had, fitted
// before: a 40 x 10 picture fitted on 320 x 240 is 320 x 80 from y = 80.
TEST_F(SwayTwoOutputsTest, OneOutputGetsItsOwnPictureAndTheOtherKeepsItsOwn)
{
    const Bitmap first = twoColourPicture(40, 10, 0xFFC80A0A, 0xFF0A0AC8);
    ASSERT_TRUE(apply(first, "/pics/first.bmp", Placement::Fit, "",
                      {"/pics/first.bmp", "/pics/first.bmp"}));
    std::string seen;
    // On the second output, 200 wide, the scale is 5: the picture becomes 200 x 50 from y = 95, so
    // y = 100 lies inside the band on both outputs, while y = 70 lies above it.
    ASSERT_TRUE(shows({{{10, 100}, 0xFFC80A0A},
                       {{310, 100}, 0xFF0A0AC8},
                       {{10, 70}, kDesktopColour},
                       {{330, 100}, 0xFFC80A0A},
                       {{510, 100}, 0xFF0A0AC8}},
                      seen))
        << "fitted on both: " << seen;

    // Filling 200 x 240 scales the 30 x 30 picture by 8 to 240 x 240 and cuts 20 columns from each
    // side. The probes at y = 5 and y = 235 would show the desktop colour if it were merely
    // fitted.
    const Bitmap second = twoColourPicture(30, 30, 0xFF00C800, 0xFFC8C800);
    ASSERT_TRUE(apply(second, "/pics/second.bmp", Placement::Fill, "HEADLESS-2",
                      {"/pics/first.bmp", "/pics/second.bmp"}));
    EXPECT_TRUE(shows({{{10, 100}, 0xFFC80A0A},
                       {{310, 100}, 0xFF0A0AC8},
                       {{10, 70}, kDesktopColour},
                       {{330, 5}, 0xFF00C800},
                       {{510, 235}, 0xFFC8C800}},
                      seen))
        << "the second filled, the first kept: " << seen;
}

// One picture spanned over 520 x 240: each output shows its part, so the colours' border, in
// the middle of the picture, lies at x = 260 on the first output.
TEST_F(SwayTwoOutputsTest, ASpannedPictureIsCutIntoOneCopyPerOutput)
{
    // 52 x 24 has the layout's exact proportions, scaled by 10, so nothing is cut or left bare.
    // The probes at 255 and 265 keep clear of the border, where scaling may blend the colours. The
    // second output starts at 320, so it shows the right colour alone.
    const Bitmap picture = twoColourPicture(52, 24, 0xFFC80A0A, 0xFF0A0AC8);
    ASSERT_TRUE(apply(picture, "/pics/span.bmp", Placement::Span, "",
                      {"/pics/span.bmp", "/pics/span.bmp"}));
    std::string seen;
    EXPECT_TRUE(shows({{{0, 0}, 0xFFC80A0A},
                       {{255, 120}, 0xFFC80A0A},
                       {{265, 120}, 0xFF0A0AC8},
                       {{319, 239}, 0xFF0A0AC8},
                       {{320, 0}, 0xFF0A0AC8},
                       {{519, 239}, 0xFF0A0AC8}},
                      seen))
        << seen;
    EXPECT_TRUE(fs::exists(runtime() / "muralo" / "wallpaper-HEADLESS-1.png"));
    EXPECT_TRUE(fs::exists(runtime() / "muralo" / "wallpaper-HEADLESS-2.png"));
}

// What the copy avoids is real: handed the user's name, sway runs the command in it.
TEST_F(SwayBackendTest, SwayRunsCommandsInABackgroundPath)
{
    std::string command = "output * bg \"" + hostileName() + "\" center";
    EXPECT_EQ(RunSwayCommand(socketPath(), command), SwayAnswer::Success);
    EXPECT_TRUE(fs::exists(work() / "x"));
}

TEST_F(SwayBackendTest, TellsARefusedCommandFromNoAnswer)
{
    // Refused means that sway answered and rejected the command. One bad command among several
    // makes the whole answer Refused, even when the one before it is valid. A socket that does not
    // exist gives NoAnswer.
    EXPECT_EQ(RunSwayCommand(socketPath(), "no-such-command"), SwayAnswer::Refused);
    EXPECT_EQ(RunSwayCommand(socketPath(), "output * bg /x.png center; no-such-command"),
              SwayAnswer::Refused);
    EXPECT_EQ(RunSwayCommand((work() / "no-socket").string(), "output * dpms on"),
              SwayAnswer::NoAnswer);
}

TEST_F(SwayBackendTest, FailsWithoutASocket)
{
    // Covers both ways of having no sway: the variable missing, and the variable naming a socket
    // that does not exist. apply must report failure in each.
    ScopedEnvironment noSway;
    noSway.unset("SWAYSOCK");
    EXPECT_FALSE(
        apply(twoColourPicture(2, 2, 0xFF000000, 0xFF000000), "/a.bmp", Placement::Centre));
    noSway.set("SWAYSOCK", (work() / "no-socket").string());
    EXPECT_FALSE(
        apply(twoColourPicture(2, 2, 0xFF000000, 0xFF000000), "/a.bmp", Placement::Centre));
}

// The copy alone, without a compositor: where it goes and that it holds every pixel.
class WallpaperCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.made());
        // Points the fallback into the test's directory, so that no test can write into a real
        // Windows directory. The folder is not created here; a test that wants the fallback makes
        // it.
        environment_.set("MURALO_WINDIR", (directory_ / "windows").string());
    }

    TemporaryDirectory directory_;
    ScopedEnvironment environment_;
};

TEST_F(WallpaperCopyTest, GoesToAPrivateFolderOfTheRuntimeDirectory)
{
    fs::create_directories(directory_ / "run");
    environment_.set("XDG_RUNTIME_DIR", (directory_ / "run").string());
    // The bytes of each colour all differ, so swapped channels would show, and the odd width would
    // reveal an error in the row length.
    Bitmap picture = twoColourPicture(7, 3, 0xFF123456, 0xFFFEDCBA);

    EXPECT_EQ(WriteWallpaperCopy(picture),
              (directory_ / "run" / "muralo" / "wallpaper.png").string());

    struct stat folder;
    ASSERT_EQ(stat((directory_ / "run" / "muralo").c_str(), &folder), 0);
    // The mask leaves only the permission bits: the folder must be open to its owner and to nobody
    // else.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    QImage copy(QString::fromStdString((directory_ / "run" / "muralo" / "wallpaper.png").string()));
    ASSERT_EQ(copy.size(), QSize(7, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(copy.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
}

TEST_F(WallpaperCopyTest, ReplacesThePreviousCopyAndLeavesNothingBeside)
{
    fs::create_directories(directory_ / "run");
    environment_.set("XDG_RUNTIME_DIR", (directory_ / "run").string());
    ASSERT_TRUE(WriteWallpaperCopy(twoColourPicture(4, 4, 0xFF000000, 0xFF000000)));
    // The second picture differs in size and colour, so reading back 2 x 1 proves the replacement.
    // Exactly one entry may remain in the folder; a leftover temporary file would make it two.
    ASSERT_TRUE(WriteWallpaperCopy(twoColourPicture(2, 1, 0xFFFFFFFF, 0xFF00FF00)));

    QImage copy(QString::fromStdString((directory_ / "run" / "muralo" / "wallpaper.png").string()));
    EXPECT_EQ(copy.size(), QSize(2, 1));
    EXPECT_EQ(copy.pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_ / "run" / "muralo"),
                            fs::directory_iterator()),
              1);
}

struct PlaceCase {
    const char* name;
    bool runtimeDirectory;  // $XDG_RUNTIME_DIR names a directory that exists
    bool windowsDirectory;  // the Windows directory exists
    const char* expected;   // relative to the test's directory; nullptr: no copy
};

const PlaceCase kPlaceCases[] = {
    {"RuntimeDirectoryFirst", true, true, "run/muralo/wallpaper.png"},
    {"ElseTheWindowsDirectory", false, true, "windows/wallpaper.png"},
    {"NeitherGivesNoCopy", false, false, nullptr},
};

TEST_F(WallpaperCopyTest, FallsBackToTheWindowsDirectory)
{
    // The variable is set for every row, and only the existence of the directory varies. A
    // variable naming a missing directory must therefore count as having none.
    environment_.set("XDG_RUNTIME_DIR", (directory_ / "run").string());
    for (const PlaceCase& row : kPlaceCases) {
        // The previous row may have left its directories and copy behind, so both are removed
        // before the row's own are made.
        fs::remove_all(directory_ / "run");
        fs::remove_all(directory_ / "windows");
        if (row.windowsDirectory)
            fs::create_directories(directory_ / "windows");
        if (row.runtimeDirectory)
            fs::create_directories(directory_ / "run");
        // Stays empty for a nullptr row, which then matches only a WriteWallpaperCopy that
        // returned no path.
        std::optional<std::string> expected;
        if (row.expected)
            expected = (directory_ / row.expected).string();
        EXPECT_EQ(WriteWallpaperCopy(twoColourPicture(2, 2, 0xFF000000, 0xFF000000)), expected)
            << row.name;
    }
}

}  // namespace
