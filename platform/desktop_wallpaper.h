#pragma once
// A wallpaper for each monitor, as Windows 8 and later offer it through their desktop
// wallpaper object, as plain calls beside SystemParametersInfo. A monitor's device path is the
// name the window system gives it ("HDMI-1"). Text is UTF-8; results are nonzero for success.
// SystemParametersInfo's wallpaper action is SetWallpaper for every monitor.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A rectangle as Windows gives it: right and bottom are one past the last pixel.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// How many monitors the desktop has (0 when it tells of none).
int16_t GetMonitorDevicePathCount(uint32_t* count);

// The device path of monitor `index`, numbered from 0 left to right (top to bottom among
// monitors with one left edge). Fails when there is no such monitor or it does not fit the
// buffer (size bytes with the terminating zero); the buffer is then an empty text.
int16_t GetMonitorDevicePathAt(uint32_t index, char* buffer, int16_t size);

// The monitor's rectangle in the desktop's device pixels.
int16_t GetMonitorRECT(const char* monitorId, RECT* displayRect);

// A monitor as the calls above tell it.
struct MonitorDevice {
    std::string devicePath;
    RECT rect;
};

// Every monitor in GetMonitorDevicePathAt's order, from one look at the desktop: each call
// above looks again, which a walk over all of them need not pay for at every step.
std::vector<MonitorDevice> DesktopMonitorDevices();

// Makes the picture at the DOS path the wallpaper of the monitor, the others keeping theirs,
// or of every monitor when monitorId is null or empty. Placed as WIN.INI [Desktop] says, as
// SystemParametersInfo places it.
int16_t SetWallpaper(const char* monitorId, const char* wallpaper);

// The picture the monitor shows (its own, else the one of every monitor) as the DOS path it
// was given; an empty text where none is known. Fails when it does not fit the buffer.
int16_t GetWallpaper(const char* monitorId, char* buffer, int16_t size);

// The key of WIN.INI [Desktop] that records a monitor's own picture beside Wallpaper for the
// next login: "Wallpaper." and the device path, the bytes a key cannot hold (blanks, "=", ";",
// "[", "]", "%", controls, anything not ASCII) as %XX.
std::string MonitorWallpaperKey(std::string_view monitorId);
