#pragma once
// The desktop as it should look, the picture centred on the desktop colour or tiled from the
// top-left corner, at the size of the primary monitor, as a PNG of ours: for desktops that draw
// black instead of their colour around a centred picture and stretch small tiles.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/image/bitmap.h"

struct MonitorSize {
    int width = 0;
    int height = 0;
};

// The primary monitor in device pixels: Qt's primary screen where the program has one, else
// RandR's primary output (or its first lit one, or the whole screen) on $DISPLAY.
std::optional<MonitorSize> PrimaryMonitorSize();

// Writes the picture centred on the colour (0xFFRRGGBB), or tiled, at the size to
// $XDG_DATA_HOME/muralo/desktop-wallpaper.png (~/.local/share when unset), replacing the
// previous one whole or not at all; a centred picture larger than the monitor is cut on every
// side. It must outlive the session, since the desktop shows it again at the next login.
// Its path, or nothing when it could not be written.
std::optional<std::string> WriteDesktopPicture(const Bitmap& picture, MonitorSize size,
                                               Placement placement, uint32_t colour);
