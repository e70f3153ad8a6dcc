#pragma once
// How far two pictures' colours lie apart: the largest difference of one channel.

#include "platform/image/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Of two pixels 0xFFRRGGBB.
inline int PixelDifference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// Of two pictures; 256 where their sizes differ.
inline int LargestDifference(const Bitmap& a, const Bitmap& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        largest = std::max(largest, PixelDifference(a.pixels[i], b.pixels[i]));
    return largest;
}
