#pragma once
// The monitors of the running desktop, found one way for the whole platform: each one's name
// and rectangle in device pixels, in the desktop's coordinates.

#include <span>
#include <string>
#include <vector>

#include "platform/image/placement.h"

struct Monitor {
    std::string name;  // "HDMI-1", as the window system or compositor calls it
    PixelRect rect;    // device pixels
    bool primary = false;

    bool operator==(const Monitor&) const = default;
};

// The monitors, left to right and, at one left edge, top to bottom; mirrored ones count once.
// From sway's outputs under sway (Xwayland's screens are not its outputs), from Qt's screens on
// another Wayland compositor, else from the X server on $DISPLAY: RandR's monitors, or
// Xinerama's heads where RandR names one monitor but Xinerama several. Empty when nothing tells.
std::vector<Monitor> DesktopMonitors();

// The smallest rectangle that holds them all; a zero one for none.
PixelRect BoundingBox(std::span<const Monitor> monitors);

// The one marked primary, else the first; null for none.
const Monitor* PrimaryMonitor(std::span<const Monitor> monitors);

// Sorts as DesktopMonitors gives them and drops later ones that cover the same rectangle.
void OrderMonitors(std::vector<Monitor>& monitors);

// Each source of monitors, for DesktopMonitors and the tests.
std::vector<Monitor> X11Monitors();                               // $DISPLAY
std::vector<Monitor> SwayOutputs(const std::string& socketPath);  // sway's IPC
