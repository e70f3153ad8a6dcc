/*
 * Checks how a session's environment variables lead to the choice of a desktop backend, in two
 * halves. A table of ready-made DesktopEnvironment values goes through ChooseBackend, one test for
 * each row, without touching the process's own variables. The other half sets or clears the real
 * variables and checks which field ReadDesktopEnvironment puts each one in; its fixture saves them
 * first and restores them afterwards. The last test joins the halves by handing what was read to
 * ChooseBackend.
 */
#include "platform/desktop/backend.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Turns a kind into text so that a failed comparison prints words instead of numbers. A kind that
// the tests compare needs its own case: two kinds without one would both give "?" and count as
// equal.
const char* kindName(BackendKind kind)
{
    switch (kind) {
    case BackendKind::None:
        return "none";
    case BackendKind::X11:
        return "x11";
    case BackendKind::Gnome:
        return "gnome";
    case BackendKind::Mate:
        return "mate";
    case BackendKind::Cinnamon:
        return "cinnamon";
    case BackendKind::Kde:
        return "kde";
    case BackendKind::Xfce:
        return "xfce";
    case BackendKind::Sway:
        return "sway";
    case BackendKind::Budgie:
        return "budgie";
    case BackendKind::Lxqt:
        return "lxqt";
    case BackendKind::Wlroots:
        return "wlroots";
    }
    return "?";
}

struct SelectionCase {
    const char* name;
    // The rows fill it by position: muraloDesktop, xdgCurrentDesktop, swaySock, display,
    // waylandDisplay. All are strings, so two values in the wrong order would still compile.
    DesktopEnvironment environment;
    BackendKind expected;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the row as
// raw bytes. It stands in the same namespace as SelectionCase so that the lookup finds it.
std::ostream& operator<<(std::ostream& out, const SelectionCase& row)
{
    return out << row.name;
}

// Together the rows fix an order: the explicit name, a known session desktop, sway's socket, the X
// display, and last the Wayland socket. So DISPLAY ":0" with "wayland-0" gives X11, but the same
// ":0" under "wayfire" gives Wlroots. Within the session's list the more specific desktop wins
// wherever it stands: "GNOME:MATE" gives Mate, not Gnome.
const SelectionCase kSelectionCases[] = {
    // $MURALO_DESKTOP overrides the session, case-blind; an unknown value chooses nothing.
    {"ExplicitX11UnderGnome", {"x11", "GNOME", "", ":0", ""}, BackendKind::X11},
    {"ExplicitGnomeWithoutDisplay", {"gnome", "", "", "", ""}, BackendKind::Gnome},
    {"ExplicitMate", {"mate", "", "", ":0", ""}, BackendKind::Mate},
    {"ExplicitCinnamon", {"cinnamon", "", "", ":0", ""}, BackendKind::Cinnamon},
    // The tests' recording backend is no desktop a user can name.
    {"ExplicitRecordingIsUnknown",
     {"recording", "GNOME", "/run/sway.sock", ":0", ""},
     BackendKind::None},
    {"ExplicitUpperCase", {"GNOME", "", "", ":0", ""}, BackendKind::Gnome},
    {"ExplicitKde", {"kde", "", "", ":0", ""}, BackendKind::Kde},
    {"ExplicitXfce", {"xfce", "", "", ":0", ""}, BackendKind::Xfce},
    {"ExplicitSway", {"sway", "", "", "", ""}, BackendKind::Sway},
    {"ExplicitUnknownDoesNotFallBack", {"enlightenment", "GNOME", "", ":0", ""}, BackendKind::None},
    {"ExplicitPartialNameIsUnknown", {"gno", "", "", ":0", ""}, BackendKind::None},
    // The session's desktop, matched case-blind anywhere in the list.
    {"SessionGnome", {"", "GNOME", "", ":0", ""}, BackendKind::Gnome},
    {"SessionUbuntuGnome", {"", "ubuntu:GNOME", "", ":0", ""}, BackendKind::Gnome},
    {"SessionGnomeFlashback", {"", "GNOME-Flashback:GNOME", "", ":0", ""}, BackendKind::Gnome},
    {"SessionBudgie", {"", "Budgie:GNOME", "", ":0", ""}, BackendKind::Budgie},
    {"SessionBudgieLowerCase", {"", "budgie-desktop", "", ":0", ""}, BackendKind::Budgie},
    {"ExplicitBudgie", {"budgie", "", "", ":0", ""}, BackendKind::Budgie},
    {"SessionLxqt", {"", "LXQt", "", ":0", ""}, BackendKind::Lxqt},
    {"ExplicitLxqt", {"lxqt", "GNOME", "", ":0", ""}, BackendKind::Lxqt},
    {"SessionWayfire", {"", "Wayfire", "", "", "wayland-1"}, BackendKind::Wlroots},
    {"SessionWayfireWithXwayland", {"", "wayfire", "", ":0", "wayland-1"}, BackendKind::Wlroots},
    {"SessionRiver", {"", "river", "", "", "wayland-1"}, BackendKind::Wlroots},
    {"SessionLabwc", {"", "labwc:wlroots", "", "", "wayland-0"}, BackendKind::Wlroots},
    {"ExplicitWayfire", {"wayfire", "", "", "", ""}, BackendKind::Wlroots},
    {"ExplicitWlroots", {"wlroots", "", "", ":0", ""}, BackendKind::Wlroots},
    {"UnknownWaylandCompositorGetsSwaybg", {"", "", "", "", "wayland-0"}, BackendKind::Wlroots},
    {"XwaylandBeatsAnUnknownCompositor", {"", "", "", ":0", "wayland-0"}, BackendKind::X11},
    {"SwayBeatsItsWaylandSocket", {"", "", "/run/sway.sock", "", "wayland-0"}, BackendKind::Sway},
    {"SessionCinnamon", {"", "X-Cinnamon", "", ":0", ""}, BackendKind::Cinnamon},
    {"SessionCinnamonBeforeGnome", {"", "X-Cinnamon:GNOME", "", ":0", ""}, BackendKind::Cinnamon},
    {"SessionMate", {"", "MATE", "", ":0", ""}, BackendKind::Mate},
    {"SessionMateBeforeGnome", {"", "GNOME:MATE", "", ":0", ""}, BackendKind::Mate},
    {"SessionXfce", {"", "XFCE", "", ":0", ""}, BackendKind::Xfce},
    {"SessionKde", {"", "KDE", "", ":0", ""}, BackendKind::Kde},
    {"SessionBeatsSway", {"", "GNOME", "/run/sway.sock", ":0", ""}, BackendKind::Gnome},
    // Without a known session: sway by its socket, then the bare X server.
    {"UnknownSessionFallsToX11", {"", "i3", "", ":0", ""}, BackendKind::X11},
    {"SwaySocket", {"", "", "/run/user/1000/sway-ipc.sock", "", ""}, BackendKind::Sway},
    {"SwayBeatsXwayland", {"", "", "/run/user/1000/sway-ipc.sock", ":0", ""}, BackendKind::Sway},
    {"DisplayOnly", {"", "", "", ":1", ""}, BackendKind::X11},
    {"NothingAtAll", {"", "", "", "", ""}, BackendKind::None},
    {"UnknownSessionWithoutDisplay", {"", "i3", "", "", ""}, BackendKind::None},
};

// Empty, since the base already supplies GetParam(). Each row is a test of its own, so one that
// fails does not stop the others.
class ChooseBackendTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(ChooseBackendTest, PicksTheBackendOfTheEnvironment)
{
    const SelectionCase& row = GetParam();
    // Compares the characters; EXPECT_EQ on two const char* would compare addresses.
    EXPECT_STREQ(kindName(ChooseBackend(row.environment)), kindName(row.expected)) << row.name;
}

// The row's name becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Environments, ChooseBackendTest, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever ReadDesktopEnvironment reads belongs here. A variable left out would be neither cleared
// nor restored, and the results would depend on the session the tests run in.
constexpr std::array<const char*, 5> kVariables = {"MURALO_DESKTOP", "XDG_CURRENT_DESKTOP",
                                                   "SWAYSOCK", "DISPLAY", "WAYLAND_DISPLAY"};

// Sets the variables the choice reads and puts the old values back afterwards.
class DesktopEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < kVariables.size(); ++i) {
            const char* value = std::getenv(kVariables[i]);
            // Copied into a string because getenv's pointer may stop being valid once the variable
            // is changed. An unset variable is kept apart from an empty one.
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    // Runs after a failed test as well, so changed variables do not leak into the next one.
    void TearDown() override
    {
        for (size_t i = 0; i < kVariables.size(); ++i) {
            // A variable that was unset before is removed again, not set to an empty string, which
            // other programs may treat differently.
            if (saved_[i])
                setenv(kVariables[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }

private:
    // Entry i belongs to kVariables[i], so both arrays must keep the same length.
    std::array<std::optional<std::string>, 5> saved_;
};

TEST_F(DesktopEnvironmentTest, ReadsEachVariableIntoItsOwnField)
{
    // Five different values, so that two fields read from each other's variables would show.
    setenv("MURALO_DESKTOP", "mate", 1);
    setenv("XDG_CURRENT_DESKTOP", "X-Cinnamon", 1);
    setenv("SWAYSOCK", "/run/sway.sock", 1);
    setenv("DISPLAY", ":7", 1);
    setenv("WAYLAND_DISPLAY", "wayland-3", 1);
    DesktopEnvironment environment = ReadDesktopEnvironment();
    EXPECT_EQ(environment.muraloDesktop, "mate");
    EXPECT_EQ(environment.xdgCurrentDesktop, "X-Cinnamon");
    EXPECT_EQ(environment.swaySock, "/run/sway.sock");
    EXPECT_EQ(environment.display, ":7");
    EXPECT_EQ(environment.waylandDisplay, "wayland-3");
}

TEST_F(DesktopEnvironmentTest, UnsetVariablesReadAsEmpty)
{
    // The session running the tests may have set some of these, such as DISPLAY, so each is
    // cleared first.
    for (const char* name : kVariables)
        unsetenv(name);
    DesktopEnvironment environment = ReadDesktopEnvironment();
    EXPECT_EQ(environment.muraloDesktop, "");
    EXPECT_EQ(environment.xdgCurrentDesktop, "");
    EXPECT_EQ(environment.swaySock, "");
    EXPECT_EQ(environment.display, "");
    EXPECT_EQ(environment.waylandDisplay, "");
    // The same outcome as the NothingAtAll row, but starting from the real environment: five empty
    // fields choose no backend.
    EXPECT_STREQ(kindName(ChooseBackend(environment)), kindName(BackendKind::None));
}

}  // namespace
