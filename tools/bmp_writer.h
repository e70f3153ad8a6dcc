#pragma once
// Windows bitmap files: a BITMAPFILEHEADER and a BITMAPINFOHEADER, then the colour table or
// the bit masks, then the pixels.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"
#include "tools/indexed_bitmap.h"

#include <cstdint>
#include <optional>
#include <vector>

// The layouts with a colour table: 1, 4 and 8 bits per pixel, 4 and 8 also run-length encoded.
enum class PaletteFormat { Bits1, Bits4, Rle4, Bits8, Rle8 };

// The layouts without one: 16 bits 5-6-5 with bit masks (BI_BITFIELDS), 24 bits, 32 bits
// (blue, green, red and a zero byte).
enum class DirectFormat { Bits16, Bits24, Bits32 };

enum class BmpRowOrder { BottomUp, TopDown };

// The decoder's pixel format of each of the writer's, whose bit counts it knows.
PixelFormat PixelFormatOf(PaletteFormat format);
PixelFormat PixelFormatOf(DirectFormat format);

// The bytes of the file. Nothing for an empty picture, for a palette that is empty or longer
// than the format holds, or for a run-length format asked top-down, which Windows does not
// allow. A palette of the format's full size is written with biClrUsed 0, a shorter one with
// its own length.
std::optional<std::vector<uint8_t>> EncodeBmp(const IndexedBitmap& picture, PaletteFormat format,
                                              BmpRowOrder order = BmpRowOrder::BottomUp);

// The bytes of the file; nothing for an empty picture. In 16 bits each channel keeps its top
// 5 or 6 bits.
std::optional<std::vector<uint8_t>> EncodeBmp(const Bitmap& picture, DirectFormat format,
                                              BmpRowOrder order = BmpRowOrder::BottomUp);
