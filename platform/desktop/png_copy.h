#pragma once
// A PNG copy of the chosen picture under a fixed name of ours, for desktops that cannot read
// Windows bitmaps or must not see the user's file name.

#include <optional>
#include <string>
#include <string_view>

#include "platform/image/bitmap.h"

// Writes the copy to $XDG_RUNTIME_DIR/muralo/<name>.png (the folder made private to the user
// when new), else to <name>.png in the Windows directory, replacing the previous copy whole or
// not at all. The name is ours ("wallpaper", or one a monitor's); the path, or nothing when it
// could not be written.
std::optional<std::string> WriteWallpaperCopy(const Bitmap& picture,
                                              std::string_view name = "wallpaper");
