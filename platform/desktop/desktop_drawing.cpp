// Each monitor is drawn whole at its size once; rows of the desktop are then copied from the
// layers, so that a desktop drawn in strips (the X root) holds no more than the monitors.

#include "platform/desktop/desktop_drawing.h"

#include <algorithm>
#include <optional>

namespace {

std::optional<PixelRect> intersection(const PixelRect& a, const PixelRect& b)
{
    const int64_t left = std::max(a.left, b.left);
    const int64_t top = std::max(a.top, b.top);
    const int64_t right = std::min(a.left + a.width, b.left + b.width);
    const int64_t bottom = std::min(a.top + a.height, b.top + b.height);
    if (right <= left || bottom <= top)
        return std::nullopt;
    return PixelRect{left, top, right - left, bottom - top};
}

Bitmap filled(int64_t width, int64_t height, uint32_t colour)
{
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 4 > kMaxBitmapBytes)
        return {};
    return {int(width), int(height), std::vector<uint32_t>(size_t(width * height), colour)};
}

// The top-left part of the picture that the desktop's tiles show.
MonitorLayer tileLayer(const PictureSource& picture, const PixelRect& monitor,
                       const PixelRect& desktop, uint32_t colour)
{
    const int64_t width = std::min<int64_t>(picture.width(), desktop.width);
    const int64_t height = std::min<int64_t>(picture.height(), desktop.height);
    MonitorLayer layer{monitor, filled(width, height, 0), true};
    if (!layer.pixels.pixels.empty() &&
        !picture.draw(picture.width(), picture.height(), {0, 0, width, height},
                      layer.pixels.pixels.data(), size_t(width)))
        return {monitor, filled(monitor.width, monitor.height, colour), false, true};
    return layer;
}

// Where the picture lies in the monitor's own coordinates.
PixelRect placedOnMonitor(const PictureSource& picture, Placement placement,
                          const PixelRect& monitor, const PixelRect& desktop)
{
    if (placement == Placement::Span)
        return SpanOnMonitor(picture.width(), picture.height(), desktop, monitor);
    return PlacePicture(picture.width(), picture.height(), monitor.width, monitor.height,
                        placement);
}

}  // namespace

// The monitor's pixels: the colour, and over it the part of the placed picture it shows.
MonitorLayer DrawMonitorLayer(const PictureSource& picture, Placement placement,
                              const PixelRect& monitor, const PixelRect& desktop, uint32_t colour)
{
    if (picture.width() <= 0 || picture.height() <= 0 || monitor.width <= 0 || monitor.height <= 0)
        return {monitor, filled(monitor.width, monitor.height, colour), false};
    if (placement == Placement::Tile)
        return tileLayer(picture, monitor, desktop, colour);
    const PixelRect placed = placedOnMonitor(picture, placement, monitor, desktop);
    const std::optional<PixelRect> shown =
        intersection(placed, {0, 0, monitor.width, monitor.height});
    const PixelRect part = shown
        ? PixelRect{shown->left - placed.left, shown->top - placed.top, shown->width, shown->height}
        : PixelRect{};
    // A picture that covers the monitor is its layer as decoded: nothing to fill, nothing to
    // copy.
    if (shown && shown->width == monitor.width && shown->height == monitor.height) {
        std::optional<Bitmap> pixels = picture.part(placed.width, placed.height, part);
        if (!pixels)
            return {monitor, filled(monitor.width, monitor.height, colour), false, true};
        return {monitor, std::move(*pixels), false};
    }
    MonitorLayer layer{monitor, filled(monitor.width, monitor.height, colour), false};
    if (!shown || layer.pixels.pixels.empty())
        return layer;
    uint32_t* target =
        layer.pixels.pixels.data() + size_t(shown->top * monitor.width + shown->left);
    layer.undecodable =
        !picture.draw(placed.width, placed.height, part, target, size_t(monitor.width));
    return layer;
}

// Pictures other than the request's are read when their first monitor comes and dropped once
// no later monitor shows them.
std::optional<std::vector<MonitorLayer>> DrawMonitorLayers(
    const WallpaperRequest& request, std::span<const MonitorWallpaper> monitors,
    const PixelRect& desktop)
{
    std::vector<MonitorLayer> layers;
    std::string loadedPath;
    std::optional<PictureSource> loaded;
    const Bitmap none;
    for (const MonitorWallpaper& shown : monitors) {
        const bool own = shown.linuxPath == request.linuxPath;
        if (!own && !shown.linuxPath.empty() && shown.linuxPath != loadedPath) {
            loaded.reset();
            loaded = PictureSource::OfFile(shown.linuxPath, request.desktopColour);
            loadedPath = shown.linuxPath;
        }
        const PictureSource noPicture(none);
        const PictureSource& picture = own       ? request.picture
            : shown.linuxPath.empty() || !loaded ? noPicture
                                                 : *loaded;
        layers.push_back(DrawMonitorLayer(picture, request.placement, shown.monitor.rect, desktop,
                                          request.desktopColour));
        if (own && layers.back().undecodable)
            return std::nullopt;
    }
    return layers;
}

// The monitors' rectangles alone.
PixelRect BoundingBoxOf(std::span<const MonitorWallpaper> monitors)
{
    std::vector<Monitor> rectangles;
    for (const MonitorWallpaper& shown : monitors)
        rectangles.push_back(shown.monitor);
    return BoundingBox(rectangles);
}

// A desktop that tells of no monitor is one monitor as large as itself.
std::vector<MonitorWallpaper> MonitorsOrWhole(const WallpaperRequest& request,
                                              const PixelRect& whole)
{
    if (!request.monitors.empty())
        return request.monitors;
    return {{Monitor{"", whole, true}, request.linuxPath}};
}

// Later monitors are drawn over earlier ones where they overlap.
void DrawDesktopRow(std::span<const MonitorLayer> layers, const PixelRect& desktop, uint32_t colour,
                    int64_t y, std::span<uint32_t> row)
{
    std::ranges::fill(row, colour);
    for (const MonitorLayer& layer : layers) {
        const PixelRect& monitor = layer.monitor;
        const Bitmap& pixels = layer.pixels;
        if (y < monitor.top || y >= monitor.top + monitor.height || pixels.pixels.empty())
            continue;
        const int64_t from = std::max(monitor.left, desktop.left);
        const int64_t to = std::min(monitor.left + monitor.width, desktop.left + desktop.width);
        const int64_t layerY = layer.tiled ? (y - desktop.top) % pixels.height : y - monitor.top;
        const uint32_t* source = &pixels.pixels[size_t(layerY) * size_t(pixels.width)];
        for (int64_t x = from; x < to; ++x)
            row[size_t(x - desktop.left)] =
                source[layer.tiled ? (x - desktop.left) % pixels.width : x - monitor.left];
    }
}
