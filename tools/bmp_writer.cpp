// Writing Windows bitmap files.

#include "tools/bmp_writer.h"

#include "tools/bmp_headers.h"
#include "tools/rle.h"

#include <span>

namespace {

constexpr int32_t kPixelsPerMetre = 3780;  // 96 dots per inch

// Bytes in a file row, rounded up to a multiple of four: 10 pixels of 24 bits are 240 bits, (240 +
// 31) / 32 = 8 words, so 32 bytes. The casts come before the multiplication so that it is not done
// in int.
size_t strideOf(int width, int bitCount)
{
    return (size_t(width) * size_t(bitCount) + 31) / 32 * 4;
}

// The bit count the decoder gives the format's pixels.
template <typename Format>
uint16_t bitCountOf(Format format)
{
    return uint16_t(BitsPerPixel(PixelFormatOf(format)));
}

// A bottom-up or top-down picture at 96 dots per inch, with nothing between the tables and
// the pixels.
BmpFields fieldsOf(int width, int height, BmpRowOrder order, uint16_t bitCount)
{
    BmpFields fields;
    fields.width = width;
    // The sign of the height is the only record of the row order in the file, so the pixels must
    // be laid out with the same order that is passed here.
    fields.height = order == BmpRowOrder::TopDown ? -height : height;
    fields.bitCount = bitCount;
    fields.pixelsPerMetre = kPixelsPerMetre;
    return fields;
}

// The file's rows in their order: the top row last when bottom-up.
int fileRowToPictureRow(int fileRow, int height, BmpRowOrder order)
{
    // In a bottom-up picture of height 3, file row 0 is picture row 2 and file row 2 is picture
    // row 0.
    return order == BmpRowOrder::TopDown ? fileRow : height - 1 - fileRow;
}

// Packs 1, 4 or 8 bits per index, the leftmost pixel in the highest bits of its byte. The buffer
// starts as zeros because pixels are merged in with OR, and the same zeros serve as the padding at
// the end of each row.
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
            // With 4 bits, x = 0 shifts by 4 and x = 1 by 0; with 1 bit, x = 0 shifts by 7 and x =
            // 7 by 0; with 8 bits the shift is 0 throughout.
            const int shift = 8 - bitCount * (x % perByte + 1);
            // The mask keeps an index that is too large from spilling into the neighbouring pixels
            // of the byte.
            out[x / perByte] |= uint8_t((picture.index(x, y) & mask) << shift);
        }
    }
    return pixels;
}

// Appends the rows in file order, each pixel with its lowest byte first. The top byte of the
// picture's pixels is not used, so opacity is not kept.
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
                // Pure red, 0xFF0000, gives 31 << 11 = 0xF800, and white gives 0xFFFF. The shifts
                // have to agree with the masks EncodeBmp puts in the header.
                const uint32_t word = (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3;
                pixels.push_back(uint8_t(word));
                pixels.push_back(uint8_t(word >> 8));
                continue;
            }
            pixels.push_back(uint8_t(blue));
            pixels.push_back(uint8_t(green));
            pixels.push_back(uint8_t(red));
            if (format == DirectFormat::Bits32)
                pixels.push_back(0);
        }
        // Pads the row with zeros to its stride: three 24-bit pixels take 9 bytes and get 3 more.
        // Rows of 32 bits already end on a multiple of four.
        pixels.resize(rowStart + stride, 0);
    }
    return pixels;
}

// Negative sizes count as empty too. Both encoders ask this first, before the sizes are cast to
// size_t or the height is negated.
bool isEmpty(int width, int height)
{
    return width < 1 || height < 1;
}

}  // namespace

PixelFormat PixelFormatOf(PaletteFormat format)
{
    switch (format) {
    case PaletteFormat::Bits1:
        return PixelFormat::Indexed1;
    case PaletteFormat::Bits4:
        return PixelFormat::Indexed4;
    case PaletteFormat::Rle4:
        return PixelFormat::Rle4;
    case PaletteFormat::Bits8:
        return PixelFormat::Indexed8;
    case PaletteFormat::Rle8:
        return PixelFormat::Rle8;
    }
    // Reached only by a value outside the enumeration; each named format has returned above.
    return PixelFormat::Indexed8;
}

PixelFormat PixelFormatOf(DirectFormat format)
{
    switch (format) {
    case DirectFormat::Bits16:
        return PixelFormat::Masks16;
    case DirectFormat::Bits24:
        return PixelFormat::Bgr24;
    case DirectFormat::Bits32:
        return PixelFormat::Bgrx32;
    }
    return PixelFormat::Bgr24;
}

// Encodes a picture with a colour table.
std::optional<std::vector<uint8_t>> EncodeBmp(const IndexedBitmap& picture, PaletteFormat format,
                                              BmpRowOrder order)
{
    // EncodeRunLength is not told a row order, so a top-down request has to be turned away before
    // it is called.
    const bool runLength = format == PaletteFormat::Rle4 || format == PaletteFormat::Rle8;
    if (isEmpty(picture.width, picture.height) || (runLength && order == BmpRowOrder::TopDown))
        return std::nullopt;
    BmpFields fields = fieldsOf(picture.width, picture.height, order, bitCountOf(format));
    // With 4 bits this is 16: a palette of 16 colours is written with a count of 0, one of 10 with
    // 10, and one of 17 is refused.
    const size_t fullPalette = size_t(1) << fields.bitCount;
    if (picture.palette.empty() || picture.palette.size() > fullPalette)
        return std::nullopt;
    fields.colorsUsed =
        picture.palette.size() == fullPalette ? 0 : uint32_t(picture.palette.size());
    for (const uint32_t colour : picture.palette)
        fields.palette.push_back(colour & 0x00FFFFFF);
    if (format == PaletteFormat::Rle8) {
        fields.compression = kBmpRle8;
        fields.pixels = EncodeRunLength(picture, RunLength::Rle8);
    } else if (format == PaletteFormat::Rle4) {
        fields.compression = kBmpRle4;
        fields.pixels = EncodeRunLength(picture, RunLength::Rle4);
    } else {
        // The compression stays at the kBmpRgb that BmpFields starts with, as these indexes are
        // stored plainly.
        fields.pixels = packedIndexes(picture, fields.bitCount, order);
    }
    return WriteBmp(fields);
}

// Encodes a picture without a colour table.
std::optional<std::vector<uint8_t>> EncodeBmp(const Bitmap& picture, DirectFormat format,
                                              BmpRowOrder order)
{
    if (isEmpty(picture.width, picture.height))
        return std::nullopt;
    BmpFields fields = fieldsOf(picture.width, picture.height, order, bitCountOf(format));
    if (format == DirectFormat::Bits16) {
        fields.compression = kBmpBitfields;
        // With this compression infoHeader writes only the first three masks after the 40-byte
        // header, so the fourth never reaches the file. The 24-bit and 32-bit layouts keep the
        // default compression and get no masks.
        fields.masks = {0xF800, 0x07E0, 0x001F, 0};
    }
    fields.pixels = directPixels(picture, format, order);
    return WriteBmp(fields);
}
