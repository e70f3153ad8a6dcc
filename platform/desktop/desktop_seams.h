#pragma once
// Test seams of the desktop wallpaper: a recording backend that stands in for the desktop,
// a switch that makes it refuse, and a way to read back what a desktop's settings hold.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/desktop/monitors.h"

// One wallpaper the recording backend accepted.
struct RecordedWallpaper {
    std::string linuxPath;
    int width = 0;
    int height = 0;
    uint32_t topLeftPixel = 0;  // 0xFFRRGGBB, a probe of the decoded picture
    uint32_t centrePixel = 0;   // the pixel at (width / 2, height / 2)
    Placement placement = Placement::Centre;
    uint32_t desktopColour = 0;  // 0xFFRRGGBB
    std::string monitor;         // the monitor it went to; empty for every monitor
    // Every monitor of the desktop with the picture it shows after the change (Linux paths).
    std::vector<std::pair<std::string, std::string>> monitorPictures;
};

// While on, SystemParametersInfo hands every picture to the recording backend, whatever the
// environment says. Turning it on or off forgets what was recorded.
void UseRecordingWallpaperBackendForTesting(bool on);

// The wallpapers the recording backend accepted, oldest first.
const std::vector<RecordedWallpaper>& RecordedWallpapers();
void ClearRecordedWallpapersForTesting();

// While on, the recording backend refuses every picture (and records nothing).
void FailWallpaperForTesting(bool on);

// The value of a string key of an installed GSettings schema; nothing when the schema or the
// key is missing.
std::optional<std::string> ReadDesktopSettingForTesting(const char* schemaId, const char* key);

// While set, DesktopMonitors gives these monitors (in its order) instead of asking the desktop;
// nothing puts the desktop's own back.
void SetMonitorsForTesting(std::optional<std::vector<Monitor>> monitors);
