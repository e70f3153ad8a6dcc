// The X server's monitors read back from real servers: an Xvfb's own output, monitors split off
// by hand through RandR 1.5, and a nested Xephyr with two screens, whose RandR sees one monitor
// while Xinerama has two heads.

#include "platform/desktop/monitors.h"

#include "find_on_path.h"
#include "randr_monitors.h"
#include "saved_environment.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Starts real X servers, points DISPLAY at them and checks the list that X11Monitors returns;
// describe turns that list into text for failed assertions. Each test uses the fixture's own Xvfb,
// and SetUp skips the test when that program is not installed. Where monitors are expected, the
// server has to run and DISPLAY has to name it before X11Monitors is called.
std::string describe(const std::vector<Monitor>& monitors)
{
    std::string text;
    for (const Monitor& m : monitors)
        text += m.name + " " + std::to_string(m.rect.left) + "," + std::to_string(m.rect.top) +
            " " + std::to_string(m.rect.width) + "x" + std::to_string(m.rect.height) +
            (m.primary ? " primary" : "") + "; ";
    return text;
}

class X11MonitorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!XvfbServer::executable())
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        // With a sway socket named, DesktopMonitors could ask sway instead of the X server, and
        // the comparison in the first test would fail.
        unsetenv("SWAYSOCK");
    }

    testsupport::SavedEnvironment environment_;
    XvfbServer server_;
};

TEST_F(X11MonitorsTest, AServerWithOneOutputHasOneMonitor)
{
    ASSERT_TRUE(server_.start("333x222x24"));
    setenv("DISPLAY", server_.display().c_str(), 1);
    const std::vector<Monitor> monitors = X11Monitors();
    ASSERT_EQ(monitors.size(), 1u) << describe(monitors);
    EXPECT_EQ(monitors[0].rect, (PixelRect{0, 0, 333, 222}));
    EXPECT_FALSE(monitors[0].name.empty());
    EXPECT_EQ(DesktopMonitors(), monitors) << "X11 is asked where nothing else tells";
}

// Given out of order, with a mirror of the second: ordered by left edge, then top, once each.
TEST_F(X11MonitorsTest, MonitorsSplitOffByHandComeInTheirOrderOnce)
{
    ASSERT_TRUE(server_.start("900x600x24"));
    setenv("DISPLAY", server_.display().c_str(), 1);
    // Kept open until X11Monitors has read the layout, because monitors set this way go when their
    // client does.
    xcb_connection_t* connection = xcb_connect(server_.display().c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Two of them share left edge 0, so top 0 puts UPPER-LEFT before LOWER-LEFT at 300.
    // RIGHT-MIRROR covers the same rectangle as RIGHT and is left out.
    ASSERT_TRUE(SetRandrMonitors(connection, root,
                                 {{"RIGHT", 600, 0, 300, 300},
                                  {"LOWER-LEFT", 0, 300, 600, 300},
                                  {"UPPER-LEFT", 0, 0, 600, 300},
                                  {"RIGHT-MIRROR", 600, 0, 300, 300}}));
    const std::vector<Monitor> monitors = X11Monitors();
    xcb_disconnect(connection);
    ASSERT_EQ(monitors.size(), 3u) << describe(monitors);
    EXPECT_EQ(monitors[0].name, "UPPER-LEFT");
    EXPECT_EQ(monitors[0].rect, (PixelRect{0, 0, 600, 300}));
    EXPECT_EQ(monitors[1].name, "LOWER-LEFT");
    EXPECT_EQ(monitors[2].name, "RIGHT");
    EXPECT_EQ(monitors[2].rect, (PixelRect{600, 0, 300, 300}));
}

TEST_F(X11MonitorsTest, XineramaHeadsStandInForTheOneMonitorRandrSees)
{
    const std::optional<std::string> xephyr = FindOnPath("Xephyr");
    if (!xephyr)
        GTEST_SKIP() << "Xephyr is not installed (Debian package xserver-xephyr)";
    ASSERT_TRUE(server_.start("800x600x24"));
    // Xephyr is itself a client and opens its window on this display, so the outer server has to
    // be named before it starts.
    setenv("DISPLAY", server_.display().c_str(), 1);
    XvfbServer nested;
    ASSERT_TRUE(nested.startProgram(
        *xephyr,
        {"-screen", "320x240", "-screen", "200x180", "+xinerama", "-nolisten", "tcp", "-noreset"}))
        << "Xephyr did not start";
    setenv("DISPLAY", nested.display().c_str(), 1);
    const std::vector<Monitor> monitors = X11Monitors();
    // Stopped before the assertions, so it ends ahead of the outer server even if one of them
    // returns early.
    nested.stop();
    ASSERT_EQ(monitors.size(), 2u) << describe(monitors);
    EXPECT_EQ(monitors[0], (Monitor{"Xinerama-1", {0, 0, 320, 240}, true}));
    EXPECT_EQ(monitors[1], (Monitor{"Xinerama-2", {320, 0, 200, 180}, false}));
}

TEST_F(X11MonitorsTest, NoServerNoMonitors)
{
    ASSERT_TRUE(server_.start("320x240x24"));
    // Appends a digit, so a server on :42 makes this ask for :429, where the test started none.
    setenv("DISPLAY", (server_.display() + "9").c_str(), 1);
    EXPECT_EQ(X11Monitors(), std::vector<Monitor>{});
}

}  // namespace
