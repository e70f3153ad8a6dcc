#pragma once
// What the rest of the platform may ask about the desktop that shows the wallpaper.

#include "platform/image/placement.h"

// True when the running desktop keeps the chosen wallpaper past the next login by itself
// (GNOME and its relatives, Xfce, Plasma): there the record in WIN.INI has nothing to restore.
bool WallpaperBackendKeepsPicture();

// WIN.INI [Desktop] WallpaperStyle and TileWallpaper for each placement, as Windows writes them.
struct WallpaperStyleKeys {
    Placement placement;
    int wallpaperStyle;
    int tileWallpaper;
};
WallpaperStyleKeys WallpaperStyleKeysOf(Placement placement);

// The placement WIN.INI [Desktop] gives the wallpaper now, both keys read from one version of
// the file: tiled where TileWallpaper is a number other than 0, whatever the style says, else
// WallpaperStyle 2, 6, 10 or 22 stretched, fitted, filled or spanned, else centred (neither
// key, or a style Windows does not know).
Placement DesktopWallpaperPlacement();
