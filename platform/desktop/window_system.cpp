// The window-system plugin: X11 wherever an X server is there, Wayland in a session without one.

#include "platform/desktop/window_system.h"

#include <QGuiApplication>
#include <QString>

#include <cstdlib>

namespace {

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

// Qt 6 would prefer Wayland whenever $XDG_SESSION_TYPE says so, XWayland or not, and would
// abort with no X server and no hint; both are decided here instead.
std::string ChooseWindowSystem(const WindowSystemEnvironment& environment)
{
    if (!environment.qtPlatform.empty())
        return "";
    if (!environment.display.empty())
        return "xcb";
    if (!environment.waylandDisplay.empty() || environment.sessionType == "wayland")
        return "wayland";
    return "";
}

// Sets the choice for Qt, which reads it when the application object is made.
void SelectWindowSystem()
{
    std::string plugin = ChooseWindowSystem(
        {environmentValue("QT_QPA_PLATFORM"), environmentValue("DISPLAY"),
         environmentValue("WAYLAND_DISPLAY"), environmentValue("XDG_SESSION_TYPE")});
    if (!plugin.empty())
        setenv("QT_QPA_PLATFORM", plugin.c_str(), 1);
}

// Qt's Wayland windows report a position of 0, 0 whatever the compositor did with them.
bool WindowSystemPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
