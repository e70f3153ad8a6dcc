// JPEG through libjpeg-turbo: the size from the frame header, the EXIF orientation from the
// APP1 segment, and thumbnails through the scaled IDCT (1/2 to 1/8) at the smallest scale that
// still covers the thumbnail, then averaged exactly.

#include "platform/image/codecs.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, HandleCloser>;

uint32_t be16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t read16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? be16(p) : uint32_t(p[1]) << 8 | p[0];
}

uint32_t read32(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? be16(p) << 16 | be16(p + 2) : read16(p + 2, false) << 16 | read16(p, false);
}

// The orientation tag (0x0112) of IFD0 in a TIFF block; 1 (as stored) when missing or odd.
int tiffOrientation(std::span<const uint8_t> tiff)
{
    if (tiff.size() < 8)
        return 1;
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return 1;
    const uint64_t ifd = read32(tiff.data() + 4, bigEndian);
    if (ifd + 2 > tiff.size())
        return 1;
    const uint32_t entries = read16(tiff.data() + ifd, bigEndian);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t at = ifd + 2 + uint64_t(i) * 12;
        if (at + 12 > tiff.size())
            return 1;
        const uint8_t* entry = tiff.data() + at;
        if (read16(entry, bigEndian) == 0x0112 && read16(entry + 2, bigEndian) == 3) {
            const uint32_t value = read16(entry + 8, bigEndian);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

// Walks the segments before the first scan for an "Exif" APP1.
int exifOrientation(std::span<const uint8_t> data)
{
    size_t at = 2;
    while (at + 4 <= data.size() && data[at] == 0xFF) {
        const uint8_t marker = data[at + 1];
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            break;
        const size_t length = be16(data.data() + at + 2);
        if (length < 2 || at + 2 + length > data.size())
            break;
        const uint8_t* body = data.data() + at + 4;
        if (marker == 0xE1 && length >= 8 && std::equal(body, body + 6, "Exif\0\0"))
            return tiffOrientation(std::span<const uint8_t>(body + 6, length - 8));
        at += 2 + length;
    }
    return 1;
}

struct Header {
    int width = 0;
    int height = 0;
    int colourspace = TJCS_RGB;
};

std::optional<Header> readHeader(tjhandle handle, std::span<const uint8_t> data)
{
    Header header;
    int subsampling = 0;
    if (tjDecompressHeader3(handle, data.data(), (unsigned long)data.size(), &header.width,
                            &header.height, &subsampling, &header.colourspace) != 0)
        return std::nullopt;
    if (!IsDecodableSize(uint64_t(header.width), uint64_t(header.height)))
        return std::nullopt;
    return header;
}

// The smallest reduction of the scaled IDCT whose result still covers width x height; the
// full size when none does.
tjscalingfactor scaleFor(const Header& header, int width, int height)
{
    tjscalingfactor best{1, 1};
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom)
            continue;
        if (TJSCALED(header.width, f) < width || TJSCALED(header.height, f) < height)
            continue;
        if (uint64_t(f.num) * best.denom < uint64_t(best.num) * f.denom)
            best = f;
    }
    return best;
}

// Photoshop and most other writers store CMYK inverted (the Adobe convention).
void cmykToRgb(Bitmap& picture)
{
    for (uint32_t& p : picture.pixels) {
        const uint32_t c = p & 0xFF, m = (p >> 8) & 0xFF, y = (p >> 16) & 0xFF, k = p >> 24;
        p = 0xFF000000u | ((c * k + 127) / 255) << 16 | ((m * k + 127) / 255) << 8 |
            ((y * k + 127) / 255);
    }
}

}  // namespace

std::optional<ImageSize> ProbeJpeg(std::span<const uint8_t> data)
{
    Decompressor handle(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    const std::optional<Header> header = readHeader(handle.get(), data);
    if (!header)
        return std::nullopt;
    if (SwapsSides(exifOrientation(data)))
        return ImageSize{header->height, header->width};
    return ImageSize{header->width, header->height};
}

// A file the library warns about (cut short, damaged data) is refused, not shown half grey.
std::optional<Bitmap> DecodeJpeg(std::span<const uint8_t> data, const DecodeGoal& goal)
{
    Decompressor handle(tjInitDecompress());
    if (!handle)
        return std::nullopt;
    const std::optional<Header> header = readHeader(handle.get(), data);
    if (!header)
        return std::nullopt;
    const int orientation = exifOrientation(data);
    tjscalingfactor scale{1, 1};
    if (goal.thumbnail())
        scale = SwapsSides(orientation) ? scaleFor(*header, goal.height, goal.width)
                                        : scaleFor(*header, goal.width, goal.height);
    Bitmap stored;
    stored.width = TJSCALED(header->width, scale);
    stored.height = TJSCALED(header->height, scale);
    stored.pixels.resize(size_t(stored.width) * size_t(stored.height));
    const bool cmyk = header->colourspace == TJCS_CMYK || header->colourspace == TJCS_YCCK;
    if (tjDecompress2(handle.get(), data.data(), (unsigned long)data.size(),
                      reinterpret_cast<unsigned char*>(stored.pixels.data()), stored.width,
                      stored.width * 4, stored.height, cmyk ? TJPF_CMYK : TJPF_BGRX,
                      TJFLAG_STOPONWARNING) != 0)
        return std::nullopt;
    if (cmyk)
        cmykToRgb(stored);
    else
        for (uint32_t& p : stored.pixels)
            p |= 0xFF000000u;
    return FinishDecode(Oriented(std::move(stored), orientation), goal);
}
