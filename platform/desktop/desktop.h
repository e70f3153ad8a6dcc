#pragma once
// What the rest of the platform may ask about the desktop that shows the wallpaper.

#include "platform/image/placement.h"

// True when the running desktop keeps the chosen wallpaper past the next login by itself
// (GNOME and its relatives, Xfce, Plasma): there the record in WIN.INI has nothing to restore.
bool WallpaperBackendKeepsPicture();
