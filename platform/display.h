#pragma once
// Whether the program has a display to show its windows on, and its own word where it has none:
// Qt would abort with a message of its own.

#include <string>

// The variables that say where the display is; an empty text stands for an unset variable.
struct DisplayEnvironment {
    std::string qtPlatform;      // $QT_QPA_PLATFORM, as SelectWindowSystem leaves it
    std::string display;         // $DISPLAY
    std::string waylandDisplay;  // $WAYLAND_DISPLAY
    std::string waylandSocket;   // $WAYLAND_SOCKET
    std::string runtimeDir;      // $XDG_RUNTIME_DIR
};

// Whether an X server or a Wayland compositor is named: $DISPLAY, or $WAYLAND_SOCKET, or the
// socket $WAYLAND_DISPLAY names (wayland-0 when unset, in $XDG_RUNTIME_DIR unless absolute).
bool SessionHasDisplay(const DisplayEnvironment& environment);

// Whether one of the window-system plugins Qt is to try has what it needs: X11 ("xcb", Qt's
// choice when none is named) and Wayland a display of theirs, every other plugin (offscreen)
// none. An X server that is named but does not answer is caught as Qt starts (QuitWithoutDisplay).
bool WindowSystemReachable(const DisplayEnvironment& environment);

// The environment as the process has it.
DisplayEnvironment CurrentDisplayEnvironment();

// Says on standard error, in one line of the user's language, that no display can be reached.
void ReportNoDisplay(const char* program);

// While it lives, a fatal message of Qt (no window-system plugin could start: the display is
// there but does not answer) ends the program with ReportNoDisplay and exit status 1 instead of
// Qt's abort; Qt's other messages meanwhile are held and given on when the guard ends.
class QuitWithoutDisplay {
public:
    explicit QuitWithoutDisplay(const char* program);
    ~QuitWithoutDisplay();
    QuitWithoutDisplay(const QuitWithoutDisplay&) = delete;
    QuitWithoutDisplay& operator=(const QuitWithoutDisplay&) = delete;
};
