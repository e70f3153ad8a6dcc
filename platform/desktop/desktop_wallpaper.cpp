// The per-monitor wallpaper calls, on the platform's monitors and wallpaper backends.

#include "platform/desktop_wallpaper.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/desktop/monitors.h"
#include "platform/desktop/shown_wallpapers.h"

namespace {

// The whole text with its terminating zero, or an empty text and false.
bool copyWhole(const std::string& text, char* buffer, int16_t size)
{
    if (!buffer || size <= 0)
        return false;
    if (text.size() >= size_t(size)) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

int32_t clampedCoordinate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

RECT deviceRect(const PixelRect& r)
{
    return {clampedCoordinate(r.left), clampedCoordinate(r.top),
            clampedCoordinate(r.left + r.width), clampedCoordinate(r.top + r.height)};
}

}  // namespace

// Counted afresh at each call, as the monitors may change at any time.
int16_t GetMonitorDevicePathCount(uint32_t* count)
{
    if (!count)
        return 0;
    *count = uint32_t(DesktopMonitors().size());
    return 1;
}

// The index-th monitor's name.
int16_t GetMonitorDevicePathAt(uint32_t index, char* buffer, int16_t size)
{
    const std::vector<Monitor> monitors = DesktopMonitors();
    if (index >= monitors.size()) {
        copyWhole("", buffer, size);
        return 0;
    }
    return copyWhole(monitors[index].name, buffer, size) ? 1 : 0;
}

// The named monitor's rectangle.
int16_t GetMonitorRECT(const char* monitorId, RECT* displayRect)
{
    if (!monitorId || !displayRect)
        return 0;
    for (const Monitor& monitor : DesktopMonitors()) {
        if (monitor.name == monitorId) {
            *displayRect = deviceRect(monitor.rect);
            return 1;
        }
    }
    return 0;
}

// All of them at once.
std::vector<MonitorDevice> DesktopMonitorDevices()
{
    std::vector<MonitorDevice> devices;
    for (const Monitor& monitor : DesktopMonitors())
        devices.push_back({monitor.name, deviceRect(monitor.rect)});
    return devices;
}

// One monitor's wallpaper, or every monitor's.
int16_t SetWallpaper(const char* monitorId, const char* wallpaper)
{
    return ApplyDesktopWallpaper(wallpaper, monitorId ? monitorId : "") ? 1 : 0;
}

// What the platform remembers the monitor shows.
int16_t GetWallpaper(const char* monitorId, char* buffer, int16_t size)
{
    return copyWhole(ShownWallpaper(monitorId ? monitorId : ""), buffer, size) ? 1 : 0;
}

// The remembered pictures' key of the monitor, after the record's own prefix.
std::string MonitorWallpaperKey(std::string_view monitorId)
{
    return "Wallpaper." + MonitorKey(monitorId);
}
