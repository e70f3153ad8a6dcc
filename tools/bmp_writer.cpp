// Writing Windows bitmap files.

#include "tools/bmp_writer.h"

#include "tools/rle.h"

#include <span>

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr int32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// What the info header says beyond the picture's size.
struct Layout {
    uint16_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t coloursUsed = 0;
};

void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

size_t strideOf(int width, int bitCount)
{
    return (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
}

uint16_t bitCountOf(PaletteFormat format)
{
    switch (format) {
    case PaletteFormat::Bits1:
        return 1;
    case PaletteFormat::Bits4:
    case PaletteFormat::Rle4:
        return 4;
    case PaletteFormat::Bits8:
    case PaletteFormat::Rle8:
        return 8;
    }
    return 8;
}

uint16_t bitCountOf(DirectFormat format)
{
    switch (format) {
    case DirectFormat::Bits16:
        return 16;
    case DirectFormat::Bits24:
        return 24;
    case DirectFormat::Bits32:
        return 32;
    }
    return 24;
}

// The headers, the tables between them and the pixels, and the pixels: the pixel offset and
// the file size are worked out here, from what actually follows.
std::vector<uint8_t> assemble(int width, int height, BmpRowOrder order, const Layout& layout,
                              std::span<const uint8_t> tables, std::span<const uint8_t> pixels)
{
    const uint32_t offBits = kFileHeaderBytes + kInfoHeaderBytes + uint32_t(tables.size());
    std::vector<uint8_t> out;
    out.reserve(offBits + pixels.size());
    out.push_back('B');
    out.push_back('M');
    put32(out, offBits + uint32_t(pixels.size()));
    put32(out, 0);
    put32(out, offBits);
    put32(out, kInfoHeaderBytes);
    put32(out, uint32_t(width));
    put32(out, uint32_t(order == BmpRowOrder::TopDown ? -height : height));
    put16(out, 1);
    put16(out, layout.bitCount);
    put32(out, layout.compression);
    put32(out, uint32_t(pixels.size()));
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, layout.coloursUsed);
    put32(out, 0);
    out.insert(out.end(), tables.begin(), tables.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The file's rows in their order: the top row last when bottom-up.
int fileRowToPictureRow(int fileRow, int height, BmpRowOrder order)
{
    return order == BmpRowOrder::TopDown ? fileRow : height - 1 - fileRow;
}

std::vector<uint8_t> packedIndexes(const IndexedBitmap& picture, int bitCount, BmpRowOrder order)
{
    const size_t stride = strideOf(picture.width, bitCount);
    std::vector<uint8_t> pixels(stride * size_t(picture.height), 0);
    const int perByte = 8 / bitCount;
    const uint8_t mask = uint8_t((1 << bitCount) - 1);
    for (int row = 0; row < picture.height; ++row) {
        uint8_t* out = pixels.data() + size_t(row) * stride;
        const int y = fileRowToPictureRow(row, picture.height, order);
        for (int x = 0; x < picture.width; ++x) {
            const int shift = 8 - bitCount * (x % perByte + 1);
            out[x / perByte] |= uint8_t((picture.index(x, y) & mask) << shift);
        }
    }
    return pixels;
}

std::vector<uint8_t> colourTable(std::span<const uint32_t> palette)
{
    std::vector<uint8_t> table;
    for (const uint32_t colour : palette)
        put32(table, colour & 0x00FFFFFF);
    return table;
}

std::vector<uint8_t> directPixels(const Bitmap& picture, DirectFormat format, BmpRowOrder order)
{
    const size_t stride = strideOf(picture.width, bitCountOf(format));
    std::vector<uint8_t> pixels;
    pixels.reserve(stride * size_t(picture.height));
    for (int row = 0; row < picture.height; ++row) {
        const size_t rowStart = pixels.size();
        const int y = fileRowToPictureRow(row, picture.height, order);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t p = picture.pixel(x, y);
            const uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
            if (format == DirectFormat::Bits16) {
                put16(pixels, (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
                continue;
            }
            pixels.push_back(uint8_t(blue));
            pixels.push_back(uint8_t(green));
            pixels.push_back(uint8_t(red));
            if (format == DirectFormat::Bits32)
                pixels.push_back(0);
        }
        pixels.resize(rowStart + stride, 0);
    }
    return pixels;
}

bool isEmpty(int width, int height)
{
    return width < 1 || height < 1;
}

}  // namespace

// Encodes a picture with a colour table.
std::optional<std::vector<uint8_t>> EncodeBmp(const IndexedBitmap& picture, PaletteFormat format,
                                              BmpRowOrder order)
{
    const bool runLength = format == PaletteFormat::Rle4 || format == PaletteFormat::Rle8;
    if (isEmpty(picture.width, picture.height) || (runLength && order == BmpRowOrder::TopDown))
        return std::nullopt;
    Layout layout;
    layout.bitCount = bitCountOf(format);
    const size_t fullPalette = size_t(1) << layout.bitCount;
    if (picture.palette.empty() || picture.palette.size() > fullPalette)
        return std::nullopt;
    layout.coloursUsed =
        picture.palette.size() == fullPalette ? 0 : uint32_t(picture.palette.size());
    std::vector<uint8_t> pixels;
    if (format == PaletteFormat::Rle8) {
        layout.compression = kBiRle8;
        pixels = EncodeRunLength(picture, RunLength::Rle8);
    } else if (format == PaletteFormat::Rle4) {
        layout.compression = kBiRle4;
        pixels = EncodeRunLength(picture, RunLength::Rle4);
    } else {
        pixels = packedIndexes(picture, layout.bitCount, order);
    }
    return assemble(picture.width, picture.height, order, layout, colourTable(picture.palette),
                    pixels);
}

// Encodes a picture without a colour table.
std::optional<std::vector<uint8_t>> EncodeBmp(const Bitmap& picture, DirectFormat format,
                                              BmpRowOrder order)
{
    if (isEmpty(picture.width, picture.height))
        return std::nullopt;
    Layout layout;
    layout.bitCount = bitCountOf(format);
    std::vector<uint8_t> masks;
    if (format == DirectFormat::Bits16) {
        layout.compression = kBiBitfields;
        put32(masks, 0xF800);
        put32(masks, 0x07E0);
        put32(masks, 0x001F);
    }
    return assemble(picture.width, picture.height, order, layout, masks,
                    directPixels(picture, format, order));
}
