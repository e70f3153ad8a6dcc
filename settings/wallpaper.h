#pragma once
// The desktop wallpaper: applied at once when a picture is chosen, recorded in WIN.INI on
// leaving when the user asked for it, and placed as WIN.INI says.

#include "platform/image/placement.h"

// Applies SelectedPath; the result is left in WallpaperApplied.
void ApplyWallpaper();

// Applies the picture on the desktop once more, so that the desktop takes a new placement;
// nothing when no picture was applied in this run. The result is left in WallpaperApplied.
void ReapplyWallpaper();

// Writes the picture on the desktop into WIN.INI; false (after its message) on failure.
bool RecordWallpaper();

// The placement WIN.INI [Desktop] gives the wallpaper: tiled where TileWallpaper is a number
// other than 0, else WallpaperStyle 2, 6, 10 or 22, else centred (neither key, or a style of
// no placement, included).
Placement ReadWallpaperPlacement();

// Writes WallpaperStyle and TileWallpaper for the placement; false (after its message) when
// WIN.INI cannot be written.
bool WriteWallpaperPlacement(Placement placement);
