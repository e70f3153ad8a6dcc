// Whether a display is there for the windows, read from the variables that name it.

#include "platform/display.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace {

// A runtime directory with a listening socket named wayland-7, as a compositor keeps one.
class DisplayTest : public platformtest::PlatformFixture {
protected:
    // Binds and listens on a real socket, because a name alone is not enough for the Wayland rows.
    // Only wayland-7 is made as a socket; wayland-9 in the table has no entry at all.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        makeDir("runtime");
        runtime = path("runtime");
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = runtime + "/wayland-7";
        // Leaves room for a zero byte after the path, which copy does not write.
        ASSERT_LT(name.size(), sizeof address.sun_path);
        name.copy(address.sun_path, name.size());
        ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Without listen, a connection to the socket would be refused.
        ASSERT_EQ(listen(socket_, 1), 0);
        // wayland-0 is the name Wayland clients fall back on when none is set. A plain file there
        // makes that default exist without being a socket.
        writeFile("runtime/wayland-0", "not a socket");
    }

    void TearDown() override
    {
        if (socket_ >= 0)
            close(socket_);
        PlatformFixture::TearDown();
    }

    std::string runtime;

private:
    int socket_ = -1;
};

struct ReachCase {
    const char* name;
    // The first four members of DisplayEnvironment, in its order; an empty string stands for a
    // variable that is not set.
    std::string qtPlatform, display, waylandDisplay, waylandSocket;
    // False passes an empty runtime directory, so a bare socket name cannot be located.
    bool withRuntime;
    bool session;    // SessionHasDisplay
    bool reachable;  // WindowSystemReachable
};

// The two answers can differ either way. With xcb named and only wayland-7 present, the session
// has a display but the chosen plugin cannot reach it; offscreen is reachable with no display at
// all. Nothing here starts an X server, so a display value such as ":0" counts by being named.
const ReachCase kReachCases[] = {
    {"Nothing", "", "", "", "", true, false, false},
    {"AnXServer", "", ":0", "", "", true, true, true},
    {"X11Named", "xcb", ":1", "", "", true, true, true},
    {"X11NamedWithoutAServer", "xcb", "", "wayland-7", "", true, true, false},
    {"WaylandSocket", "wayland", "", "wayland-7", "", true, true, true},
    {"TheDefaultWaylandNameIsNoSocketHere", "wayland", "", "", "", true, false, false},
    {"AWaylandNameWithoutItsSocket", "wayland", "", "wayland-9", "", true, false, false},
    {"WaylandWithoutARuntimeDirectory", "wayland", "", "wayland-7", "", false, false, false},
    {"AnOpenWaylandSocketHandedOver", "wayland-egl", "", "", "5", false, true, true},
    {"TheFirstOfAListThatAnswers", "wayland;xcb", ":0", "wayland-9", "", true, true, true},
    {"PluginsWithTheirArguments", "xcb:nograb;wayland", "", "wayland-7", "", true, true, true},
    {"QtsChoiceWithoutAServer", "", "", "wayland-7", "", true, true, false},
    {"OffscreenNeedsNoDisplay", "offscreen", "", "", "", true, false, true},
    {"AnotherPluginOfItsOwn", "vnc:size=800x600", "", "", "", true, false, true},
};

TEST_F(DisplayTest, ADisplayIsThereWhereTheVariablesNameOne)
{
    for (const ReachCase& row : kReachCases) {
        // Values are passed in directly, so the process's own environment plays no part.
        const DisplayEnvironment environment{row.qtPlatform, row.display, row.waylandDisplay,
                                             row.waylandSocket, row.withRuntime ? runtime : ""};
        EXPECT_EQ(SessionHasDisplay(environment), row.session) << row.name;
        EXPECT_EQ(WindowSystemReachable(environment), row.reachable) << row.name;
    }
}

TEST_F(DisplayTest, AWaylandSocketByItsFullPath)
{
    // The runtime directory is empty here, so an absolute name must be used as it stands; the
    // second path exists but is a plain file and must fail.
    const DisplayEnvironment environment{"wayland", "", runtime + "/wayland-7", "", ""};
    EXPECT_TRUE(WindowSystemReachable(environment));
    const DisplayEnvironment notASocket{"wayland", "", runtime + "/wayland-0", "", ""};
    EXPECT_FALSE(WindowSystemReachable(notASocket));
}

}  // namespace
