#pragma once
// Run-length encoding of palette indexes as Windows bitmaps keep it (BI_RLE8 and BI_RLE4).

#include "tools/indexed_bitmap.h"

#include <cstdint>
#include <vector>

enum class RunLength { Rle8, Rle4 };

// The pixel data of a picture, rows bottom-up as compressed bitmaps always are: runs of one
// index (RLE8) or of two alternating indexes (RLE4), absolute stretches where nothing repeats,
// end-of-line after every row but the last and end-of-bitmap after it. RLE4 keeps the low
// four bits of each index.
std::vector<uint8_t> EncodeRunLength(const IndexedBitmap& picture, RunLength kind);
