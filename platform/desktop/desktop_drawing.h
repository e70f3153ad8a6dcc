#pragma once
// The desktop as Windows draws it: each monitor's picture placed in its rectangle by the
// placement, scaled by the exact area average, on the desktop colour where it leaves room. For
// the backends whose desktop shows one picture for all monitors (the X root window, the drawn
// copy handed to GNOME and its relatives, a PNG per output). No window system here.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/image/bitmap.h"
#include "platform/image/picture_source.h"
#include "platform/image/placement.h"

// What one monitor shows, drawn once at its size.
struct MonitorLayer {
    PixelRect monitor;  // in the desktop's coordinates
    // The whole monitor; for a tiled picture the tile, cut to the desktop's size, repeated
    // from the desktop's top-left corner, so that a picture on several monitors runs on
    // across them as on one screen.
    Bitmap pixels;
    bool tiled = false;
    bool undecodable = false;  // the picture's file did not decode: the colour alone
};

// The picture on one monitor. Span places it over `desktop` (the bounding box of the
// monitors), of which the monitor shows its part; the other placements over the monitor. Only
// the part that shows is decoded.
MonitorLayer DrawMonitorLayer(const PictureSource& picture, Placement placement,
                              const PixelRect& monitor, const PixelRect& desktop, uint32_t colour);

// Every monitor of the list with its picture: the request's own where the path is the
// request's, the others read from their files one at a time (a picture shared by several
// monitors once). A monitor whose picture cannot be read shows the colour; nothing when that is
// the request's own picture. `desktop` is what a span covers: the bounding box of every
// monitor, also of those not in the list.
std::optional<std::vector<MonitorLayer>> DrawMonitorLayers(
    const WallpaperRequest& request, std::span<const MonitorWallpaper> monitors,
    const PixelRect& desktop);

// The bounding box of the monitors.
PixelRect BoundingBoxOf(std::span<const MonitorWallpaper> monitors);

// The monitors of the request, or, where it names none, one of the given rectangle showing
// the request's picture.
std::vector<MonitorWallpaper> MonitorsOrWhole(const WallpaperRequest& request,
                                              const PixelRect& whole);

// One row of the desktop (y in the desktop's coordinates), `row` as wide as the desktop: the
// colour where no monitor is.
void DrawDesktopRow(std::span<const MonitorLayer> layers, const PixelRect& desktop, uint32_t colour,
                    int64_t y, std::span<uint32_t> row);
