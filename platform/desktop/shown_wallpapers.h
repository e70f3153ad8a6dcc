#pragma once
// What each monitor shows, remembered across runs, so that a picture given to one monitor
// leaves the others theirs also on a desktop that is handed one drawing for all of them:
// MONITORS.INI in the Windows directory, [Desktop] Wallpaper the picture of every monitor and
// [Monitors] one key per monitor that has a picture of its own (DOS paths).

#include <span>
#include <string>
#include <string_view>

#include "platform/desktop/monitors.h"

// The monitor's own picture, else the one of every monitor; empty when none is remembered.
std::string ShownWallpaper(std::string_view monitorName);

// After a successful change: the picture of every monitor (monitorName empty), which the
// monitors lose their own for, or of one monitor.
void RememberShownWallpaper(std::span<const Monitor> monitors, std::string_view monitorName,
                            const std::string& dosPath);

// A monitor's name as a key of a profile file: the bytes a key cannot hold (blanks, '=', ';',
// '[', ']', '%', controls, anything not ASCII) as %XX, so that any name stays one key.
std::string MonitorKey(std::string_view monitorName);
