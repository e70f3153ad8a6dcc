// The bitmaps Windows and today's programs write beyond the classic ones: alpha masks of the
// version 4 and 5 headers and BI_ALPHABITFIELDS over the background, 2-bit (Windows CE) and
// 64-bit pixels, OS/2's RLE24, Huffman 1D and bitmap arrays, JPEG and PNG files held as a
// bitmap's pixels, and the version 5 header's profile: embedded, converted; linked, never
// opened. Whole pictures against what the files say, thumbnails against the whole averaged to
// the bit.

#include "file_bytes.h"
#include "find_on_path.h"
#include "pixel_difference.h"
#include "run_program.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"
#include "tools/bmp_headers.h"
#include "tools/icc_profiles.h"
#include "tools/jpeg_writer.h"
#include "tools/png_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr uint32_t kGrey = 0xFFC0C0C0, kBlack = 0xFF000000;

uint32_t over(uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t background)
{
    auto mix = [&](uint32_t c, int shift) {
        return (c * a + ((background >> shift) & 0xFF) * (255 - a) + 127) / 255;
    };
    return 0xFF000000u | mix(r, 16) << 16 | mix(g, 8) << 8 | mix(b, 0);
}

// A bitmap's pixels and what they must show over a background.
struct Written {
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    std::function<uint32_t(int x, int y, uint32_t background)> expected;
};

struct FormatRow {
    const char* name;
    std::function<Written()> make;
};

void PrintTo(const FormatRow& row, std::ostream* out)
{
    *out << row.name;
}

// 32-bit pixels with an alpha mask (GIMP's and Windows' own), in the header given.
Written alphaMasks32(BmpHeader header, uint32_t compression)
{
    BmpFields f;
    f.header = header;
    f.width = 6;
    f.height = -4;  // top-down
    f.bitCount = 32;
    f.compression = compression;
    f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    auto colour = [](int x, int y) {
        return std::array<uint32_t, 4>{uint32_t(40 * x), uint32_t(60 * y), 200, uint32_t(51 * x)};
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const auto [r, g, b, a] = colour(x, y);
            PutLe32(f.pixels, a << 24 | r << 16 | g << 8 | b);
        }
    return {WriteBmp(f), 6, 4, [colour](int x, int y, uint32_t background) {
                const auto [r, g, b, a] = colour(x, y);
                return over(r, g, b, a, background);
            }};
}

// 16-bit pixels of four bits a channel, alpha among them (BI_ALPHABITFIELDS, 40-byte header).
Written alphaMasks16()
{
    BmpFields f;
    f.width = 4;
    f.height = 2;
    f.bitCount = 16;
    f.compression = kBmpAlphaBitfields;
    f.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            PutLe16(f.pixels, uint32_t(4 * x + 3) << 12 | 0xF00 | uint32_t(y * 15) << 4 | 0x8);
    }
    return {WriteBmp(f), 4, 2, [](int x, int y, uint32_t background) {
                // Bottom-up: the first row written is the last one shown.
                const uint32_t fileRow = uint32_t(1 - y);
                return over(255, fileRow * 255, 0x88, (4 * uint32_t(x) + 3) * 17, background);
            }};
}

// Two bits a pixel, four palette entries (Windows CE).
Written twoBits()
{
    BmpFields f;
    f.width = 7;
    f.height = 3;
    f.bitCount = 2;
    f.palette = {0x102030, 0xF08040, 0x20C0E0, 0xFFFFFF};
    for (int y = 0; y < 3; ++y) {
        uint32_t bits = 0;
        for (int x = 0; x < 7; ++x)
            bits |= uint32_t((x + y) % 4) << (30 - 2 * x);
        for (int shift : {24, 16, 8, 0})
            f.pixels.push_back(uint8_t(bits >> shift));
    }
    const std::vector<uint32_t> palette = f.palette;
    return {WriteBmp(f), 7, 3, [palette](int x, int y, uint32_t) {
                return 0xFF000000u | palette[size_t((x + (2 - y)) % 4)];
            }};
}

uint8_t srgbOfLinear(double light)
{
    const double v = light <= 0.0031308 ? 12.92 * light : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// 16 bits a channel of linear light, 1.0 at 8192, and alpha.
Written sixtyFourBits()
{
    BmpFields f;
    f.header = BmpHeader::V5;
    f.width = 3;
    f.height = 1;
    f.bitCount = 64;
    const uint16_t values[3][4] = {{8192, 4096, 0, 8192}, {2048, 8192, 100, 4096}, {0, 0, 0, 0}};
    for (const auto& p : values)
        for (uint16_t v : p)
            PutLe16(f.pixels, v);
    return {WriteBmp(f), 3, 1, [values](int x, int, uint32_t background) {
                const auto& p = values[x];
                return over(srgbOfLinear(p[2] / 8192.0), srgbOfLinear(p[1] / 8192.0),
                            srgbOfLinear(p[0] / 8192.0), uint32_t(std::lround(p[3] / 8192.0 * 255)),
                            background);
            }};
}

// OS/2's RLE24, in its own header or a 40-byte one: a run and a literal (cut at the right edge)
// on the bottom row, its end, a delta over the middle one, a run on the top row, then the end;
// undrawn pixels black.
Written rle24(BmpHeader header)
{
    BmpFields f;
    f.header = header;
    f.width = 5;
    f.height = 3;
    f.bitCount = 24;
    f.compression = kBmpOs2Rle24;
    f.pixels = {3, 0x10, 0x20, 0x30,                          // 3 pixels of blue 10 green 20 red 30
                0, 3,    1,    2,    3, 4, 5, 6, 7, 8, 9, 0,  // 3 literal pixels, padded
                0, 0,                                         // end of the row
                0, 2,    1,    1,                             // right 1, up 1
                2, 0xAA, 0xBB, 0xCC, 0, 1};                   // 2 pixels, end of bitmap
    return {WriteBmp(f), 5, 3, [](int x, int y, uint32_t) -> uint32_t {
                if (y == 2) {  // the bottom row
                    const uint32_t literal[3] = {0x030201, 0x060504, 0x090807};
                    return 0xFF000000u | (x < 3 ? 0x302010u : x < 5 ? literal[x - 3] : 0);
                }
                if (y == 0 && (x == 1 || x == 2))
                    return 0xFFCCBBAAu;
                return kBlack;
            }};
}

// Rows of runs of every length the fax code has a code for, both colours, from the bottom as
// the bitmap stores them: 1 to 63; make-up lengths (64 to 2560) with and without a remainder;
// a row all white, one all black, one that starts black. Pixels are true where black.
std::vector<std::vector<bool>> faxRows(int width)
{
    std::vector<std::pair<bool, int>> runs;  // black or white, and its length, alternating
    for (int k = 1; k < 64; ++k)
        runs.insert(runs.end(), {{false, k}, {true, k}});
    for (int k = 1; k <= 40; ++k)
        runs.insert(runs.end(),
                    {{false, 64 * k + k * 7 % 40},
                     {true, 64 * k},
                     {false, 64 * k},
                     {true, 64 * k + k * 5 % 40}});
    // A row takes the runs while they fit, and the rest of it is a run of the other colour.
    std::vector<std::vector<bool>> rows(1);
    const auto finish = [&] {
        std::vector<bool>& row = rows.back();
        row.resize(size_t(width), row.empty() ? false : !row.back());
    };
    for (const auto& [black, length] : runs) {
        if (int(rows.back().size()) + length > width) {
            finish();
            rows.emplace_back();
        }
        rows.back().insert(rows.back().end(), size_t(length), black);
    }
    finish();
    rows.push_back(std::vector<bool>(size_t(width), false));
    rows.push_back(std::vector<bool>(size_t(width), true));
    std::vector<bool> startsBlack(size_t(width), false);
    std::fill_n(startsBlack.begin(), 5, true);
    rows.push_back(startsBlack);
    return rows;
}

// OS/2's Huffman 1D, in its own header or a 40-byte one: rows coded by ImageMagick's Group 3
// fax writer (end-of-line codes before the rows, the return-to-control codes after them), index
// 0 white; the palette's two colours are not black and white, so that it shows where it is
// not used. ImageMagick widens a fax's rows to 1728 pixels: these are wider.
Written huffman1D(BmpHeader header)
{
    char directory[] = "/tmp/muralo-fax-XXXXXX";
    EXPECT_NE(mkdtemp(directory), nullptr);
    constexpr int kWidth = 2603;
    const std::vector<std::vector<bool>> rows = faxRows(kWidth);
    const int height = int(rows.size());
    std::string pbm = "P4\n" + std::to_string(kWidth) + " " + std::to_string(height) + "\n";
    for (const std::vector<bool>& row : rows) {
        std::string bytes(size_t(kWidth + 7) / 8, '\0');
        for (int x = 0; x < kWidth; ++x)
            if (row[size_t(x)])
                bytes[size_t(x) / 8] = char(bytes[size_t(x) / 8] | 0x80 >> (x & 7));
        pbm += bytes;
    }
    const std::string source = std::string(directory) + "/rows.pbm";
    const std::string coded = std::string(directory) + "/rows.g3";
    WriteFileBytes(source, std::vector<uint8_t>(pbm.begin(), pbm.end()));
    const ProgramRun run =
        RunProgram({FindOnPath("convert").value_or("convert"), source, "g3:" + coded}, {});
    EXPECT_EQ(run.status, 0) << run.err;
    BmpFields f;
    f.header = header;
    f.width = kWidth;
    f.height = height;
    f.bitCount = 1;
    f.compression = kBmpOs2Huffman1D;
    f.palette = {0x2040A0, 0xE0C020};
    f.pixels = ReadFileBytes(coded);
    std::filesystem::remove_all(directory);
    return {WriteBmp(f), kWidth, height, [rows, height](int x, int y, uint32_t) {
                return rows[size_t(height - 1 - y)][size_t(x)] ? 0xFFE0C020u : 0xFF2040A0u;
            }};
}

// An OS/2 bitmap array of one 24-bit bitmap: the array's header before the bitmap, whose pixel
// offset counts from the array's start.
Written bitmapArray()
{
    BmpFields f;
    f.header = BmpHeader::Os2;
    f.width = 2;
    f.height = 2;
    for (uint8_t v : {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0})
        f.pixels.push_back(v);
    std::vector<uint8_t> bitmap = WriteBmp(f);
    std::vector<uint8_t> array = {'B', 'A'};
    PutLe32(array, 14);
    PutLe32(array, 0);  // no next bitmap
    PutLe16(array, 1024);
    PutLe16(array, 768);
    const uint32_t offBits = uint32_t(bitmap[10]) | uint32_t(bitmap[11]) << 8;
    bitmap[10] = uint8_t(offBits + 14);
    bitmap[11] = uint8_t((offBits + 14) >> 8);
    array.insert(array.end(), bitmap.begin(), bitmap.end());
    return {array, 2, 2, [](int x, int y, uint32_t) {
                const uint32_t rows[2][2] = {{0xFF090807, 0xFF0C0B0A}, {0xFF030201, 0xFF060504}};
                return rows[y][x];
            }};
}

class BmpFormatTest : public platformtest::PlatformFixture,
                      public ::testing::WithParamInterface<FormatRow> {};

TEST_P(BmpFormatTest, ShowsWhatTheFileSays)
{
    const Written w = GetParam().make();
    WriteFileBytes(path("b.bmp"), w.bytes);
    const std::optional<ImageInfo> info = ReadImageInfo(path("b.bmp"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, ImageFormat::Bmp);
    EXPECT_EQ(info->width, w.width);
    EXPECT_EQ(info->height, w.height);
    for (uint32_t background : {kGrey, kBlack}) {
        const std::optional<Bitmap> whole = LoadImageFile(path("b.bmp"), background);
        ASSERT_TRUE(whole);
        ASSERT_EQ(whole->width, w.width);
        ASSERT_EQ(whole->height, w.height);
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x)
                EXPECT_EQ(whole->pixel(x, y), w.expected(x, y, background))
                    << x << "," << y << " over " << std::hex << background;
        for (auto [tw, th] : {std::pair{2, 1}, {13, 9}}) {
            const Bitmap averaged = StretchAverage(*whole, tw, th);
            const std::optional<Bitmap> fromFile =
                LoadImageThumbnail(path("b.bmp"), tw, th, background);
            const std::optional<Bitmap> fromMemory =
                DecodeImageThumbnail(w.bytes, tw, th, background);
            ASSERT_TRUE(fromFile && fromMemory);
            EXPECT_EQ(fromFile->pixels, averaged.pixels) << tw << " x " << th;
            EXPECT_EQ(fromMemory->pixels, averaged.pixels) << tw << " x " << th;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BmpFormatTest,
    ::testing::Values(
        FormatRow{"V4AlphaMask", [] { return alphaMasks32(BmpHeader::V4, kBmpBitfields); }},
        FormatRow{"V5AlphaMask", [] { return alphaMasks32(BmpHeader::V5, kBmpBitfields); }},
        FormatRow{"InfoAlphaBitfields",
                  [] { return alphaMasks32(BmpHeader::Info, kBmpAlphaBitfields); }},
        FormatRow{"AlphaBitfields16", alphaMasks16}, FormatRow{"TwoBits", twoBits},
        FormatRow{"SixtyFourBits", sixtyFourBits},
        FormatRow{"Os2Rle24", [] { return rle24(BmpHeader::Os2); }},
        FormatRow{"Os2Rle24InA40ByteHeader", [] { return rle24(BmpHeader::Info); }},
        FormatRow{"Os2BitmapArray", bitmapArray},
        FormatRow{"Os2Huffman1D", [] { return huffman1D(BmpHeader::Os2); }},
        FormatRow{"Os2Huffman1DInA40ByteHeader", [] { return huffman1D(BmpHeader::Info); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Four quadrants: red, green at the top; blue, white below.
Bitmap quadrants(int width, int height)
{
    Bitmap b{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.pixels[size_t(y) * size_t(width) + size_t(x)] = y < height / 2
                ? (x < width / 2 ? 0xFFFF0000 : 0xFF00FF00)
                : (x < width / 2 ? 0xFF0000FF : 0xFFFFFFFF);
    return b;
}

class BmpHoldingTest : public platformtest::PlatformFixture {
protected:
    // The file held as the pixels of a 40-byte-header bitmap of the given compression.
    std::vector<uint8_t> held(const std::vector<uint8_t>& file, uint32_t compression)
    {
        BmpFields f;
        f.width = 64;
        f.height = 48;
        f.bitCount = 0;
        f.compression = compression;
        f.pixels = file;
        return WriteBmp(f);
    }
};

// BI_JPEG and BI_PNG: the bitmap shows the file it holds, as that file's own decoder shows it,
// whole and in thumbnails, from memory and from a file.
TEST_F(BmpHoldingTest, AJpegOrPngHeldAsPixelsIsDecodedAsItself)
{
    const std::optional<std::vector<uint8_t>> jpeg = EncodeJpeg(quadrants(64, 48), 90);
    ASSERT_TRUE(jpeg);
    ASSERT_TRUE(WritePngWithAlpha(quadrants(64, 48), path("q.png")));
    const std::vector<uint8_t> png = ReadFileBytes(path("q.png"));
    for (const auto& [name, inner, compression] :
         {std::tuple{"jpeg", *jpeg, kBmpJpeg}, std::tuple{"png", png, kBmpPng}}) {
        const std::vector<uint8_t> bmp = held(inner, compression);
        WriteFileBytes(path("h.bmp"), bmp);
        const std::optional<Bitmap> own = DecodeImage(inner, kGrey);
        ASSERT_TRUE(own) << name;
        const std::optional<ImageInfo> info = ReadImageInfo(path("h.bmp"));
        ASSERT_TRUE(info) << name;
        EXPECT_EQ(info->width, 64) << name;
        const std::optional<Bitmap> whole = LoadImageFile(path("h.bmp"), kGrey);
        ASSERT_TRUE(whole) << name;
        EXPECT_EQ(whole->pixels, own->pixels) << name;
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(path("h.bmp"), 8, 6, kGrey);
        ASSERT_TRUE(thumbnail) << name;
        EXPECT_EQ(thumbnail->pixels, DecodeImageThumbnail(inner, 8, 6, kGrey)->pixels) << name;
        // The bitmap decoder on its own draws no row of them.
        EXPECT_FALSE(DecodeBmp(bmp)) << name;
        // A PNG named as a JPEG is refused, not guessed.
        EXPECT_FALSE(DecodeImage(held(inner, compression == kBmpJpeg ? kBmpPng : kBmpJpeg), kGrey))
            << name;
    }
}

// A version 5 header's embedded profile converts the colours, of 24-bit pixels and of a
// palette alike; a linked one names a file that is never opened: the colours stay as stored.
TEST_F(BmpHoldingTest, AVersion5ProfileIsConvertedWhenEmbeddedAndNeverOpenedWhenLinked)
{
    const std::vector<uint8_t> icc = RgbProfile(kDisplayP3Primaries, 2.2);
    WriteFileBytes(path("p3.icc"), icc);
    const uint32_t colour = 0xFFC85028;
    const uint32_t expected = ConvertedToSrgb(icc, colour);
    ASSERT_GT(PixelDifference(expected, colour), 8);
    for (uint16_t bits : {24, 8}) {
        BmpFields f;
        f.header = BmpHeader::V5;
        f.width = 4;
        f.height = 2;
        f.bitCount = bits;
        if (bits == 8) {
            f.palette = {colour & 0xFFFFFF};
            f.pixels.assign(8, 0);
        } else {
            for (int i = 0; i < 8; ++i)
                for (int shift : {0, 8, 16})
                    f.pixels.push_back(uint8_t(colour >> shift));
        }
        f.colourSpace = kBmpProfileEmbedded;
        f.profile = icc;
        const std::vector<uint8_t> embedded = WriteBmp(f);
        f.colourSpace = kBmpProfileLinked;
        const std::string name = path("p3.icc");
        f.profile.assign(name.begin(), name.end());
        f.profile.push_back(0);
        const std::vector<uint8_t> linked = WriteBmp(f);
        for (const auto& [bytes, shown] : {std::pair{embedded, expected}, {linked, colour}}) {
            WriteFileBytes(path("v5.bmp"), bytes);
            const std::optional<Bitmap> whole = LoadImageFile(path("v5.bmp"), kGrey);
            const std::optional<Bitmap> small = LoadImageThumbnail(path("v5.bmp"), 2, 1, kGrey);
            ASSERT_TRUE(whole && small) << bits;
            EXPECT_LE(PixelDifference(whole->pixel(1, 1), shown), 1) << bits << " bits";
            EXPECT_LE(PixelDifference(small->pixel(0, 0), shown), 1) << bits << " bits";
        }
    }
}

}  // namespace
