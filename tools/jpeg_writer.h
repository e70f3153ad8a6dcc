#pragma once
// JPEG files through libjpeg-turbo, for the sample wallpapers of that format and for test
// pictures.

#include "platform/image/bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The picture (its alpha ignored) as a baseline JPEG of the given quality (1 to 100), colour
// subsampled 4:2:0; nothing when the library refuses.
std::optional<std::vector<uint8_t>> EncodeJpeg(const Bitmap& picture, int quality);

// Writes EncodeJpeg's bytes; false when the file cannot be written.
bool WriteJpeg(const Bitmap& picture, int quality, const std::string& path);
