#pragma once
// PNG files, for the icons the desktop's icon theme takes.

#include "platform/image/bitmap.h"

#include <string>

// Writes an opaque picture; false when the file cannot be written.
bool WritePng(const Bitmap& picture, const std::string& path);
// Writes a picture whose words are 0xAARRGGBB, keeping its alpha channel.
bool WritePngWithAlpha(const Bitmap& picture, const std::string& path);
