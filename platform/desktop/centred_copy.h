#pragma once
// The desktop as Windows draws it, as a PNG of ours, for desktops that would draw the picture
// otherwise (black instead of the desktop colour around it, stretched tiles) or that take one
// picture for all monitors where each monitor has its own: drawn by desktop_drawing.h.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/image/picture_source.h"

struct MonitorSize {
    int width = 0;
    int height = 0;
};

// The primary monitor's size in device pixels (DesktopMonitors' primary, else its first).
std::optional<MonitorSize> PrimaryMonitorSize();

// Writes the picture placed on one monitor of the size, on the colour (0xFFRRGGBB), to a file of
// a new name, $XDG_DATA_HOME/muralo/desktop-wallpaper-<time>-<count>.png (~/.local/share when
// unset), whole or not at all. It must outlive the session, since the desktop shows it again at
// the next login. Its path, or nothing when it could not be written.
std::optional<std::string> WriteDesktopPicture(const PictureSource& picture, MonitorSize size,
                                               Placement placement, uint32_t colour);

// The same for the whole desktop of the request: the bounding box of its monitors, each with
// its picture, to be shown spanned; a request that names no monitor is drawn at the primary
// monitor's size.
std::optional<std::string> WriteDrawnDesktop(const WallpaperRequest& request);

// Whether the desktop can show the request only as our drawing of all its monitors at once:
// where it keeps one picture for all, a monitor with a picture of its own, or a picture spanned
// over several monitors.
bool NeedsDrawnDesktop(const WallpaperRequest& request);

// Removes the drawings written before, all but the one at the path (which may be none of ours):
// once the desktop has taken a new picture it reads none of them again.
void RemoveOtherDesktopPictures(const std::string& shown);
void RemoveOtherDesktopPictures(std::span<const std::string> shown);

// For desktops that keep a picture for each monitor but cannot span one: each monitor of the
// request (in its order) with its part of the request's picture spanned over them all, drawn
// at its size, as drawings of ours. Their paths, or nothing when one could not be written.
std::optional<std::vector<std::string>> WriteSpannedParts(const WallpaperRequest& request);
