// The program's icon, the bitmap writer of the sample generator (read back through the
// program's own decoder) and the sample catalogue.

#include "platform/image/bitmap.h"
#include "platform/forms/picture.h"
#include "platform/icon.h"
#include "tests/unit/bmp_fixtures.h"
#include "tools/bmp_headers.h"
#include "tools/bmp_writer.h"
#include "tools/catalogue.h"
#include "tools/drawing.h"
#include "tools/icon_files.h"
#include "tools/indexed_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <variant>
#include <vector>

// A sample's row prints as its file name (the type is the tools', so this stands beside it).
void PrintTo(const SampleSpec& sample, std::ostream* out)
{
    *out << sample.fileName;
}

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the value from single bytes, low one first, so the result does not hang on the host's
// byte order: 0x34, 0x12 gives 0x1234. Nothing checks the range, so a caller must know that at + 1
// lies inside the bytes.
uint32_t le16(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}
// The low half comes first and the high half two bytes later; four bytes from at must exist.
uint32_t le32(const Bytes& b, size_t at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}
// The same 32 bits taken as signed, for fields that may be negative: a top-down height of 3 rows
// is stored as 0xFFFFFFFD and reads back as -3.
int32_t sle32(const Bytes& b, size_t at)
{
    return int32_t(le32(b, at));
}

// The 16 VGA colours written out here, so that the icon is checked against the standard
// palette and not against the table it was drawn with.
const std::set<uint32_t> kStandardVga = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Pixels are 0xAARRGGBB; the three channel readers shift and mask, so the alpha byte never leaks
// into a result.
int red(uint32_t p)
{
    return int((p >> 16) & 0xFF);
}
int green(uint32_t p)
{
    return int((p >> 8) & 0xFF);
}
int blue(uint32_t p)
{
    return int(p & 0xFF);
}

// 16-bit pixels keep 5, 6 and 5 bits; how a decoder fills the rest is its own affair.
uint32_t top565(uint32_t p)
{
    // Drops the low 3, 2 and 3 bits and packs the rest, so colours that differ only in the dropped
    // bits come out equal: reds 0x80 and 0x87 both give 16.
    return uint32_t(red(p) >> 3) << 11 | uint32_t(green(p) >> 2) << 5 | uint32_t(blue(p) >> 3);
}

// Like bmpfix::Difference, gives an empty string for a match, but compares only the bits a 16-bit
// pixel keeps. It stops at the first pixel that differs, going row by row from the top.
std::string difference565(const Bitmap& expected, const Bitmap& actual)
{
    // Sizes are settled first, since the loop reads both pictures at the coordinates of the
    // expected one.
    if (expected.width != actual.width || expected.height != actual.height)
        return bmpfix::Difference(expected, actual);
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            if (top565(expected.pixel(x, y)) != top565(actual.pixel(x, y)))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") differs in its top bits";
    return {};
}

// ---- The icon ----

TEST(ProgramIconTest, WindowIconKeepsToTheStandardVgaColours)
{
    const Bitmap icon = DrawProgramIcon(kProgramIconSize);
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.pixels.size(), 32u * 32u);
    std::set<uint32_t> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The assertion ends the test at the first foreign colour, so a wholly wrong icon
            // gives one message and not a thousand.
            ASSERT_TRUE(kStandardVga.count(icon.pixel(x, y))) << "pixel (" << x << ", " << y << ")";
            used.insert(icon.pixel(x, y));
        }
    // A flat picture in one VGA colour would pass the loop above; the count of distinct colours
    // rules that out.
    EXPECT_GE(used.size(), 8u) << "the scene should show frame, sky, sun, mountain, snow and sea";
    // Compared as sets, so the order of the drawing table plays no part here, only which colours
    // it holds.
    EXPECT_EQ(std::set<uint32_t>(kVgaColours.begin(), kVgaColours.end()), kStandardVga);
}

// Places of the scene, as fractions of the side, that lie in the same part at every size.
struct Landmark {
    const char* name;
    // Measured from the left edge, and v from the top. Both must stay below 1, or the pixel looked
    // up would fall outside the icon.
    double u;
    double v;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    bool (*looksRight)(uint32_t);
};

// The conditions compare channels loosely instead of naming exact colours, since only the window
// icon is held to the VGA palette. They still tell parts apart: dark red 0x800000 is no sun, as
// its red of 128 is not above 150.
const Landmark kLandmarks[] = {
    {"lit gilt at the top", 0.5, 0.07,
     [](uint32_t p) { return red(p) > 150 && red(p) > blue(p) + 60 && green(p) > blue(p) + 30; }},
    {"shaded gilt at the bottom", 0.5, 0.93,
     [](uint32_t p) { return red(p) < 190 && red(p) > blue(p) + 60; }},
    {"sun", 0.69, 0.29, [](uint32_t p) { return red(p) > 150 && green(p) < 120 && blue(p) < 100; }},
    {"sky", 0.2, 0.2, [](uint32_t p) { return blue(p) > red(p); }},
    {"snow under the summit", 0.5, 0.36,
     [](uint32_t p) { return red(p) > 200 && green(p) > 200 && blue(p) > 200; }},
    {"mountain", 0.5, 0.55, [](uint32_t p) { return blue(p) > red(p) + 60 && red(p) < 100; }},
    {"sea", 0.3, 0.85, [](uint32_t p) { return blue(p) >= red(p) && blue(p) >= green(p); }},
};

// The parameter is the side of the icon in pixels.
class ProgramIconSizeTest : public testing::TestWithParam<int> {};

TEST_P(ProgramIconSizeTest, DrawsTheSameSceneOpaque)
{
    const int size = GetParam();
    const Bitmap icon = DrawProgramIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    ASSERT_EQ(icon.pixels.size(), size_t(size) * size_t(size));
    // The top byte of each pixel must be 0xFF: no size may leave a transparent or half-covered
    // pixel, not even at the edges.
    EXPECT_TRUE(std::all_of(icon.pixels.begin(), icon.pixels.end(),
                            [](uint32_t p) { return p >> 24 == 0xFF; }));
    for (const Landmark& mark : kLandmarks) {
        // Truncation picks the pixel that holds the point: the sun at (0.69, 0.29) is pixel (22,
        // 9) at size 32 and (176, 74) at size 256.
        const uint32_t p = icon.pixel(int(mark.u * size), int(mark.v * size));
        EXPECT_TRUE(mark.looksRight(p))
            << mark.name << " at size " << size << " is " << std::hex << p;
    }
}

// The suffix becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, hence "Size48" and not a bare label with spaces.
INSTANTIATE_TEST_SUITE_P(ThemeSizes, ProgramIconSizeTest, testing::Values(32, 48, 64, 128, 256),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Size" + std::to_string(info.param);
                         });

// Sides outside the theme's list must still give side times side pixels, down to a single one.
// Zero and negative sides must give no pixels; a negative side turned into an unsigned count would
// ask for a huge picture.
TEST(ProgramIconTest, OddSizesAreDrawnAndEmptyOnesAreEmpty)
{
    EXPECT_EQ(DrawProgramIcon(16).pixels.size(), 256u);
    EXPECT_EQ(DrawProgramIcon(1).pixels.size(), 1u);
    EXPECT_TRUE(DrawProgramIcon(0).pixels.empty());
    EXPECT_TRUE(DrawProgramIcon(-5).pixels.empty());
}

// The window icon for finer screens is the 32-pixel icon drawn again: at 32 the same pixels; at
// 48 and 64 its colours only, each device pixel the colour of the icon pixel it lies in except
// along the edges of the parts, which run finer than the icon's pixels.
TEST(ProgramIconTest, TheWindowIconOnFinerPixelsIsTheSameIconWithFinerEdges)
{
    const Bitmap icon = DrawProgramIcon(kProgramIconSize);
    EXPECT_EQ(bmpfix::Difference(icon, DrawWindowIcon(kProgramIconSize)), "");
    for (const int pixels : {48, 64}) {
        const Bitmap finer = DrawWindowIcon(pixels);
        ASSERT_EQ(finer.width, pixels);
        ASSERT_EQ(finer.height, pixels);
        // Counts the device pixels whose colour equals that of the icon pixel they lie in.
        int sameAsIcon = 0;
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x) {
                const uint32_t p = finer.pixel(x, y);
                ASSERT_TRUE(kStandardVga.count(p))
                    << pixels << ": pixel (" << x << ", " << y << ")";
                // Multiplying before dividing maps a device pixel to its icon pixel without
                // fractions: at 48 pixels, x = 47 gives 1504 / 48 = 31, the last column. The
                // comparison adds 1 or 0.
                sameAsIcon += p == icon.pixel(x * 32 / pixels, y * 32 / pixels);
            }
        const int all = pixels * pixels;
        // At 48 pixels, 1958 of the 2304 must agree; at 64, 3481 of the 4096. The bound leaves
        // room for finer edges, but not for a shifted or different scene.
        EXPECT_GE(sameAsIcon, all * 85 / 100) << pixels << ": not the same scene";
        // Full agreement would mean that the 32-pixel icon was merely enlarged, so at least one
        // pixel has to differ.
        EXPECT_LT(sameAsIcon, all) << pixels << ": no edge finer than the icon's pixels";
    }
}

TEST(ProgramIconTest, EveryWindowSharesTheOneWindowIcon)
{
    const Picture first = ProgramIcon();
    const Picture second = ProgramIcon();
    // Checked before the comparison, which two empty pictures could pass, and before the bitmap is
    // dereferenced below.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.bitmap(), second.bitmap());
    EXPECT_EQ(bmpfix::Difference(DrawProgramIcon(kProgramIconSize), *first.bitmap()), "");
}

TEST(IconFilesTest, WindowIconBitmapIsFourBitsWithTheVgaPaletteInOrder)
{
    const Bytes bmp = EncodeWindowIconBmp();
    // 14 bytes of file header, 40 of info header and 16 palette entries of 4 bytes: 118 bytes must
    // exist before the reads below, which do not check their range.
    ASSERT_GE(bmp.size(), 54u + 64u);
    EXPECT_EQ(le16(bmp, 28), 4u);
    EXPECT_EQ(le32(bmp, 46), 0u) << "a full palette is written with biClrUsed 0";
    // An entry is stored as blue, green, red and a zero byte, so read as one number it is
    // 0x00RRGGBB; the alpha of the table's colour is masked off to match.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(le32(bmp, 54 + 4 * i), kVgaColours[i] & 0xFFFFFF) << "palette entry " << i;
    // Reading the file back checks the indexes and the row order, which the header and palette
    // checks above do not touch.
    const auto decoded = DecodeBmp(bmp);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(bmpfix::Difference(DrawProgramIcon(kProgramIconSize), *decoded), "");
}

TEST(IconFilesTest, ThemeIconsGoWhereTheHicolorThemeLooks)
{
    EXPECT_EQ(ThemeIconPath(16), "icons/hicolor/16x16/apps/muralo.png");
    EXPECT_EQ(ThemeIconPath(256), "icons/hicolor/256x256/apps/muralo.png");
}

// ---- The bitmap writer ----

// Indexes with a long run (longer than one RLE code holds), a stretch of two alternating
// indexes, runs of two and a stretch of noise, so that both RLE modes and their limits are
// met; every row starts differently.
IndexedBitmap testIndexes(int width, int height, int colours)
{
    IndexedBitmap picture;
    picture.width = width;
    picture.height = height;
    // The multiplier is odd, so entries stay distinct after the remainder cuts them to 24 bits,
    // and a wrong index shows as a wrong colour. The remainder is taken before the alpha is joined
    // on.
    for (int i = 0; i < colours; ++i)
        picture.palette.push_back(0xFF000000u | uint32_t(i * 0x0B1D37 + 0x102030) % 0x1000000u);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pattern repeats every 400 pixels and moves by 37 a row. In row 0 at width 300,
            // pixels 0 to 269 are one run, which needs two codes as a code holds at most 255; in
            // row 4 the first segment is 148, so the run has 122 pixels left.
            const int segment = (x + 37 * y) % 400;
            int index = 0;
            // The remainders by colours keep each index inside the palette however short it is.
            // The noise branch relies on HashUnit staying below 1: a value of 1 would give an
            // index one past the last entry.
            if (segment < 270)
                index = y % colours;
            else if (segment < 300)
                index = (segment % 2) ? 1 % colours : (y + 1) % colours;
            else if (segment < 320)
                index = (segment / 2) % colours;
            else
                index = int(HashUnit(x, y, 1) * colours);
            // One byte a pixel, row after row from the top, so colours may be at most 256.
            picture.indexes.push_back(uint8_t(index));
        }
    }
    return picture;
}

Bitmap testColours(int width, int height)
{
    Bitmap picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(0xFF000000u | uint32_t(HashUnit(x, y, 2) * 0x1000000));
    return picture;
}

// One row of the writer's tables: what to ask the encoder for, and what the header must then say.
struct FormatCase {
    const char* name;
    // Which alternative is held decides the source picture as well: indexes with a palette, or
    // plain colours.
    std::variant<PaletteFormat, DirectFormat> format;
    BmpRowOrder order;
    int bitCount;
    // The value expected in the header; 3 also means that three colour masks follow the header.
    uint32_t compression;
    int colours;  // palette entries, for the formats with a palette
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FormatCase& row)
{
    return out << row.name;
}

// Short palettes, 5 entries of 16 and 40 of 256, stand beside full ones because the header must
// state their count, while a full one is written as 0.
const FormatCase kUncompressed[] = {
    {"Bits1", PaletteFormat::Bits1, BmpRowOrder::BottomUp, 1, 0, 2},
    {"Bits1TopDown", PaletteFormat::Bits1, BmpRowOrder::TopDown, 1, 0, 2},
    {"Bits4", PaletteFormat::Bits4, BmpRowOrder::BottomUp, 4, 0, 16},
    {"Bits4ShortPalette", PaletteFormat::Bits4, BmpRowOrder::TopDown, 4, 0, 5},
    {"Bits8", PaletteFormat::Bits8, BmpRowOrder::BottomUp, 8, 0, 256},
    {"Bits8ShortPalette", PaletteFormat::Bits8, BmpRowOrder::TopDown, 8, 0, 40},
    {"Bits16", DirectFormat::Bits16, BmpRowOrder::BottomUp, 16, 3, 0},
    {"Bits24", DirectFormat::Bits24, BmpRowOrder::BottomUp, 24, 0, 0},
    {"Bits24TopDown", DirectFormat::Bits24, BmpRowOrder::TopDown, 24, 0, 0},
    {"Bits32", DirectFormat::Bits32, BmpRowOrder::BottomUp, 32, 0, 0},
};

// All bottom-up: the encoder must refuse run-length data in top-down order, as the refusal test
// below demands.
const FormatCase kRunLength[] = {
    {"Rle4", PaletteFormat::Rle4, BmpRowOrder::BottomUp, 4, 2, 16},
    {"Rle4ShortPalette", PaletteFormat::Rle4, BmpRowOrder::BottomUp, 4, 2, 3},
    {"Rle8", PaletteFormat::Rle8, BmpRowOrder::BottomUp, 8, 1, 256},
    {"Rle8ShortPalette", PaletteFormat::Rle8, BmpRowOrder::BottomUp, 8, 1, 7},
};

// Widths that meet every padding of a row, and one wider than an RLE run.
const int kWidths[] = {1, 2, 3, 5, 7, 8, 13, 31, 33, 300};

class BmpWriterTest : public testing::TestWithParam<FormatCase> {
protected:
    // A written file together with the picture that decoding it must give back.
    struct Encoded {
        Bytes bytes;
        Bitmap expected;
    };

    // Makes the test picture for the current format and encodes it. A refusal by the encoder comes
    // back as empty bytes, not as a failure, so tests check the size before they read fields.
    Encoded encode(int width, int height) const
    {
        const FormatCase& c = GetParam();
        Encoded result;
        if (const auto* format = std::get_if<PaletteFormat>(&c.format)) {
            const IndexedBitmap picture = testIndexes(width, height, c.colours);
            result.bytes = EncodeBmp(picture, *format, c.order).value_or(Bytes{});
            // The expected colours come from the indexes and palette directly, without passing
            // through the file.
            result.expected = ToBitmap(picture);
        } else {
            // Kept at full depth even for 16 bits, where the file cannot hold the low bits; the
            // decoding test therefore compares that format by its top bits only.
            result.expected = testColours(width, height);
            result.bytes = EncodeBmp(result.expected, std::get<DirectFormat>(c.format), c.order)
                               .value_or(Bytes{});
        }
        return result;
    }
};

TEST_P(BmpWriterTest, DecodesToThePictureAtEveryWidth)
{
    const bool sixteen = GetParam().bitCount == 16;
    for (const int width : kWidths) {
        const Encoded e = encode(width, 4);
        ASSERT_FALSE(e.bytes.empty()) << "width " << width;
        const auto decoded = DecodeBmp(e.bytes);
        ASSERT_TRUE(decoded) << "width " << width;
        const std::string diff = sixteen ? difference565(e.expected, *decoded)
                                         : bmpfix::Difference(e.expected, *decoded);
        EXPECT_EQ(diff, "") << "width " << width;
    }
}

// Works out each header field from the format's row in the table and compares it with the stored
// one. The fields sit at fixed offsets, so the order of the checks follows the file.
TEST_P(BmpWriterTest, HeadersDescribeTheFileExactly)
{
    const FormatCase& c = GetParam();
    for (const int width : kWidths) {
        const int height = 3;
        const Bytes b = encode(width, height).bytes;
        ASSERT_GE(b.size(), 54u) << "width " << width;
        const uint32_t offBits = le32(b, 10);
        // Three masks of 4 bytes, which push the pixels back by 12.
        const size_t masks = c.compression == 3 ? 12 : 0;
        // For example 16 colours in 4 bits, but not 5. The depth is tested first, so the shift is
        // made only for depths of 8 bits or less.
        const bool fullPalette = c.bitCount <= 8 && c.colours == (1 << c.bitCount);
        const size_t paletteBytes = 4 * size_t(c.colours);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), b.size()) << "bfSize, width " << width;
        EXPECT_EQ(le32(b, 6), 0u) << "reserved";
        // For 40 colours in 8 bits this is 54 + 0 + 160 = 214, for 16-bit pixels 54 + 12 + 0 = 66.
        EXPECT_EQ(offBits, 54 + masks + paletteBytes) << "bfOffBits, width " << width;
        EXPECT_EQ(le32(b, 14), 40u);
        EXPECT_EQ(sle32(b, 18), width);
        // The sign of the height is what tells a reader the row order: 3 rows top-down are stored
        // as -3.
        EXPECT_EQ(sle32(b, 22), c.order == BmpRowOrder::TopDown ? -height : height);
        EXPECT_EQ(le16(b, 26), 1u) << "planes";
        EXPECT_EQ(int(le16(b, 28)), c.bitCount);
        EXPECT_EQ(le32(b, 30), c.compression);
        // The stored size covers all bytes after the offset, row padding and run-length end codes
        // included.
        EXPECT_EQ(le32(b, 34), b.size() - offBits) << "biSizeImage, width " << width;
        EXPECT_EQ(le32(b, 46), fullPalette || c.colours == 0 ? 0u : uint32_t(c.colours))
            << "biClrUsed";
        if (masks) {
            // Five bits of red at the top, six of green, five of blue at the bottom, the same
            // split that top565 makes.
            EXPECT_EQ(le32(b, 54), 0xF800u);
            EXPECT_EQ(le32(b, 58), 0x07E0u);
            EXPECT_EQ(le32(b, 62), 0x001Fu);
        }
    }
}

// The two derived suites share encode() but not the tests above, which GoogleTest ties to the
// suite they name. Each takes only the table its tests make sense for: padding for plain rows, the
// end code for run-length data.
class UncompressedBmpTest : public BmpWriterTest {};
class RunLengthBmpTest : public BmpWriterTest {};

TEST_P(UncompressedBmpTest, RowsArePaddedWithZerosToFourBytes)
{
    const FormatCase& c = GetParam();
    for (const int width : kWidths) {
        const int height = 3;
        const Bytes b = encode(width, height).bytes;
        // At width 5 and 4 bits a row has 20 bits: 3 bytes, padded to a stride of 4.
        const size_t rowBytes = (size_t(width) * size_t(c.bitCount) + 7) / 8;
        const size_t stride = (rowBytes + 3) / 4 * 4;
        // An assertion, since the loop below indexes by the stride and would read past the end of
        // a shorter file.
        ASSERT_EQ(b.size() - le32(b, 10), stride * height) << "width " << width;
        for (int row = 0; row < height; ++row) {
            const size_t start = le32(b, 10) + size_t(row) * stride;
            // The bits of a last byte that no pixel fills are zero too.
            const int spareBits = int(rowBytes * 8 - size_t(width) * size_t(c.bitCount));
            // Pixels fill a byte from its high end, so the spare bits are the low ones: with 4
            // spare bits the mask is 0x0F.
            if (spareBits > 0) {
                EXPECT_EQ(b[start + rowBytes - 1] & ((1 << spareBits) - 1), 0) << "width " << width;
            }
            for (size_t i = rowBytes; i < stride; ++i)
                EXPECT_EQ(b[start + i], 0) << "width " << width << " row " << row << " byte " << i;
        }
    }
}

TEST_P(RunLengthBmpTest, DataIsCompressedAndEndsTheBitmap)
{
    const FormatCase& c = GetParam();
    const Bytes b = encode(300, 20).bytes;
    // 300 pixels fill whole bytes at 4 and at 8 bits, so no rounding up to a byte is needed: the
    // strides are 152 and 300. The data must then stay under 1520 and 3000 bytes for the 20 rows.
    const size_t stride = (300 * size_t(c.bitCount) / 8 + 3) / 4 * 4;
    EXPECT_LT(b.size() - le32(b, 10), stride * 20 / 2) << "two thirds of every row are runs";
    ASSERT_GE(b.size(), 2u);
    // The pair 0, 1 is the end-of-bitmap code, and nothing may follow it.
    EXPECT_EQ(b[b.size() - 2], 0);
    EXPECT_EQ(b[b.size() - 1], 1);
}

// Used for all the instantiations below; names must differ within a table, as GoogleTest rejects
// repeated ones.
std::string formatName(const testing::TestParamInfo<FormatCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Uncompressed, BmpWriterTest, testing::ValuesIn(kUncompressed), formatName);
INSTANTIATE_TEST_SUITE_P(RunLength, BmpWriterTest, testing::ValuesIn(kRunLength), formatName);
INSTANTIATE_TEST_SUITE_P(Formats, UncompressedBmpTest, testing::ValuesIn(kUncompressed),
                         formatName);
INSTANTIATE_TEST_SUITE_P(Formats, RunLengthBmpTest, testing::ValuesIn(kRunLength), formatName);

// Starts from a picture the writer can hold and spoils one thing in each case, so that a refusal
// has one cause.
TEST(BmpWriterRefusalTest, RefusesWhatNoBitmapCanHold)
{
    IndexedBitmap picture = testIndexes(4, 2, 16);
    struct Case {
        const char* name;
        IndexedBitmap picture;
        PaletteFormat format;
        BmpRowOrder order;
    };
    // Only the palette grows; the indexes still point at the first 16 entries. The limit is thus
    // on the palette's size and not on the indexes in use.
    IndexedBitmap seventeen = picture;
    seventeen.palette.push_back(0xFF123456);
    IndexedBitmap noPalette = picture;
    noPalette.palette.clear();
    // Keeps a valid palette, so that the lack of pixels alone must lead to the refusal.
    IndexedBitmap empty;
    empty.palette = picture.palette;
    const Case cases[] = {
        {"RLE4 top-down", picture, PaletteFormat::Rle4, BmpRowOrder::TopDown},
        {"RLE8 top-down", picture, PaletteFormat::Rle8, BmpRowOrder::TopDown},
        {"17 colours in 4 bits", seventeen, PaletteFormat::Bits4, BmpRowOrder::BottomUp},
        {"16 colours in 1 bit", picture, PaletteFormat::Bits1, BmpRowOrder::BottomUp},
        {"no palette", noPalette, PaletteFormat::Bits8, BmpRowOrder::BottomUp},
        {"no pixels", empty, PaletteFormat::Bits8, BmpRowOrder::BottomUp},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(EncodeBmp(c.picture, c.format, c.order)) << c.name;
    // The overload for direct colours must refuse an empty picture as well.
    EXPECT_FALSE(EncodeBmp(Bitmap{}, DirectFormat::Bits24));
}

// Needs four bytes from at on; they are joined low byte first.
uint32_t fieldAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
        uint32_t(bytes[at + 3]) << 24;
}

// The benchmark writes its large pictures as the headers and then the rows one by one.
TEST(BmpHeadersTest, AFileWrittenRowByRowIsTheWholeFileAndItsOffsetsAreItsOwn)
{
    for (const BmpHeader header : {BmpHeader::Core, BmpHeader::Os2Short, BmpHeader::Os2,
                                   BmpHeader::Info, BmpHeader::V4, BmpHeader::V5}) {
        BmpFields fields;
        fields.header = header;
        fields.width = 3;
        fields.height = 2;
        fields.bitCount = 8;
        fields.palette = {0x102030, 0x405060, 0x708090};
        // Two bytes between the colour table and the pixels, not zero: a pixel offset that left
        // them out would be wrong by 2.
        fields.gap = {0xA5, 0xA5};
        // Two rows of three indexes, each filled up to 4 bytes by a zero.
        fields.pixels = {0, 1, 2, 0, 2, 1, 0, 0};
        const std::vector<uint8_t> whole = WriteBmp(fields);
        // The size of the pixels is passed in ahead, because the start of the file already states
        // the size of the whole.
        std::vector<uint8_t> streamed = BmpFileStart(fields, fields.pixels.size());
        const size_t start = streamed.size();
        streamed.insert(streamed.end(), fields.pixels.begin(), fields.pixels.end());
        SCOPED_TRACE(int(header));
        EXPECT_EQ(streamed, whole);
        EXPECT_EQ(fieldAt(whole, 2), whole.size()) << "the file's size";
        EXPECT_EQ(fieldAt(whole, 10), start) << "the pixels' offset";
        // The core header's colour table has no fourth byte in its entries.
        const size_t entryBytes = header == BmpHeader::Core ? 3 : 4;
        // The header's own size is its first field, at 14. With the info header this gives 14 + 40
        // + 12 + 2 = 68, with the core header 14 + 12 + 9 + 2 = 37.
        EXPECT_EQ(start, 14 + fieldAt(whole, 14) + 3 * entryBytes + 2) << "header, table, gap";
    }
}

// The colours appear as blue, green, blue, then red, green, blue, so red becomes entry 2 although
// it starts the second row. Three colours fit a limit of exactly 3; with a limit of 2 there must
// be no result, not a picture with colours dropped.
TEST(IndexedBitmapTest, IndexesColoursInOrderOfFirstAppearanceUpToTheLimit)
{
    Bitmap picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const auto indexed = IndexColours(picture, 3);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->palette, (std::vector<uint32_t>{0xFF0000FF, 0xFF00FF00, 0xFFFF0000}));
    EXPECT_EQ(indexed->indexes, (std::vector<uint8_t>{0, 1, 0, 2, 1, 0}));
    EXPECT_FALSE(IndexColours(picture, 2));
}

TEST(IndexedBitmapTest, SnapsEachPixelToTheNearestEntry)
{
    Bitmap picture;
    picture.width = 4;
    picture.height = 1;
    // Each pixel is a little off one entry: 0x7F7F7F is 1 a channel from the grey, and 0xFF2000 is
    // 32 in green from the red. None matches exactly, so a plain lookup would find nothing.
    picture.pixels = {0xFF101010, 0xFFF0F0F0, 0xFF7F7F7F, 0xFFFF2000};
    const std::vector<uint32_t> palette = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFFF0000};
    const IndexedBitmap snapped = SnapToPalette(picture, palette);
    EXPECT_EQ(snapped.indexes, (std::vector<uint8_t>{0, 1, 2, 3}));
    // The palette must come back in the order given, or the indexes would mean other colours.
    EXPECT_EQ(snapped.palette, palette);
}

// ---- The sample catalogue ----

class SampleTest : public testing::TestWithParam<SampleSpec> {};

TEST_P(SampleTest, FileDecodesToTheDrawing)
{
    const SampleSpec& sample = GetParam();
    // Drawn once and used both as the encoder's input and as the expected result.
    const Bitmap drawn = sample.draw(sample.width, sample.height);
    const auto bytes = EncodeSample(sample, drawn);
    ASSERT_TRUE(bytes) << "its colours do not fit its layout";
    const auto decoded = DecodeBmp(*bytes);
    ASSERT_TRUE(decoded);
    // The alternative is checked first, since std::get throws when the variant holds the other
    // type.
    const bool sixteen = std::holds_alternative<DirectFormat>(sample.format) &&
        std::get<DirectFormat>(sample.format) == DirectFormat::Bits16;
    EXPECT_EQ(sixteen ? difference565(drawn, *decoded) : bmpfix::Difference(drawn, *decoded), "");
}

// A suite of its own, because only samples meant as tiles have to repeat.
class TileSampleTest : public testing::TestWithParam<SampleSpec> {};

TEST_P(TileSampleTest, RepeatsWithoutASeam)
{
    const SampleSpec& sample = GetParam();
    const Bitmap tile = sample.draw(sample.width, sample.height);
    // Asks for the drawing at twice the size, which must be the tile four times over: pixel
    // (width, 0) has to equal pixel (0, 0). A drawing that stretched to the size it is given would
    // fail.
    const Bitmap twice = sample.draw(2 * sample.width, 2 * sample.height);
    for (int y = 0; y < twice.height; ++y)
        for (int x = 0; x < twice.width; ++x)
            ASSERT_EQ(twice.pixel(x, y), tile.pixel(x % tile.width, y % tile.height))
                << "pixel (" << x << ", " << y << ")";
}

TEST_P(SampleTest, NameIsUpperCaseEightDotThree)
{
    const std::string name = GetParam().fileName;
    const size_t dot = name.find('.');
    // An assertion, as substr below throws when given npos.
    ASSERT_NE(dot, std::string::npos);
    EXPECT_GE(dot, 1u);
    EXPECT_LE(dot, 8u);
    // The search finds the first dot, so this also rules out a second dot in the name.
    EXPECT_EQ(name.substr(dot), ".BMP");
    EXPECT_TRUE(std::all_of(name.begin(), name.begin() + long(dot),
                            [](char ch) { return std::isupper(ch) || std::isdigit(ch); }));
}

std::vector<SampleSpec> tileSamples()
{
    std::vector<SampleSpec> tiles;
    for (const SampleSpec& sample : SampleCatalogue())
        if (sample.use == SampleUse::Tile)
            tiles.push_back(sample);
    return tiles;
}

// Cuts the name at its dot, which GoogleTest does not take in a test name. Two samples that differ
// only after the dot would clash here.
std::string sampleName(const testing::TestParamInfo<SampleSpec>& info)
{
    const std::string name = info.param.fileName;
    return name.substr(0, name.find('.'));
}

// The begin and end come from two separate calls, so SampleCatalogue() has to refer to the same
// storage each time.
INSTANTIATE_TEST_SUITE_P(Catalogue, SampleTest,
                         testing::ValuesIn(SampleCatalogue().begin(), SampleCatalogue().end()),
                         sampleName);
INSTANTIATE_TEST_SUITE_P(Catalogue, TileSampleTest, testing::ValuesIn(tileSamples()), sampleName);

// Goes over the catalogue once, gathering names, layouts and encoded sizes, and judges the totals
// after the loop. The sets drop duplicates, so their sizes count distinct values.
TEST(SampleCatalogueTest, ShowsEveryLayoutInAFewMegabytes)
{
    std::set<std::string> names;
    std::set<int> paletteFormats;
    std::set<int> directFormats;
    bool topDown = false;
    size_t total = 0;
    for (const SampleSpec& sample : SampleCatalogue()) {
        names.insert(sample.fileName);
        if (const auto* f = std::get_if<PaletteFormat>(&sample.format))
            paletteFormats.insert(int(*f));
        else
            directFormats.insert(int(std::get<DirectFormat>(sample.format)));
        topDown = topDown || sample.order == BmpRowOrder::TopDown;
        // A sample that cannot be encoded adds nothing to the total; SampleTest is where it fails.
        total +=
            EncodeSample(sample, sample.draw(sample.width, sample.height)).value_or(Bytes{}).size();
    }
    EXPECT_EQ(names.size(), SampleCatalogue().size()) << "file names repeat";
    EXPECT_GE(SampleCatalogue().size(), 8u);
    EXPECT_LE(SampleCatalogue().size(), 12u);
    EXPECT_EQ(paletteFormats.size(), 5u) << "1, 4, RLE4, 8 and RLE8 bits";
    EXPECT_EQ(directFormats.size(), 3u) << "16, 24 and 32 bits";
    EXPECT_TRUE(topDown);
    // The limit is 4 MiB, 4194304 bytes, for all the encoded files together.
    EXPECT_LT(total, 4u << 20);
}

}  // namespace
