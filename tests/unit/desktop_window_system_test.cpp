// The window-system plugin chosen from the session's variables.

#include "platform/desktop/window_system.h"

#include <gtest/gtest.h>

namespace {

struct WindowSystemCase {
    const char* name;
    // Filled by position: the rows put the user's own choice first, then the X display, the
    // Wayland socket and the session type.
    WindowSystemEnvironment environment;
    const char* expected;  // "": Qt's own choice
};

// A choice already made wins, then an X display, even with a Wayland socket beside it. Wayland is
// expected only without a display, from either its socket or its session type.
const WindowSystemCase kWindowSystemCases[] = {
    {"BareXServer", {"", ":0", "", ""}, "xcb"},
    {"XwaylandKeepsToX11", {"", ":0", "wayland-0", "wayland"}, "xcb"},
    {"X11SessionType", {"", ":1", "", "x11"}, "xcb"},
    {"WaylandWithoutX", {"", "", "wayland-1", ""}, "wayland"},
    {"WaylandSessionWithDefaultSocket", {"", "", "", "wayland"}, "wayland"},
    {"TheUsersChoiceStays", {"offscreen", ":0", "wayland-0", "wayland"}, ""},
    {"TheUsersWaylandChoiceStays", {"wayland", ":0", "", ""}, ""},
    {"NothingAtAllLeavesQt", {"", "", "", "tty"}, ""},
};

TEST(ChooseWindowSystemTest, X11WhereThereIsAServerElseWayland)
{
    for (const WindowSystemCase& row : kWindowSystemCases)
        EXPECT_EQ(ChooseWindowSystem(row.environment), row.expected) << row.name;
}

}  // namespace
