#pragma once
// Pictures as palette indexes, for the bitmap formats with a colour table.

#include "platform/image/bitmap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Rows top-down like Bitmap; every index is below palette.size().
struct IndexedBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint32_t> palette;  // 0xFFRRGGBB

    uint8_t index(int x, int y) const { return indexes[size_t(y) * size_t(width) + size_t(x)]; }
};

// The picture's own colours in the order they first appear, row by row from the top;
// nothing when it has more than maxColours of them (at most 256).
std::optional<IndexedBitmap> IndexColours(const Bitmap& picture, size_t maxColours);

// Each pixel as the palette entry nearest to it (ties to the lower index); the palette must
// not be empty.
IndexedBitmap SnapToPalette(const Bitmap& picture, std::span<const uint32_t> palette);

// The colours of the indexes.
Bitmap ToBitmap(const IndexedBitmap& picture);
