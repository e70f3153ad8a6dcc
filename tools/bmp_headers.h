#pragma once
// The start of a Windows bitmap file, field by field: the file header, one of the info
// headers, the bit masks, the colour table and any bytes before the pixels. Every field is
// written as given, so that a caller can write broken files too; only the offsets and sizes
// left unset are worked out from what follows.

#include "platform/image/bmp_format.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

enum class BmpHeader { Core, Os2Short, Os2, Info, V4, V5 };

struct BmpFields {
    BmpHeader header = BmpHeader::Info;
    int32_t width = 1;
    int32_t height = 1;  // negative: top-down
    uint16_t bitCount = 24;
    uint32_t compression = kBmpRgb;
    uint32_t colorsUsed = 0;
    int32_t pixelsPerMetre = 2835;    // 72 dots per inch
    std::vector<uint32_t> palette;    // 0x00RRGGBB
    std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
    std::vector<uint8_t> gap;         // bytes between the colour table and the pixels
    std::vector<uint8_t> pixels;
    std::optional<uint32_t> offBits;  // written instead of the true pixel offset
    // Version 4 and 5 headers: the colour space; a version 5 header's profile (the profile's
    // bytes, or a linked profile's file name) is written after the pixels.
    uint32_t colourSpace = kBmpSrgb;
    std::vector<uint8_t> profile;
};

// Little-endian numbers, as bitmap files keep them, appended to out.
void PutLe16(std::vector<uint8_t>& out, uint32_t value);
void PutLe32(std::vector<uint8_t>& out, uint32_t value);

// Everything before the pixels, for pixel data of the given size (which need not be in
// fields.pixels: a large picture can be written row by row after it).
std::vector<uint8_t> BmpFileStart(const BmpFields& fields, uint64_t pixelBytes);

// The whole file: BmpFileStart, then fields.pixels.
std::vector<uint8_t> WriteBmp(const BmpFields& fields);
