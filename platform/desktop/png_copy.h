#pragma once
// A PNG copy of the chosen picture under a fixed name of ours, for desktops that cannot read
// Windows bitmaps or must not see the user's file name.

#include <optional>
#include <string>

#include "platform/image/bitmap.h"

// Writes the copy to $XDG_RUNTIME_DIR/muralo/wallpaper.png (the folder made private to the
// user when new), else to wallpaper.png in the Windows directory, replacing the previous copy
// whole or not at all. Its path, or nothing when it could not be written.
std::optional<std::string> WriteWallpaperCopy(const Bitmap& picture);
