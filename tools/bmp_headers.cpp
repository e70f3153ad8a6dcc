// The headers of Windows bitmap files, from the published layout of each.

#include "tools/bmp_headers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The two letters and three 32-bit fields that BmpFileStart writes itself, 2 + 4 + 4 + 4. The
// pixel offset starts from this number, so it has to change with those writes.
constexpr uint32_t kFileHeaderBytes = 14;

void put8(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
}
void putZeros(Bytes& out, size_t n)
{
    out.insert(out.end(), n, 0);
}

// The 40 bytes that BITMAPINFOHEADER and the OS/2 2.x header have in common.
void putInfoFields(Bytes& out, uint32_t size, const BmpFields& f, uint64_t pixelBytes)
{
    PutLe32(out, size);
    PutLe32(out, uint32_t(f.width));
    // A negative height goes out as its two's complement: -1 becomes FF FF FF FF, which a reader
    // takes back as a signed number.
    PutLe32(out, uint32_t(f.height));
    PutLe16(out, 1);
    PutLe16(out, f.bitCount);
    PutLe32(out, f.compression);
    PutLe32(out, uint32_t(pixelBytes));
    PutLe32(out, uint32_t(f.pixelsPerMetre));
    PutLe32(out, uint32_t(f.pixelsPerMetre));
    PutLe32(out, f.colorsUsed);
    PutLe32(out, 0);
}

// Builds the info header together with any bit masks, so that the size of the result is the whole
// distance from the file header to the colour table.
Bytes infoHeader(const BmpFields& f, uint64_t pixelBytes)
{
    Bytes out;
    switch (f.header) {
    case BmpHeader::Core:
        PutLe32(out, 12);
        // This header has 16-bit sizes, and PutLe16 drops the upper half: a width of 65537 would
        // be written as 1.
        PutLe16(out, uint32_t(f.width));
        PutLe16(out, uint32_t(f.height));
        PutLe16(out, 1);
        PutLe16(out, f.bitCount);
        break;
    case BmpHeader::Os2Short:
        PutLe32(out, 16);
        PutLe32(out, uint32_t(f.width));
        PutLe32(out, uint32_t(f.height));
        PutLe16(out, 1);
        PutLe16(out, f.bitCount);
        break;
    case BmpHeader::Os2:
        putInfoFields(out, 64, f, pixelBytes);
        putZeros(out, 24);  // units, reserved, recording, rendering, sizes, encoding, id
        break;
    case BmpHeader::Info:
        putInfoFields(out, 40, f, pixelBytes);
        // These masks come after the 40 bytes and are not counted in the header's size field.
        // Three add 12 bytes, four add 16.
        if (f.compression == kBmpBitfields || f.compression == kBmpAlphaBitfields)
            for (int i = 0; i < (f.compression == kBmpBitfields ? 3 : 4); ++i)
                PutLe32(out, f.masks[size_t(i)]);
        break;
    case BmpHeader::V4:
    case BmpHeader::V5:
        // 108 is the 40 common bytes, 16 of masks, 4 of colour space and 48 of zeros; version 5
        // adds four more 32-bit fields, making 124. The masks are part of the header here, so they
        // are written whatever the compression.
        putInfoFields(out, f.header == BmpHeader::V4 ? 108 : 124, f, pixelBytes);
        for (uint32_t mask : f.masks)
            PutLe32(out, mask);
        PutLe32(out, f.colourSpace);
        putZeros(out, 36 + 12);  // endpoints, gamma
        if (f.header == BmpHeader::V5) {
            PutLe32(out, 4);  // intent: perceptual
            // The profile after the pixels, counted from the header's start.
            const uint64_t palette = f.palette.size() * 4;
            // With no palette, no gap and 12 bytes of pixels this is 136, which is byte 150 of the
            // file once the 14 bytes of the file header are added.
            PutLe32(out,
                    f.profile.empty() ? 0 : uint32_t(124 + palette + f.gap.size() + pixelBytes));
            PutLe32(out, uint32_t(f.profile.size()));
            PutLe32(out, 0);
        }
        break;
    }
    return out;
}

// Blue, green, red, and in all but the oldest header a zero byte.
Bytes colourTable(const BmpFields& f)
{
    Bytes out;
    for (uint32_t c : f.palette) {
        put8(out, c);
        put8(out, c >> 8);
        put8(out, c >> 16);
        if (f.header != BmpHeader::Core)
            put8(out, 0);
    }
    return out;
}

}  // namespace

void PutLe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value)
{
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

std::vector<uint8_t> BmpFileStart(const BmpFields& fields, uint64_t pixelBytes)
{
    const Bytes info = infoHeader(fields, pixelBytes);
    const Bytes palette = colourTable(fields);
    // A 24-bit picture with a 40-byte header and neither palette nor gap has its pixels at 14 + 40
    // = 54.
    const uint64_t offset = kFileHeaderBytes + info.size() + palette.size() + fields.gap.size();
    Bytes out;
    out.reserve(size_t(offset));
    put8(out, 'B');
    put8(out, 'M');
    PutLe32(out, uint32_t(offset + pixelBytes));
    PutLe32(out, 0);
    // A given offBits changes this field alone; the file size above and the bytes below still
    // follow the true offset.
    PutLe32(out, fields.offBits.value_or(uint32_t(offset)));
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), fields.gap.begin(), fields.gap.end());
    return out;
}

std::vector<uint8_t> WriteBmp(const BmpFields& fields)
{
    std::vector<uint8_t> out = BmpFileStart(fields, fields.pixels.size());
    out.insert(out.end(), fields.pixels.begin(), fields.pixels.end());
    // The profile has to follow the pixels directly, because infoHeader counted its offset that
    // way. The other headers have no field that points to a profile, so theirs is left out.
    if (fields.header == BmpHeader::V5)
        out.insert(out.end(), fields.profile.begin(), fields.profile.end());
    return out;
}
