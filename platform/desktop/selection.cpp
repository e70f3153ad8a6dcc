// Which wallpaper backend serves the running desktop, from the environment alone.

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/desktop/backend.h"
#include "platform/environment.h"
#include "platform/utf8.h"

namespace {

struct NamedKind {
    std::string_view name;
    BackendKind kind;
};

// The values $MURALO_DESKTOP takes.
constexpr NamedKind kBackendNames[] = {
    {"x11", BackendKind::X11},         {"gnome", BackendKind::Gnome},
    {"mate", BackendKind::Mate},       {"cinnamon", BackendKind::Cinnamon},
    {"kde", BackendKind::Kde},         {"xfce", BackendKind::Xfce},
    {"sway", BackendKind::Sway},       {"budgie", BackendKind::Budgie},
    {"lxqt", BackendKind::Lxqt},       {"wayfire", BackendKind::Wlroots},
    {"wlroots", BackendKind::Wlroots},
};

// Names looked for in $XDG_CURRENT_DESKTOP. Desktops that also list GNOME as a fallback
// (X-Cinnamon:GNOME and the like) draw their own background, so GNOME comes last. wlroots
// compositors without a background of their own (wayfire as Debian has it, river, labwc,
// Hyprland) get a swaybg of ours.
constexpr NamedKind kSessionNames[] = {
    {"cinnamon", BackendKind::Cinnamon}, {"mate", BackendKind::Mate},
    {"xfce", BackendKind::Xfce},         {"kde", BackendKind::Kde},
    {"lxqt", BackendKind::Lxqt},         {"budgie", BackendKind::Budgie},
    {"wayfire", BackendKind::Wlroots},   {"river", BackendKind::Wlroots},
    {"labwc", BackendKind::Wlroots},     {"hyprland", BackendKind::Wlroots},
    {"wlroots", BackendKind::Wlroots},   {"gnome", BackendKind::Gnome},
};

BackendKind backendNamed(std::string_view name)
{
    auto found = std::ranges::find_if(kBackendNames, [&](const NamedKind& entry) {
        return EqualsAsciiCaseBlind(entry.name, name);
    });
    return found == std::end(kBackendNames) ? BackendKind::None : found->kind;
}

BackendKind backendOfSession(std::string_view currentDesktop)
{
    auto found = std::ranges::find_if(kSessionNames, [&](const NamedKind& entry) {
        return ContainsAsciiCaseBlind(currentDesktop, entry.name);
    });
    return found == std::end(kSessionNames) ? BackendKind::None : found->kind;
}

}  // namespace

// Reads the variables the choice depends on.
DesktopEnvironment ReadDesktopEnvironment()
{
    return {EnvironmentValue("MURALO_DESKTOP"), EnvironmentValue("XDG_CURRENT_DESKTOP"),
            EnvironmentValue("SWAYSOCK"), EnvironmentValue("DISPLAY"),
            EnvironmentValue("WAYLAND_DISPLAY")};
}

// An explicit $MURALO_DESKTOP wins, even an unknown one (which gives no backend rather than a
// guess); then the session's desktop, sway, the bare X server, and last a Wayland compositor
// we know nothing of, which gets the swaybg that wlroots compositors run.
BackendKind ChooseBackend(const DesktopEnvironment& environment)
{
    if (!environment.muraloDesktop.empty())
        return backendNamed(environment.muraloDesktop);
    if (BackendKind session = backendOfSession(environment.xdgCurrentDesktop);
        session != BackendKind::None)
        return session;
    if (!environment.swaySock.empty())
        return BackendKind::Sway;
    if (!environment.display.empty())
        return BackendKind::X11;
    if (!environment.waylandDisplay.empty())
        return BackendKind::Wlroots;
    return BackendKind::None;
}
