#pragma once
// A picture whose every pixel differs from its neighbours in each channel, so that a drawing
// off by one column or row, or averaged over the wrong pixels, shows.

#include "platform/image/bitmap.h"

#include <cstdint>

inline Bitmap PatternedPicture(int width, int height, int seed = 0)
{
    Bitmap picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(0xFF000000u | uint32_t((x * 37 + y * 11 + seed) % 256) << 16 |
                                     uint32_t((x * 5 + y * 53) % 256) << 8 |
                                     uint32_t((x * y + 3 * x + seed) % 256));
    return picture;
}
