#pragma once
// Where a picture goes in an area (a monitor, an image control, a window's client area) for each
// way Windows places a wallpaper. One function for every backend and every control, so that the
// desktop, the thumbnails and the slide show agree to the pixel. No window system here.

#include <cstdint>

// WIN.INI [Desktop] WallpaperStyle, with TileWallpaper=1 for Tile.
enum class Placement {
    Centre,   // natural size, centred; what does not fit is cut on every side
    Tile,     // natural size, repeated from the area's top-left corner
    Stretch,  // scaled to the area, its shape not kept
    Fit,      // scaled to lie whole inside the area, shape kept, centred on the background
    Fill,     // scaled to cover the area, shape kept, centred; what overhangs is cut
    Span,     // Fill over the bounding box of all monitors, each showing its part
};

struct PixelRect {
    int64_t left = 0;
    int64_t top = 0;
    int64_t width = 0;
    int64_t height = 0;

    bool operator==(const PixelRect&) const = default;
};

// The rectangle the whole picture (pictureWidth x pictureHeight pixels) covers in the area's
// coordinates, its top-left corner at (0, 0). For Tile, the first tile. For Span the area is
// the bounding box of the monitors (see SpanOnMonitor). Nothing (a zero rectangle) for an empty
// picture or area.
PixelRect PlacePicture(int64_t pictureWidth, int64_t pictureHeight, int64_t areaWidth,
                       int64_t areaHeight, Placement placement);

// The spanned picture's rectangle in one monitor's own coordinates: the picture filled over the
// bounding box, moved by the monitor's offset within it.
PixelRect SpanOnMonitor(int64_t pictureWidth, int64_t pictureHeight, const PixelRect& boundingBox,
                        const PixelRect& monitor);
