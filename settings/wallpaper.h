#pragma once
// The desktop wallpaper: applied at once when a picture is chosen, recorded in WIN.INI on
// leaving when the user asked for it.

#include <string>

// Applies SelectedPath; the result is left in WallpaperApplied.
void ApplyWallpaper();

// Applies the picture at the path to one monitor (by its device path), the others keeping
// theirs; the result is left in WallpaperApplied and a refusal reported as ApplyWallpaper does.
void ApplyMonitorWallpaper(const std::string& path, const std::string& monitor);

// Applies the pictures on the desktop once more, so that the desktop takes a new placement:
// the last picture it accepted for every monitor, and each monitor's own picture where it has
// one. Nothing when no picture was applied in this run. The result is left in
// WallpaperApplied.
void ReapplyWallpaper();

// Writes the picture on the desktop into WIN.INI, and the picture of each monitor that has one
// of its own beside it; false (after its message) on failure.
bool RecordWallpaper();
