// The swaybg backend of wlroots compositors without a background of their own, against real
// compositors run headless: sway standing for any of them (its own background left alone, no
// IPC used), and wayfire where it can run here. The output is read back with grim.

#include "platform/desktop/backend.h"
#include "platform/desktop/sway_ipc.h"

#include "desktop_compositor.h"

#include <QImage>
#include <QString>

#include <signal.h>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace desktoptest;

// These tests start a headless compositor, let SwaybgWallpaperBackend launch swaybg against it,
// and compare single pixels of grim's screenshots with the expected colours. The fixture's
// startCompositor must come before apply, because swaybg inherits this process's environment and
// finds the display there. Drawing is asynchronous, so the pixels are polled for. The tests also
// count the swaybg processes that show files below their own directory, since a new picture must
// replace the old process and not add a second one.
constexpr uint32_t kDesktopColour = 0xFF0A141E;
// headlessSway writes this size into sway's config, and the probe points are computed from it, so
// the two cannot drift apart.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

Bitmap twoColourPicture(uint32_t left, uint32_t right)
{
    Bitmap picture{40, 20, {}};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.pixels.push_back(x < 20 ? left : right);
    return picture;
}

// The swaybg processes that show a file below the directory: ours, in this test.
std::vector<pid_t> swaybgsBelow(const fs::path& directory)
{
    // A process is recognised by its command line alone. The text still holds the NUL bytes
    // between arguments, which find passes over like any other character.
    std::vector<pid_t> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        std::string text = readFile(entry.path() / "cmdline");
        // Accepts both the bare name at the start and a full path such as /usr/bin/swaybg.
        if (text.rfind("swaybg", 0) != 0 && text.find("/swaybg") == std::string::npos)
            continue;
        // The added slash keeps a directory such as /tmp/a from matching files below /tmp/ab. A
        // swaybg belonging to the user's own desktop is left out, so TearDown does not kill it.
        if (text.find(directory.string() + "/") != std::string::npos)
            found.push_back(pid_t(std::stol(entry.path().filename().string())));
    }
    return found;
}

// Holds the directory, the environment and the compositor of one test. A test calls headlessSway
// or startCompositor itself, and skips with the returned text when that is not empty.
class SwaybgBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.made());
        for (const char* program : {"swaybg", "grim"}) {
            if (!FindOnPath(program))
                GTEST_SKIP() << program << " is not installed (Debian packages swaybg, grim)";
        }
    }

    void TearDown() override
    {
        // The backend started these processes, not the compositor object, so they are ended here,
        // while the directory that identifies them still exists.
        for (pid_t pid : swaybgsBelow(directory_.path()))
            kill(pid, SIGTERM);
        compositor_.stop();
    }

    // Starts the compositor and points the backend at it; the reason when it cannot run.
    std::string startCompositor(std::vector<std::string> arguments)
    {
        // An empty string means success. The environment is changed only then, so a compositor
        // that failed to start leaves this process's display settings as they were.
        std::string failure = compositor_.start(directory_.path(), std::move(arguments));
        if (failure.empty()) {
            // The backend starts swaybg itself, with this process's environment.
            compositor_.xdg()->setInThisProcess();
            environment_.set("WAYLAND_DISPLAY", compositor_.waylandDisplay());
            environment_.unset("SWAYSOCK");
        }
        return failure;
    }

    std::string headlessSway()
    {
        std::optional<std::string> sway = FindOnPath("sway");
        if (!sway)
            return "sway is not installed (Debian package sway)";
        // The stream is a temporary and closes at the end of the statement, so the config is
        // completely written before sway reads it.
        std::ofstream(directory_ / "sway.config")
            << "xwayland disable\noutput HEADLESS-1 resolution " << kWidth << "x" << kHeight
            << "\n";
        return startCompositor({*sway, "-c", (directory_ / "sway.config").string()});
    }

    static bool apply(const Bitmap& picture, Placement placement)
    {
        // The path is only a name here: the test makes no such file, and the pixels come from the
        // bitmap.
        return SwaybgWallpaperBackend().apply(
            {picture, "/pics/SEA.BMP", placement, kDesktopColour});
    }

    // Waits until the output shows the probes' colours.
    bool shows(const std::vector<std::pair<QPoint, uint32_t>>& probes)
    {
        // Colours must match exactly. A screenshot that fails counts as not yet shown and is tried
        // again until the timeout.
        return waitFor(
            [&] {
                std::optional<QImage> shot = compositor_.screenshot();
                if (!shot)
                    return false;
                for (const auto& [point, colour] : probes) {
                    if (shot->pixel(point) != colour)
                        return false;
                }
                return true;
            },
            kHangGuard);
    }

    TemporaryDirectory directory_;
    ScopedEnvironment environment_;
    HeadlessCompositor compositor_;
};

TEST_F(SwaybgBackendTest, ThePictureCentredOnTheColourThenTiledByOneSwaybg)
{
    if (std::string failure = headlessSway(); !failure.empty())
        GTEST_SKIP() << failure;
    ASSERT_TRUE(apply(twoColourPicture(0xFFC80A0A, 0xFF0A0AC8), Placement::Centre));
    // With 320 x 240 and a 40 x 20 picture this gives left = 140 and top = 110, so column 139 must
    // already show the desktop colour.
    int left = (kWidth - 40) / 2;
    int top = (kHeight - 20) / 2;
    EXPECT_TRUE(shows({{{left + 5, top + 5}, 0xFFC80A0A},
                       {{left + 35, top + 15}, 0xFF0A0AC8},
                       {{left - 1, top}, kDesktopColour},
                       {{0, 0}, kDesktopColour},
                       {{kWidth - 1, kHeight - 1}, kDesktopColour}}))
        << "the centred picture on the desktop colour never showed";

    ASSERT_TRUE(apply(twoColourPicture(0xFF00C800, 0xFFC8C800), Placement::Tile));
    // Tiles start at the output's corner. The point 45,25 lies at 5,5 of the tile one to the right
    // and one down, and 319,239 at 39,19 of the last one, which is the right colour.
    EXPECT_TRUE(shows({{{5, 5}, 0xFF00C800},
                       {{35, 5}, 0xFFC8C800},
                       {{45, 25}, 0xFF00C800},
                       {{kWidth - 1, kHeight - 1}, 0xFFC8C800}}))
        << "the tiled second picture never showed";
    // The old process may take a moment to end after the new one draws, so the count is polled.
    EXPECT_TRUE(waitFor([&] { return swaybgsBelow(directory_.path()).size() == 1; }, kHangGuard))
        << "the first swaybg was left running beside the second";
}

// A second output beside the first: one swaybg draws both, the first keeping the picture it had
// when the second gets its own.
TEST_F(SwaybgBackendTest, OneSwaybgDrawsEachOutputItsOwnPicture)
{
    if (std::string failure = headlessSway(); !failure.empty())
        GTEST_SKIP() << failure;
    std::string socket;
    // SWAYSOCK was not set for this sway, so its socket has a name of sway's own choosing and is
    // searched for. Only the test uses it, to add the second output.
    for (const auto& entry : fs::directory_iterator(compositor_.runtime())) {
        if (entry.path().filename().string().starts_with("sway-ipc."))
            socket = entry.path().string();
    }
    ASSERT_FALSE(socket.empty()) << "sway's socket";
    ASSERT_EQ(RunSwayCommand(socket, "create_output"), SwayAnswer::Success);
    ASSERT_EQ(RunSwayCommand(socket,
                             "output HEADLESS-1 position 0 0; "
                             "output HEADLESS-2 resolution 200x240 position 320 0"),
              SwayAnswer::Success);
    const Monitor first{"HEADLESS-1", {0, 0, kWidth, kHeight}, false};
    const Monitor second{"HEADLESS-2", {kWidth, 0, 200, kHeight}, false};
    const Bitmap kept = twoColourPicture(0xFFC80A0A, 0xFF0A0AC8);
    ASSERT_TRUE(
        SwaybgWallpaperBackend().apply({kept,
                                        "/pics/SEA.BMP",
                                        Placement::Stretch,
                                        kDesktopColour,
                                        "",
                                        {{first, "/pics/SEA.BMP"}, {second, "/pics/SEA.BMP"}}}));
    // The second apply carries only the new picture's pixels, so the picture the first output
    // keeps must be readable from a file. The QImage borrows the bitmap's memory, with 160 bytes
    // per row for 40 pixels of 4 bytes.
    fs::path keptFile = directory_ / "KEPT.PNG";
    QImage(reinterpret_cast<const uchar*>(kept.pixels.data()), 40, 20, 160, QImage::Format_RGB32)
        .save(QString::fromStdString(keptFile.string()), "PNG");
    const Bitmap own = twoColourPicture(0xFF00C800, 0xFFC8C800);
    ASSERT_TRUE(
        SwaybgWallpaperBackend().apply({own,
                                        "/pics/OWN.BMP",
                                        Placement::Stretch,
                                        kDesktopColour,
                                        "HEADLESS-2",
                                        {{first, keptFile.string()}, {second, "/pics/OWN.BMP"}}}));
    // Stretching puts the colour border in the middle of each output, at x = 160 and x = 420.
    // Probes near opposite corners of each output show both halves of its picture.
    EXPECT_TRUE(shows({{{5, 5}, 0xFFC80A0A},
                       {{kWidth - 5, kHeight - 5}, 0xFF0A0AC8},
                       {{kWidth + 5, 5}, 0xFF00C800},
                       {{kWidth + 195, kHeight - 5}, 0xFFC8C800}}))
        << "each output never showed its picture";
    EXPECT_TRUE(waitFor([&] { return swaybgsBelow(directory_.path()).size() == 1; },
                        std::chrono::seconds(5)))
        << "the first swaybg was left running beside the second";
}

TEST_F(SwaybgBackendTest, FailsWhereSwaybgCannotDraw)
{
    // The display name matches no socket, so apply must notice that swaybg could not draw, and
    // leave none running. With the variable unset, libwayland's default wayland-0 would be looked
    // for in this directory too, and not on the desktop of whoever runs the tests.
    fs::create_directories(directory_ / "run");
    environment_.set("XDG_RUNTIME_DIR", (directory_ / "run").string());
    environment_.set("WAYLAND_DISPLAY", "wayland-muralo-none");
    EXPECT_FALSE(apply(twoColourPicture(0xFFC80A0A, 0xFF0A0AC8), Placement::Centre));
    EXPECT_TRUE(swaybgsBelow(directory_.path()).empty());
    environment_.unset("WAYLAND_DISPLAY");
    EXPECT_FALSE(apply(twoColourPicture(0xFFC80A0A, 0xFF0A0AC8), Placement::Centre));
}

// wayfire as Debian 12 has it brings no background of its own (its shell, wf-shell, is not
// packaged), so swaybg draws there too.
TEST_F(SwaybgBackendTest, WayfireShowsThePicture)
{
    std::optional<std::string> wayfire = FindOnPath("wayfire");
    if (!wayfire)
        GTEST_SKIP() << "wayfire is not installed (Debian package wayfire)";
    std::ofstream(directory_ / "wayfire.ini") << "[core]\nplugins =\n";
    std::string failure = startCompositor({*wayfire, "-c", (directory_ / "wayfire.ini").string()});
    if (!failure.empty())
        GTEST_SKIP() << "wayfire cannot run headless here (0.7 wants a DRM device even with "
                        "wlroots' headless backend): "
                     << failure;
    ASSERT_TRUE(apply(twoColourPicture(0xFFC80A0A, 0xFF0A0AC8), Placement::Tile));
    // Both points lie in the first tile at the output's corner, so the check does not depend on
    // the output's size, which is not configured here.
    EXPECT_TRUE(shows({{{5, 5}, 0xFFC80A0A}, {{35, 5}, 0xFF0A0AC8}}));
}

}  // namespace
