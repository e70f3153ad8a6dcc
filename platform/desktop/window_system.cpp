// The window-system plugin: X11 wherever an X server is there, Wayland in a session without one.

#include "platform/desktop/window_system.h"
#include "platform/environment.h"

#include <QGuiApplication>
#include <QString>

#include <cstdlib>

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
        {EnvironmentValue("QT_QPA_PLATFORM"), EnvironmentValue("DISPLAY"),
         EnvironmentValue("WAYLAND_DISPLAY"), EnvironmentValue("XDG_SESSION_TYPE")});
    if (!plugin.empty())
        setenv("QT_QPA_PLATFORM", plugin.c_str(), 1);
}

// Qt's Wayland windows report a position of 0, 0 whatever the compositor did with them.
bool WindowSystemPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
