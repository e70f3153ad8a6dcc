#pragma once
// How WIN.INI [Desktop] places the wallpaper, read and written as the settings dialog shows it.

#include "platform/image/placement.h"

// The placement WIN.INI [Desktop] gives the wallpaper: tiled where TileWallpaper is a number
// other than 0, else WallpaperStyle 2, 6, 10 or 22, else centred (neither key, or a style of
// no placement, included).
Placement ReadWallpaperPlacement();

// Writes WallpaperStyle and TileWallpaper for the placement; false (after its message) when
// WIN.INI cannot be written.
bool WriteWallpaperPlacement(Placement placement);
