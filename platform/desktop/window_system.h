#pragma once
// Which of Qt's window-system plugins the program runs on, chosen from the session before the
// application object exists, and what follows from the choice.

#include <string>

// The variables the choice depends on; an empty text stands for an unset variable.
struct WindowSystemEnvironment {
    std::string qtPlatform;      // $QT_QPA_PLATFORM
    std::string display;         // $DISPLAY
    std::string waylandDisplay;  // $WAYLAND_DISPLAY
    std::string sessionType;     // $XDG_SESSION_TYPE
};

// The plugin to ask Qt for, or an empty text to leave Qt's own choice: a plugin the user names
// is kept; with an X server (XWayland too) X11, where windows place themselves; without one,
// in a Wayland session, Wayland.
std::string ChooseWindowSystem(const WindowSystemEnvironment& environment);

// Reads the environment and sets $QT_QPA_PLATFORM to the choice when there is one. Called once
// at the start of main().
void SelectWindowSystem();

// False on a window system where a window cannot learn or choose its own position (Wayland):
// there the position saved in the settings must be kept as it was.
bool WindowSystemPlacesWindows();
