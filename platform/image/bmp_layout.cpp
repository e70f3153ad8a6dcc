// The headers of a Windows or OS/2 bitmap: which of the info headers the file uses, the pixel
// format its bit count and compression name, the bit masks (alpha among them), the palette,
// the colour space of version 4 and 5 headers, and where the pixels lie. An OS/2 bitmap array
// is read as the first bitmap in it.
//
// Rules where files go wrong:
// - Uncompressed pixel data shorter than the picture is refused; only the padding after the
//   last row may be missing.
// - Palette indexes the file does not define give black.
// - A pixel offset pointing inside the headers is taken to mean "right after the palette".
// - The alpha byte of 32-bit pixels is used only where a mask names it (BI_BITFIELDS with an
//   alpha mask, BI_ALPHABITFIELDS); a linked colour profile is never opened.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kCoreHeaderBytes = 12;
constexpr size_t kInfoHeaderBytes = 40;
// An OS/2 bitmap array's header before its first bitmap's file header.
constexpr size_t kArrayHeaderBytes = 14;

enum class HeaderKind { Core, Os2v2, Info };

struct HeaderFields {
    HeaderKind kind = HeaderKind::Info;
    uint32_t size = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = kBmpRgb;
    uint32_t imageBytes = 0;
    uint32_t colorsUsed = 0;
};

uint32_t le16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int64_t sle32(const uint8_t* p)
{
    return int32_t(le32(p));
}

uint32_t opaque(uint32_t red, uint32_t green, uint32_t blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// The fields of the info header, whichever of its forms the file uses.
std::optional<HeaderFields> readHeaderFields(std::span<const uint8_t> head)
{
    if (head.size() < kFileHeaderBytes + 4)
        return std::nullopt;
    HeaderFields f;
    f.size = le32(head.data() + kFileHeaderBytes);
    if (f.size > head.size() - kFileHeaderBytes)
        return std::nullopt;
    const uint8_t* h = head.data() + kFileHeaderBytes;
    switch (f.size) {
    case kCoreHeaderBytes:
        f.kind = HeaderKind::Core;
        f.width = le16(h + 4);
        f.height = le16(h + 6);
        f.bitCount = le16(h + 10);
        return f;
    case 16:
    case 64:
        f.kind = HeaderKind::Os2v2;
        break;
    case kInfoHeaderBytes:
    case 52:
    case 56:
    case 108:
    case 124:
        f.kind = HeaderKind::Info;
        break;
    default:
        return std::nullopt;
    }
    f.width = sle32(h + 4);
    f.height = sle32(h + 8);
    f.bitCount = le16(h + 14);
    if (f.size >= 20)
        f.compression = le32(h + 16);
    if (f.size >= 24)
        f.imageBytes = le32(h + 20);
    if (f.size >= 36)
        f.colorsUsed = le32(h + 32);
    return f;
}

bool masked(const HeaderFields& f)
{
    return f.kind == HeaderKind::Info &&
        (f.compression == kBmpBitfields || f.compression == kBmpAlphaBitfields);
}

// The pixel format for a bit count and compression, if this decoder reads it. OS/2 2.x gives 3
// and 4 meanings of their own, in its own header and in a 40-byte one alike: 4 with 24 bits is
// its RLE24 (Windows' BI_JPEG has no bit count), 3 with 1 bit its Huffman 1D (BI_BITFIELDS
// takes 16 or 32).
std::optional<PixelFormat> pixelFormat(const HeaderFields& f)
{
    const bool plain = f.compression == kBmpRgb;
    if (f.compression == kBmpOs2Rle24 && f.bitCount == 24 && f.kind != HeaderKind::Core)
        return PixelFormat::Rle24;
    if (f.compression == kBmpOs2Huffman1D && f.bitCount == 1 && f.kind != HeaderKind::Core)
        return PixelFormat::Huffman1D;
    if (f.kind == HeaderKind::Info && f.compression == kBmpJpeg)
        return PixelFormat::EmbeddedJpeg;
    if (f.kind == HeaderKind::Info && f.compression == kBmpPng)
        return PixelFormat::EmbeddedPng;
    switch (f.bitCount) {
    case 1:
        if (plain)
            return PixelFormat::Indexed1;
        break;
    case 2:
        if (plain && f.kind == HeaderKind::Info)
            return PixelFormat::Indexed2;
        break;
    case 4:
        if (plain)
            return PixelFormat::Indexed4;
        if (f.compression == kBmpRle4 && f.kind != HeaderKind::Core)
            return PixelFormat::Rle4;
        break;
    case 8:
        if (plain)
            return PixelFormat::Indexed8;
        if (f.compression == kBmpRle8 && f.kind != HeaderKind::Core)
            return PixelFormat::Rle8;
        break;
    case 16:
        if ((plain || masked(f)) && f.kind != HeaderKind::Core)
            return PixelFormat::Masks16;
        break;
    case 24:
        if (plain)
            return PixelFormat::Bgr24;
        break;
    case 32:
        if (plain && f.kind != HeaderKind::Core)
            return PixelFormat::Bgrx32;
        if (masked(f))
            return PixelFormat::Masks32;
        break;
    case 64:
        if (plain && f.kind == HeaderKind::Info)
            return PixelFormat::Bgra64;
        break;
    }
    return std::nullopt;
}

ChannelMap channelFromMask(uint32_t mask)
{
    ChannelMap channel;
    if (mask == 0)
        return channel;
    const int shift = std::countr_zero(mask);
    const int bits = 32 - std::countl_zero(mask) - shift;
    channel.shift = shift;
    channel.mask = bits >= 32 ? ~0u : (1u << bits) - 1;
    // Fewer than 9 bits through the table; more are rounded as they come (ChannelMap::level).
    if (channel.mask <= 0xFF)
        for (uint32_t v = 0; v <= channel.mask; ++v)
            channel.levels[v] = uint8_t((v * 255 + channel.mask / 2) / channel.mask);
    return channel;
}

void setMasks(BmpLayout& layout, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    layout.red = channelFromMask(red);
    layout.green = channelFromMask(green);
    layout.blue = channelFromMask(blue);
    layout.alpha = channelFromMask(alpha);
}

// The bytes of masks after a 40-byte header: three for BI_BITFIELDS, four with alpha.
size_t masksAfterHeader(const HeaderFields& f)
{
    if (f.size != kInfoHeaderBytes)
        return 0;
    if (f.compression == kBmpBitfields)
        return 12;
    return f.compression == kBmpAlphaBitfields ? 16 : 0;
}

// Where the colour masks lie: after a 40-byte header, or inside the longer ones (the alpha mask
// from 56 bytes on).
bool readMasks(std::span<const uint8_t> head, const HeaderFields& f, BmpLayout& layout)
{
    const size_t at = kFileHeaderBytes + kInfoHeaderBytes;
    const size_t count = f.size == kInfoHeaderBytes ? masksAfterHeader(f) / 4
        : f.size >= 56                              ? 4
                                                    : 3;
    if (head.size() < at + 4 * count)
        return false;
    const uint8_t* m = head.data() + at;
    const uint32_t red = le32(m), green = le32(m + 4), blue = le32(m + 8);
    const uint32_t alpha = count == 4 ? le32(m + 12) : 0;
    if (f.bitCount == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF && alpha == 0)
        layout.format = PixelFormat::Bgrx32;
    setMasks(layout, red, green, blue, alpha);
    return true;
}

// The colour space of a version 4 or 5 header: an embedded profile is found where it lies
// (from the header's start); anything else, a linked profile included, is taken as sRGB.
void readColourSpace(std::span<const uint8_t> head, const HeaderFields& f, BmpLayout& layout)
{
    if (f.size < 124)
        return;
    const uint8_t* h = head.data() + kFileHeaderBytes;
    if (le32(h + 56) != kBmpProfileEmbedded)
        return;
    layout.colourSpace = BmpColourSpace::Embedded;
    layout.profileOffset = kFileHeaderBytes + uint64_t(le32(h + 112));
    layout.profileBytes = le32(h + 116);
}

size_t paletteStart(const HeaderFields& f)
{
    return kFileHeaderBytes + f.size + masksAfterHeader(f);
}

// Reads the palette and settles where the pixels start; false when the palette runs past
// the end of the file.
bool readPalette(std::span<const uint8_t> head, const HeaderFields& f, BmpLayout& layout)
{
    const uint64_t start = paletteStart(f);
    const uint64_t entryBytes = f.kind == HeaderKind::Core ? 3 : 4;
    const uint64_t offBits = le32(head.data() + 10);
    uint64_t count = 0;
    if (IsIndexed(layout.format)) {
        const uint64_t full = uint64_t(1) << f.bitCount;
        count = f.colorsUsed == 0 ? full : std::min<uint64_t>(f.colorsUsed, full);
    }
    if (offBits >= start) {
        count = std::min(count, (offBits - start) / entryBytes);
        layout.pixelOffset = offBits;
    } else {
        layout.pixelOffset = start + count * entryBytes;
    }
    if (start + count * entryBytes > head.size())
        return false;
    layout.palette.fill(0xFF000000u);
    const uint8_t* entry = head.data() + start;
    for (uint64_t i = 0; i < count; ++i, entry += entryBytes)
        layout.palette[i] = opaque(entry[2], entry[1], entry[0]);
    return true;
}

bool pixelDataPresent(const BmpLayout& layout, uint64_t fileSize)
{
    if (layout.pixelOffset >= fileSize)
        return false;
    if (IsEmbedded(layout.format))
        return layout.embeddedBytes > 0 && layout.embeddedBytes <= fileSize - layout.pixelOffset;
    if (IsRunLength(layout.format) || layout.format == PixelFormat::Rle24)
        return true;
    // Every row's code takes at least 4 bits: a file of a few bytes claims no picture whose
    // rows would cost more than its bytes.
    if (layout.format == PixelFormat::Huffman1D)
        return (uint64_t(layout.height) + 1) / 2 <= fileSize - layout.pixelOffset;
    const uint64_t needed = (uint64_t(layout.height) - 1) * layout.stride + layout.rowBytes;
    return needed <= fileSize - layout.pixelOffset;
}

// Parses and checks the headers, masks and palette into layout; false for a file this decoder
// refuses.
bool parseLayout(std::span<const uint8_t> head, uint64_t fileSize, BmpLayout& layout)
{
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M')
        return false;
    const std::optional<HeaderFields> fields = readHeaderFields(head);
    if (!fields)
        return false;
    const std::optional<PixelFormat> format = pixelFormat(*fields);
    if (!format)
        return false;

    layout.format = *format;
    int64_t height = fields->height;
    if (height < 0) {
        if (IsRunLength(layout.format) || layout.format == PixelFormat::Rle24 ||
            layout.format == PixelFormat::Huffman1D || IsEmbedded(layout.format))
            return false;
        layout.order = RowOrder::TopDown;
        height = -height;
    }
    if (fields->width <= 0 || fields->width > INT_MAX || height <= 0 || height > INT_MAX)
        return false;
    layout.width = int(fields->width);
    layout.height = int(height);
    if (!FitsBitmapLimit(layout.width, layout.height))
        return false;

    if (layout.format == PixelFormat::Masks16)
        setMasks(layout, 0x7C00, 0x03E0, 0x001F, 0);
    if (masked(*fields) && !readMasks(head, *fields, layout))
        return false;
    if (!readPalette(head, *fields, layout))
        return false;
    readColourSpace(head, *fields, layout);

    layout.rowBytes = (uint64_t(layout.width) * BitsPerPixel(layout.format) + 7) / 8;
    layout.stride = (layout.rowBytes + 3) & ~uint64_t(3);
    layout.embeddedBytes = fields->imageBytes;
    return pixelDataPresent(layout, fileSize);
}

// An OS/2 bitmap array ("BA") holds its bitmaps one after another, each behind a header of the
// array's; its first bitmap is read. Their offsets count from the file's start.
bool isArray(std::span<const uint8_t> head)
{
    return head.size() >= kArrayHeaderBytes + 2 && head[0] == 'B' && head[1] == 'A';
}

// The first bitmap of an array, parsed as a file of its own: its pixel offset made its own, then
// the file's again.
bool parseFirstOfArray(std::span<const uint8_t> head, uint64_t fileSize, BmpLayout& layout)
{
    std::vector<uint8_t> bitmap(head.begin() + ptrdiff_t(kArrayHeaderBytes), head.end());
    if (bitmap.size() < kFileHeaderBytes || fileSize < kArrayHeaderBytes)
        return false;
    const uint32_t offBits = le32(bitmap.data() + 10);
    const uint32_t own = offBits >= kArrayHeaderBytes ? offBits - uint32_t(kArrayHeaderBytes) : 0;
    for (int i = 0; i < 4; ++i)
        bitmap[10 + size_t(i)] = uint8_t(own >> (8 * i));
    if (!parseLayout(bitmap, fileSize - kArrayHeaderBytes, layout))
        return false;
    layout.pixelOffset += kArrayHeaderBytes;
    if (layout.colourSpace == BmpColourSpace::Embedded)
        layout.profileOffset += kArrayHeaderBytes;
    return true;
}

}  // namespace

// True when a picture of this size stays within kMaxBitmapBytes.
bool FitsBitmapLimit(int width, int height)
{
    return width > 0 && height > 0 && uint64_t(width) * uint64_t(height) * 4 <= kMaxBitmapBytes;
}

// The layout is made where the caller keeps it: a layout with its palette takes 2 KiB, which a
// copy would add to the stack of every page worker.
std::optional<BmpLayout> ParseBmpLayout(std::span<const uint8_t> head, uint64_t fileSize)
{
    std::optional<BmpLayout> layout(std::in_place);
    const bool parsed = isArray(head) ? parseFirstOfArray(head, fileSize, *layout)
                                      : parseLayout(head, fileSize, *layout);
    if (!parsed)
        layout.reset();
    return layout;
}

BmpLayout RowLayoutOf(const BmpLayout& layout)
{
    BmpLayout rows = layout;
    if (layout.format == PixelFormat::Rle24) {
        rows.format = PixelFormat::Bgr24;
        rows.rowBytes = uint64_t(layout.width) * 3;
        rows.stride = (rows.rowBytes + 3) & ~uint64_t(3);
    } else if (layout.format == PixelFormat::Huffman1D) {
        rows.format = PixelFormat::Indexed1;
    }
    return rows;
}
