// Builds the pixels of Windows bitmap files byte by byte, in every variant the decoder reads,
// with the tools' header writer, so that the decoder is checked against files it did not
// write itself.

#include "tests/unit/bmp_fixtures.h"

#include "platform/image/bmp_format.h"
#include "tools/rle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace bmpfix {
namespace {

using Bytes = std::vector<uint8_t>;

// Turns a variant, a width and a height into the bytes of a bitmap file together with the picture
// a decoder must get from them. MakeBmp fills the header fields, then draws the pixels from
// position alone: indexed ones through a palette and an index array that is packed or run-length
// coded, the others one colour at a time, where the same call appends the bytes and returns the
// colour expected back. The header writer runs last, on the finished fields. Apart from that path,
// SparseRle assembles irregular run-length data by hand, Difference reports a mismatch, and
// TempDir holds files on disk for as long as it lives.
void put8(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
}

// Colours are 0xAARRGGBB throughout; the narrowing cast drops the bytes above the wanted channel.
uint8_t red(uint32_t c)
{
    return uint8_t(c >> 16);
}
uint8_t green(uint32_t c)
{
    return uint8_t(c >> 8);
}
uint8_t blue(uint32_t c)
{
    return uint8_t(c);
}

// Each channel must be at most 255, since nothing masks it and a larger value would spill into the
// channel above.
uint32_t opaque(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Scales 0..max to 0..255, rounded to the nearest by adding half the divisor: 16 of 31 gives (4080
// + 15) / 31 = 132. This is the rounding the expected pictures demand of the decoder.
uint32_t spread(uint32_t value, uint32_t max)
{
    return (value * 255 + max / 2) / max;
}

uint32_t patternColour(uint32_t x, uint32_t y)
{
    return opaque((x * 29 + y * 7 + 13) & 255, (x * 5 + y * 23 + x * y) & 255,
                  (x * x * 3 + y * 17) & 255);
}

// Along a row, eight of every 13 pixels take a value that changes only every fifth column, which
// makes runs; the other five take a scattered one. In row 0, columns 0 to 4 give 0, columns 5 to 7
// give 3, then column 8 gives 56 and column 9 gives 63, before the remainder. The result is always
// below count, which must be 1 to 256.
uint8_t patternIndex(uint32_t x, uint32_t y, uint32_t count)
{
    uint32_t v = (x / 5) * 3 + y;
    if ((x + 2 * y) % 13 >= 8)
        v = x * 7 + y * 11 + (x * y) % 5;
    return uint8_t(v % count);
}

// Neighbours in a row differ by 31 modulo 256, so a spare byte filled from here varies from pixel
// to pixel.
uint8_t noise(uint32_t x, uint32_t y)
{
    return uint8_t(x * 31 + y * 57 + 1);
}

// The decoder's pixel format of each encoding, whose bit counts it knows.
PixelFormat pixelFormatOf(Encoding e)
{
    switch (e) {
    case Encoding::Indexed1:
        return PixelFormat::Indexed1;
    case Encoding::Indexed4:
        return PixelFormat::Indexed4;
    case Encoding::Rle4:
        return PixelFormat::Rle4;
    case Encoding::Indexed8:
        return PixelFormat::Indexed8;
    case Encoding::Rle8:
        return PixelFormat::Rle8;
    case Encoding::Rgb555:
    case Encoding::Masks565:
        return PixelFormat::Masks16;
    case Encoding::Rgb24:
        return PixelFormat::Bgr24;
    case Encoding::Rgb32:
        return PixelFormat::Bgrx32;
    // Both 32-bit mask encodings end here, as would an encoding added to the enum without a case
    // of its own.
    default:
        return PixelFormat::Masks32;
    }
}

int bitsOf(Encoding e)
{
    return int(BitsPerPixel(pixelFormatOf(e)));
}

// The run-length encodings have to count as indexed too: MakeBmp fills the index array that
// EncodeRle reads only when this holds.
bool indexed(Encoding e)
{
    return bitsOf(e) <= 8;
}

bool runLength(Encoding e)
{
    return e == Encoding::Rle4 || e == Encoding::Rle8;
}

uint32_t compressionOf(Encoding e)
{
    switch (e) {
    case Encoding::Rle4:
        return kBmpRle4;
    case Encoding::Rle8:
        return kBmpRle8;
    case Encoding::Masks565:
    case Encoding::Masks32:
    case Encoding::Masks32Wide:
        return kBmpBitfields;
    // Rgb555 belongs here and not with the bit fields: it goes without masks, so masksOf gives it
    // zeros.
    default:
        return kBmpRgb;
    }
}

// In the order red, green, blue, alpha. The masks must agree with the shifts in putColour, which
// packs the pixels without consulting them.
std::array<uint32_t, 4> masksOf(Encoding e)
{
    switch (e) {
    case Encoding::Masks565:
        return {0xF800, 0x07E0, 0x001F, 0};
    case Encoding::Masks32:
        return {0xFF0000, 0xFF00, 0xFF, 0};
    case Encoding::Masks32Wide:
        return {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
    default:
        return {0, 0, 0, 0};
    }
}

// Appends the pixel (x, y) of a high-colour encoding and returns the colour it stands for.
uint32_t putColour(Bytes& out, Encoding e, uint32_t x, uint32_t y)
{
    const uint32_t c = patternColour(x, y);
    const uint32_t r = red(c), g = green(c), b = blue(c);
    switch (e) {
    case Encoding::Rgb555: {
        // Dropping the low bits loses precision, so the expected colour is rebuilt from what is
        // stored: red 56 becomes 7, which spreads back to 58.
        const uint32_t r5 = r >> 3, g5 = g >> 3, b5 = b >> 3;
        PutLe16(out, 0x8000 | r5 << 10 | g5 << 5 | b5);
        return opaque(spread(r5, 31), spread(g5, 31), spread(b5, 31));
    }
    case Encoding::Masks565: {
        const uint32_t r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
        PutLe16(out, r5 << 11 | g6 << 5 | b5);
        return opaque(spread(r5, 31), spread(g6, 63), spread(b5, 31));
    }
    case Encoding::Rgb24:
        // Blue goes first, the order in which these files store the three bytes.
        put8(out, b);
        put8(out, g);
        put8(out, r);
        return c;
    case Encoding::Rgb32:
        put8(out, b);
        put8(out, g);
        put8(out, r);
        put8(out, noise(x, y));
        return c;
    case Encoding::Masks32:
        PutLe32(out, uint32_t(noise(x, y)) << 24 | r << 16 | g << 8 | b);
        return c;
    // The two low bits come from the position and can move the rounded level: red 56 with low bits
    // 1 is 225, which gives 56 again, but with low bits 3 it is 227, which gives 57.
    case Encoding::Masks32Wide: {
        // Ten bits a channel, rounded to the nearest of 256 levels; the alpha mask's two bits
        // say opaque.
        const uint32_t r10 = r << 2 | (x & 3), g10 = g << 2 | (y & 3), b10 = b << 2 | ((x + y) & 3);
        PutLe32(out, 3u << 30 | r10 << 20 | g10 << 10 | b10);
        return opaque(spread(r10, 1023), spread(g10, 1023), spread(b10, 1023));
    }
    // MakeBmp sends the indexed encodings elsewhere, so this appends nothing.
    default:
        return 0;
    }
}

// The leftmost pixel takes the highest bits of a byte. The bit count must divide 8, or the test
// for a full byte would miss, and each index must fit in it, as nothing masks off bits that would
// run into the neighbour.
void putIndexRow(Bytes& out, const uint8_t* indexes, int width, int bits)
{
    uint32_t acc = 0;
    int filled = 0;
    for (int x = 0; x < width; ++x) {
        acc = acc << bits | indexes[x];
        filled += bits;
        if (filled == 8) {
            put8(out, acc);
            acc = 0;
            filled = 0;
        }
    }
    // A part-filled last byte is moved up so that its pixels stay leftmost: the 4-bit indexes 1 to
    // 5 become 12 34 50 in hexadecimal.
    if (filled > 0)
        put8(out, acc << (8 - filled));
}

// Counts from the start of the row, so what the buffer held before does not matter: three 24-bit
// pixels take 9 bytes and get 3 zeros.
void padRow(Bytes& out, size_t rowStart)
{
    while ((out.size() - rowStart) % 4 != 0)
        put8(out, 0);
}

// A first byte above 0 is a run of that many pixels of the second. After a 0, the second byte
// means end of line (0), end of bitmap (1), a delta (2) or the length of a literal (3 and up).
void putCommand(Bytes& out, uint32_t a, uint32_t b)
{
    put8(out, a);
    put8(out, b);
}

// Literal pixels: escape, count, the indexes packed, padding to a 16-bit boundary.
void putLiteral(Bytes& out, const uint8_t* indexes, int count, bool nibbles)
{
    // The count must be 3 to 255, because 0, 1 and 2 in this place are commands of their own.
    putCommand(out, 0, uint32_t(count));
    const size_t start = out.size();
    if (nibbles)
        putIndexRow(out, indexes, count, 4);
    else
        out.insert(out.end(), indexes, indexes + count);
    // Five 4-bit pixels take 3 bytes and get one more; four take 2 and get none.
    if ((out.size() - start) % 2 != 0)
        put8(out, 0);
}

}  // namespace

// Distinct colours with no black among them.
std::vector<uint32_t> FixturePalette(int count)
{
    // The multipliers are odd, so each channel steps through distinct values for up to 256
    // entries. The top byte stays 0, and MakeBmp adds the alpha for the expected picture. Entry 0
    // is 0x285AFF.
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < uint32_t(count); ++i)
        palette.push_back(((i * 67 + 40) & 255) << 16 | ((i * 151 + 90) & 255) << 8 |
                          ((255 - i * 3) & 255));
    return palette;
}

// Prints the name alone.
void PrintTo(const BmpVariant& variant, std::ostream* out)
{
    *out << variant.name;
}

// Each header with the encodings it can carry, and the row orders and palette quirks.
std::vector<BmpVariant> AllVariants()
{
    using enum BmpHeader;
    using enum Encoding;
    const Rows down = Rows::TopDown;
    const Rows up = Rows::BottomUp;
    // The values follow the field order of BmpVariant, and those left out keep its defaults: "up,
    // 0, 6" is bottom-up, a full palette and six gap bytes. No run-length entry is top-down, since
    // EncodeRle is given no row order.
    return {
        {"core_1bpp", Core, Indexed1},
        {"core_4bpp", Core, Indexed4},
        {"core_8bpp", Core, Indexed8},
        {"core_24bpp", Core, Rgb24},
        {"os2short_8bpp", Os2Short, Indexed8},
        {"os2short_24bpp", Os2Short, Rgb24},
        {"os2_4bpp", Os2, Indexed4},
        {"os2_rle8", Os2, Rle8},
        {"os2_24bpp", Os2, Rgb24},
        {"info_1bpp", Info, Indexed1},
        {"info_1bpp_topdown", Info, Indexed1, down},
        {"info_4bpp", Info, Indexed4},
        {"info_4bpp_topdown", Info, Indexed4, down},
        {"info_4bpp_gap_before_pixels", Info, Indexed4, up, 0, 6},
        {"info_8bpp", Info, Indexed8},
        {"info_8bpp_topdown", Info, Indexed8, down},
        {"info_8bpp_12_colours", Info, Indexed8, up, 12},
        {"info_rle4", Info, Rle4},
        {"info_rle8", Info, Rle8},
        {"info_rle8_5_colours", Info, Rle8, up, 5},
        {"info_555", Info, Rgb555},
        {"info_555_topdown", Info, Rgb555, down},
        {"info_565", Info, Masks565},
        {"info_565_topdown", Info, Masks565, down},
        {"info_24bpp", Info, Rgb24},
        {"info_24bpp_topdown", Info, Rgb24, down},
        {"info_24bpp_no_final_padding", Info, Rgb24, up, 0, 0, true},
        {"info_24bpp_gap_before_pixels", Info, Rgb24, down, 0, 5},
        {"info_32bpp", Info, Rgb32},
        {"info_32bpp_topdown", Info, Rgb32, down},
        {"info_32bpp_masks", Info, Masks32},
        {"info_32bpp_wide_masks", Info, Masks32Wide},
        {"v4_565", V4, Masks565},
        {"v4_24bpp", V4, Rgb24},
        {"v4_32bpp_wide_masks", V4, Masks32Wide},
        {"v4_rle8", V4, Rle8},
        {"v5_1bpp_topdown", V5, Indexed1, down},
        {"v5_8bpp", V5, Indexed8},
        {"v5_rle4", V5, Rle4},
        {"v5_555", V5, Rgb555},
        {"v5_32bpp", V5, Rgb32},
        {"v5_32bpp_masks_topdown", V5, Masks32, down},
    };
}

// Builds the file and the picture it holds.
BmpFixture MakeBmp(const BmpVariant& variant, int width, int height)
{
    BmpFixture f;
    BmpFields& raw = f.raw;
    raw.header = variant.header;
    raw.width = width;
    // A negative height marks the rows as top-down; the expected picture keeps the positive one.
    raw.height = variant.rows == Rows::TopDown ? -height : height;
    raw.bitCount = uint16_t(bitsOf(variant.encoding));
    raw.compression = compressionOf(variant.encoding);
    raw.masks = masksOf(variant.encoding);
    raw.colorsUsed = uint32_t(variant.colorsUsed);
    // The filler is not zero, so a decoder that read its pixels from the gap would not see blank
    // data.
    raw.gap.assign(size_t(variant.gapBytes), 0xA5);
    f.expected.width = width;
    f.expected.height = height;
    f.expected.pixels.assign(size_t(width) * size_t(height), 0);

    std::vector<uint8_t> indexes;
    if (indexed(variant.encoding)) {
        const int count = 1 << raw.bitCount;
        const std::vector<uint32_t> palette = FixturePalette(count);
        // May not exceed the full palette, or the copy below would read past its end.
        const int written = variant.colorsUsed > 0 ? variant.colorsUsed : count;
        raw.palette.assign(palette.begin(), palette.begin() + written);
        indexes.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t i = patternIndex(uint32_t(x), uint32_t(y), uint32_t(count));
                indexes[size_t(y) * size_t(width) + size_t(x)] = i;
                // The pattern uses the full range of indexes even when the file's palette is
                // shorter, and those past its end must show as opaque black: with 12 colours
                // written, index 11 has its entry and index 12 is black.
                f.expected.pixels[size_t(y) * size_t(width) + size_t(x)] =
                    i < written ? 0xFF000000u | palette[i] : 0xFF000000u;
            }
    }

    if (runLength(variant.encoding)) {
        raw.pixels = EncodeRle(indexes, width, height, variant.encoding);
    } else {
        for (int i = 0; i < height; ++i) {
            // i counts rows in file order, y in picture order: bottom-up with a height of 4, the
            // first row written is y = 3.
            const int y = variant.rows == Rows::TopDown ? i : height - 1 - i;
            const size_t start = raw.pixels.size();
            if (indexed(variant.encoding)) {
                putIndexRow(raw.pixels, &indexes[size_t(y) * size_t(width)], width, raw.bitCount);
            } else {
                for (int x = 0; x < width; ++x)
                    f.expected.pixels[size_t(y) * size_t(width) + size_t(x)] =
                        putColour(raw.pixels, variant.encoding, uint32_t(x), uint32_t(y));
            }
            // The last row in the file is the picture's top one when the rows run bottom-up.
            // Leaving out its padding changes the file only if the row's length is not already a
            // multiple of 4.
            if (!(variant.dropFinalPadding && i == height - 1))
                padRow(raw.pixels, start);
        }
    }
    f.bytes = WriteBmp(raw);
    return f;
}

// Encoded by the samples' own encoder: rows bottom-up, each closed by end-of-line but the last,
// closed by end-of-bitmap.
std::vector<uint8_t> EncodeRle(const std::vector<uint8_t>& indexes, int width, int height,
                               Encoding encoding)
{
    // Only the indexes matter to the coding, so no palette is given. Any encoding but Rle4 is
    // coded as RLE8.
    const IndexedBitmap picture{width, height, indexes, {}};
    return EncodeRunLength(picture, encoding == Encoding::Rle4 ? RunLength::Rle4 : RunLength::Rle8);
}

// Cycles through four kinds of line, then ends in a cut literal instead of end-of-bitmap.
std::vector<uint8_t> SparseRle(int width, int height, Encoding encoding)
{
    const bool nibbles = encoding == Encoding::Rle4;
    // The top quarter is left to the missing end-of-bitmap.
    const int drawn = std::max(1, height - height / 4);
    Bytes out;
    int line = 0;
    // line is the row, counted from the bottom, where the drawing position stands. Each branch
    // must end its line and advance the count by as many rows as its commands climb, or the two
    // drift apart.
    while (line < drawn) {
        const uint32_t value = uint32_t(line * 37 + 5) & 255;
        switch (line % 4) {
        case 0:  // a run past the right edge, which must not wrap
            // A run's count is one byte, so a long one is split: a width of 300 makes runs of 255
            // and 52.
            for (int left = width + 7; left > 0; left -= 255)
                putCommand(out, uint32_t(std::min(left, 255)), value);
            putCommand(out, 0, 0);
            line += 1;
            break;
        case 1: {  // a literal, then the line ends early
            // The lower bound keeps the count clear of the commands 0 to 2, the upper one keeps it
            // in a byte.
            const int count = std::clamp(width / 2, 3, 255);
            std::vector<uint8_t> literal(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                literal[size_t(i)] = uint8_t((value + uint32_t(i) * 3) & (nibbles ? 15 : 255));
            putLiteral(out, literal.data(), count, nibbles);
            putCommand(out, 0, 0);
            line += 1;
            break;
        }
        case 2: {  // a delta over one or two lines, a run where it lands
            const int up = 1 + (line / 4) % 2;
            putCommand(out, 2, value);
            putCommand(out, 0, 2);
            putCommand(out, uint32_t(1 + line % 5), uint32_t(up));
            putCommand(out, 3, value ^ 0x5A);
            putCommand(out, 0, 0);
            line += up + 1;
            break;
        }
        default: {  // an odd literal of five, padded, and a short run
            const uint8_t literal[5] = {1, 2, 3, 4, 5};
            putLiteral(out, literal, 5, nibbles);
            putCommand(out, 4, value);
            putCommand(out, 0, 0);
            line += 1;
            break;
        }
        }
    }
    // Promises nine pixels but only two bytes follow, too few in either encoding, and the data
    // stops there.
    putCommand(out, 0, 9);
    putCommand(out, 0x12, 0x34);
    return out;
}

// Names the first pixel, or the size, in which the pictures differ.
std::string Difference(const Bitmap& expected, const Bitmap& actual)
{
    char text[160];
    // The pixel count is checked along with the size, so that the loops below cannot read past the
    // end of the actual picture.
    if (expected.width != actual.width || expected.height != actual.height ||
        actual.pixels.size() != size_t(actual.width) * size_t(actual.height)) {
        std::snprintf(text, sizeof text, "size %dx%d (%zu pixels), expected %dx%d", actual.width,
                      actual.height, actual.pixels.size(), expected.width, expected.height);
        return text;
    }
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X, expected %08X", x, y,
                              actual.pixel(x, y), expected.pixel(x, y));
                return text;
            }
    return {};
}

// Makes a fresh directory under the system's temporary directory.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "muralo-bmp-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place. If it fails, path_ stays empty and the
    // destructor removes nothing.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

// Removes the directory and its files.
TempDir::~TempDir()
{
    if (!path_.empty()) {
        // With an error code to fill, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

// Writes a file into the directory and returns its path.
std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    const std::string file = path_ + "/" + name;
    // An existing file of that name is replaced. The stream closes on return, before the caller
    // can use the path.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

}  // namespace bmpfix
