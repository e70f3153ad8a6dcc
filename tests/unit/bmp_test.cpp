// The Windows bitmap decoder: every variant pixel by pixel, row order, channel scaling,
// run-length corner cases, refusals on every entry point, and files that are not files.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"
#include "platform/image/placed_picture.h"
#include "platform/forms/picture.h"
#include "tests/unit/bmp_fixtures.h"
#include "tests/unit/platform_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

using namespace bmpfix;
using Bytes = std::vector<uint8_t>;

// Expected pixels are written as 0xAARRGGBB, and decoded ones are fully opaque, so black still has
// 0xFF in its top byte.
constexpr uint32_t kBlack = 0xFF000000u;

struct Size {
    int width;
    int height;
};

// Odd widths catch bit packing and row padding; 1 x 1 catches the smallest of everything.
constexpr Size kVariantSizes[] = {{1, 1}, {2, 3}, {5, 3}, {17, 9}, {33, 4}, {8, 8}};

// Runs once for each entry of AllVariants; a new variant added there gets both tests below without
// further code.
class BmpVariantTest : public ::testing::TestWithParam<BmpVariant> {};

TEST_P(BmpVariantTest, DecodesEveryPixelAsWritten)
{
    for (const Size size : kVariantSizes) {
        // MakeBmp returns the file bytes together with the pixels they should decode to, so the
        // reference does not pass through the decoder under test.
        const BmpFixture f = MakeBmp(GetParam(), size.width, size.height);
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const std::optional<Bitmap> decoded = DecodeBmp(f.bytes);
        // ASSERT rather than EXPECT, because the next line dereferences the result; the first size
        // that fails to decode ends the test for this variant.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(Difference(f.expected, *decoded), "");
    }
}

// A part of the picture placed at its own size and at others is the whole decode averaged
// into that size and cut, for every variant: the rows a part does not read are passed over,
// bottom up and top down, and a run-length picture's rows added as its commands draw them.
TEST_P(BmpVariantTest, APartIsTheWholeDecodeAveragedAndCut)
{
    // The rectangle is left, top, width and height in the coordinates of the placed picture, not
    // of the file. The placed size is 64 bits wide because the last row below is 4,000,000,000
    // high, more than a signed 32-bit integer holds.
    struct PartRow {
        int64_t placedWidth, placedHeight;
        PixelRect part;
    };
    // The source is 37 x 23. The rows take a part at the picture's own size, its last row alone, a
    // part of a shrunk picture, a part of an enlarged one that ends exactly at the right and
    // bottom edges (40 + 50 = 90, 50 + 20 = 70), and three rows in the middle of an enormous
    // height. Those three all fall in source row 11, since 1,999,999,999 x 23 / 4,000,000,000 is
    // just under 11.5.
    const PartRow rows[] = {{37, 23, {5, 4, 20, 11}},
                            {37, 23, {0, 22, 37, 1}},
                            {20, 12, {3, 2, 14, 9}},
                            {90, 70, {40, 50, 50, 20}},
                            {5, 4'000'000'000, {1, 1'999'999'999, 3, 3}}};
    const TempDir dir;
    const BmpFixture f = MakeBmp(GetParam(), 37, 23);
    const std::string file = dir.write("PART.BMP", f.bytes);
    for (const PartRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.placedWidth << "x" << row.placedHeight << " at "
                                        << row.part.left << "," << row.part.top);
        // The file is opened afresh for each part, so no row depends on how far an earlier one has
        // read.
        const BmpFile open(file);
        const std::optional<Bitmap> part =
            BmpFilePart(open, row.placedWidth, row.placedHeight, row.part);
        // The reference is cut from the fixture's own pixels, so a decoding mistake cannot appear
        // on both sides and cancel out.
        const std::optional<Bitmap> expected =
            PlacedPart(f.expected, row.placedWidth, row.placedHeight, row.part);
        ASSERT_TRUE(part);
        ASSERT_TRUE(expected);
        EXPECT_EQ(Difference(*expected, *part), "");
    }
}

// The lambda names each instance after its variant. GoogleTest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, BmpVariantTest, ::testing::ValuesIn(AllVariants()),
                         [](const auto& info) { return info.param.name; });

// Blank rows of sparse run-length data, and rows it never reaches, in a part.
TEST(BmpRunLength, APartOfSparseDataIsTheWholeDecodeCut)
{
    // Both encodings go through the same body; bit count, compression, palette length and data
    // must change together, or the header would contradict the data.
    for (const Encoding encoding : {Encoding::Rle8, Encoding::Rle4}) {
        BmpFields raw;
        raw.width = 29;
        raw.height = 31;
        raw.bitCount = encoding == Encoding::Rle8 ? 8 : 4;
        raw.compression = encoding == Encoding::Rle8 ? kBmpRle8 : kBmpRle4;
        raw.palette = FixturePalette(encoding == Encoding::Rle8 ? 256 : 16);
        raw.pixels = SparseRle(29, 31, encoding);
        const Bytes bytes = WriteBmp(raw);
        const TempDir dir;
        const std::string file = dir.write("SPARSE.BMP", bytes);
        // The reference here is the decoder's own whole picture, so this test shows that the two
        // ways of reading agree. What the commands should draw is checked by the table of
        // run-length cases further down.
        const std::optional<Bitmap> whole = DecodeBmp(bytes);
        ASSERT_TRUE(whole);
        // The first entry keeps the picture's own 29 x 31 and cuts inside it. The second narrows
        // it to 13 columns while stretching it to 40 rows, and takes the full width of rows 10 to
        // 29, so averaging and repeating of rows meet in one part.
        for (const auto& [width, height, part] :
             {std::tuple{int64_t(29), int64_t(31), PixelRect{3, 2, 20, 25}},
              std::tuple{int64_t(13), int64_t(40), PixelRect{0, 10, 13, 20}}}) {
            // The temporary BmpFile lives until the end of this statement, which covers the whole
            // call; the bitmap is compared after the file object is gone.
            const std::optional<Bitmap> cut = BmpFilePart(BmpFile(file), width, height, part);
            ASSERT_TRUE(cut);
            EXPECT_EQ(Difference(*PlacedPart(*whole, width, height, part), *cut), "")
                << int(encoding) << ": " << width << "x" << height;
        }
    }
}

// A 1 x 2 picture whose file rows are red then blue.
Bytes twoRowFile(int32_t heightField)
{
    // The sign of heightField is passed on untouched, so the same pixel bytes can be read in
    // either row order.
    BmpFields raw;
    raw.width = 1;
    raw.height = heightField;
    // Each row is four bytes: blue, green, red and one that carries no colour. So 0, 0, 255 is red
    // and 255, 0, 0 is blue.
    raw.pixels = {0, 0, 255, 0, /* second row */ 255, 0, 0, 0};
    return WriteBmp(raw);
}

TEST(BmpRowOrder, PositiveHeightStoresTheBottomRowFirst)
{
    const std::optional<Bitmap> b = DecodeBmp(twoRowFile(2));
    ASSERT_TRUE(b.has_value());
    // The first row in the file is red and belongs at the bottom, so the top pixel is the blue
    // one.
    EXPECT_EQ(b->pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(b->pixel(0, 1), 0xFFFF0000u);
}

TEST(BmpRowOrder, NegativeHeightStoresTheTopRowFirst)
{
    const std::optional<Bitmap> b = DecodeBmp(twoRowFile(-2));
    ASSERT_TRUE(b.has_value());
    // The minus sign only selects the row order; the decoded bitmap reports the magnitude, and
    // code that uses its height need not handle negative values.
    EXPECT_EQ(b->height, 2);
    EXPECT_EQ(b->pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(b->pixel(0, 1), 0xFF0000FFu);
}

// One pixel written through a set of channel masks, with the colour it must become. A 5-bit 16
// gives 16 x 255 / 31 = 131.6, so 0x84; a 6-bit 32 gives 32 x 255 / 63 = 129.5, just above the
// half, so 0x82. A 10-bit 0x1FF is shifted down by two to 0x7F instead of being rounded up to
// 0x80.
struct MaskedPixel {
    const char* name;
    uint16_t bitCount;
    uint32_t compression;
    // Red, green and blue in that order; the fourth mask stays zero in every row of the table.
    // Rows with plain kBmpRgb leave all of them empty and rely on the fixed layout for their bit
    // count.
    std::array<uint32_t, 4> masks;
    // The pixel as a number; the test stores it low byte first.
    uint32_t value;
    uint32_t expected;
};

// Channels narrower than 8 bits are spread over 0 to 255 rounding to nearest; wider ones
// keep their top 8 bits.
const MaskedPixel kMaskedPixels[] = {
    {"555_white", 16, kBmpRgb, {}, 0x7FFF, 0xFFFFFFFF},
    {"555_top_bit_ignored", 16, kBmpRgb, {}, 0x8000, kBlack},
    {"555_ones", 16, kBmpRgb, {}, 0x0421, 0xFF080808},
    {"555_halves", 16, kBmpRgb, {}, 0x4210, 0xFF848484},
    {"555_channels_in_place", 16, kBmpRgb, {}, 0x7C00, 0xFFFF0000},
    {"565_white", 16, kBmpBitfields, {0xF800, 0x07E0, 0x001F}, 0xFFFF, 0xFFFFFFFF},
    {"565_green_6_bits", 16, kBmpBitfields, {0xF800, 0x07E0, 0x001F}, 0x0020, 0xFF000400},
    {"565_red_only", 16, kBmpBitfields, {0xF800, 0x07E0, 0x001F}, 0xF800, 0xFFFF0000},
    {"565_green_half", 16, kBmpBitfields, {0xF800, 0x07E0, 0x001F}, 0x0400, 0xFF008200},
    {"16_zero_mask_channel", 16, kBmpBitfields, {0xF800, 0, 0x001F}, 0xFFFF, 0xFFFF00FF},
    {"32_rgb_alpha_ignored", 32, kBmpRgb, {}, 0x00123456, 0xFF123456},
    {"32_rgb_any_fourth_byte", 32, kBmpRgb, {}, 0x7F654321, 0xFF654321},
    {"32_wide_full", 32, kBmpBitfields, {0x3FF00000, 0xFFC00, 0x3FF}, 0x3FFFFFFF, 0xFFFFFFFF},
    {"32_wide_top_bits", 32, kBmpBitfields, {0x3FF00000, 0xFFC00, 0x3FF}, 0x00000200, 0xFF000080},
    {"32_wide_drops_low_bits",
     32,
     kBmpBitfields,
     {0x3FF00000, 0xFFC00, 0x3FF},
     0x000001FF,
     0xFF00007F},
    {"32_swapped_masks", 32, kBmpBitfields, {0xFF, 0xFF00, 0xFF0000}, 0x00112233, 0xFF332211},
};

TEST(BmpMasks, ChannelsAreScaledToEightBits)
{
    for (const MaskedPixel& row : kMaskedPixels) {
        SCOPED_TRACE(row.name);
        BmpFields raw;
        raw.bitCount = row.bitCount;
        raw.compression = row.compression;
        raw.masks = row.masks;
        // Four bytes make one complete row at either depth: a 32-bit pixel fills them, and a
        // 16-bit pixel leaves two zero bytes of row padding.
        raw.pixels.assign(4, 0);
        // Low byte first: the 16-bit value 0x7C00 becomes the bytes 0x00, 0x7C.
        for (int i = 0; i < row.bitCount / 8; ++i)
            raw.pixels[size_t(i)] = uint8_t(row.value >> (8 * i));
        const std::optional<Bitmap> b = DecodeBmp(WriteBmp(raw));
        ASSERT_TRUE(b.has_value());
        // The failure message repeats the pixel in hexadecimal, since GoogleTest prints integers
        // in decimal and the channels would be hard to tell apart.
        EXPECT_EQ(b->pixel(0, 0), row.expected) << std::hex << b->pixel(0, 0);
    }
}

TEST(BmpPalette, PixelOffsetZeroMeansRightAfterThePalette)
{
    BmpFixture f = MakeBmp({"info_8bpp", BmpHeader::Info, Encoding::Indexed8}, 7, 3);
    // Only the offset field changes, so the fixture's expected pixels still hold. Taken literally,
    // zero would make the decoder read the file header as pixels.
    f.raw.offBits = 0;
    const std::optional<Bitmap> b = DecodeBmp(WriteBmp(f.raw));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(Difference(f.expected, *b), "");
}

TEST(BmpPalette, CorePaletteEntriesAreThreeBytes)
{
    BmpFields raw;
    raw.header = BmpHeader::Core;
    raw.width = 2;
    raw.bitCount = 1;
    // Entries are 0xRRGGBB, without alpha; the decoder adds the opaque top byte.
    raw.palette = {0x102030, 0xA0B0C0};
    raw.pixels = {0x40, 0, 0, 0};  // pixel 0 index 0, pixel 1 index 1
    const Bytes bytes = WriteBmp(raw);
    // Checks the fixture before the decoder: 14 bytes of file header, 12 of core header, two
    // entries of 3 bytes and one 4-byte row make 36. Four-byte entries would make 38, and the test
    // would no longer show what its name says.
    ASSERT_EQ(bytes.size(), 14u + 12 + 6 + 4);
    const std::optional<Bitmap> b = DecodeBmp(bytes);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(b->pixel(1, 0), 0xFFA0B0C0u);
}

// A run-length stream and the picture it must draw. The stream runs from the bottom row upwards
// while the expected rows are listed from the top, so the first commands describe the last string.
struct RleCase {
    const char* name;
    Encoding encoding;
    int width;
    int height;
    // Raw command bytes, deliberately cut short or overlong in some cases; nothing is added to
    // them when the file is written.
    Bytes data;
    std::vector<const char*> rows;  // top row first, one hex digit per palette index
};

// A non-zero first byte is a run of that many pixels; after a zero, 0 ends the line, 1 ends the
// picture, 2 moves by the next two bytes, and 3 or more counts literal pixels padded to an even
// number of bytes. In delta_moves_right_and_up, one pixel of 1 leaves the position at column 1;
// moving 2 right and 1 up puts the 3 in column 3 of the middle row. Pixels that no command reaches
// take palette entry 0.
const RleCase kRleCases[] = {
    {"end_of_line_early", Encoding::Rle8, 4, 2, {3, 5, 0, 0, 2, 7, 0, 1}, {"7700", "5550"}},
    {"end_of_line_then_end_of_bitmap",
     Encoding::Rle8,
     2,
     2,
     {2, 1, 0, 0, 2, 2, 0, 0, 0, 1},
     {"22", "11"}},
    {"delta_moves_right_and_up",
     Encoding::Rle8,
     4,
     3,
     {1, 1, 0, 2, 2, 1, 1, 3, 0, 1},
     {"0000", "0003", "1000"}},
    {"delta_within_the_line", Encoding::Rle8, 5, 1, {1, 2, 0, 2, 2, 0, 2, 4, 0, 1}, {"20044"}},
    {"delta_over_two_lines",
     Encoding::Rle8,
     2,
     3,
     {1, 6, 0, 2, 0, 2, 1, 9, 0, 1},
     {"09", "00", "60"}},
    {"delta_past_the_top_stops", Encoding::Rle8, 2, 2, {1, 4, 0, 2, 0, 5, 1, 7}, {"00", "40"}},
    {"cut_delta", Encoding::Rle8, 2, 1, {1, 3, 0, 2, 1}, {"30"}},
    {"absolute_odd_length_is_padded",
     Encoding::Rle8,
     5,
     1,
     {0, 3, 1, 2, 3, 0, 2, 9, 0, 1},
     {"12399"}},
    {"absolute_even_length_has_no_pad",
     Encoding::Rle8,
     5,
     1,
     {0, 4, 1, 2, 3, 4, 1, 8, 0, 1},
     {"12348"}},
    {"rle4_absolute_three_nibbles",
     Encoding::Rle4,
     4,
     1,
     {0, 3, 0x12, 0x30, 1, 0x50, 0, 1},
     {"1235"}},
    {"rle4_absolute_five_nibbles_padded",
     Encoding::Rle4,
     6,
     1,
     {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x60, 0, 1},
     {"123456"}},
    {"rle4_run_alternates_nibbles", Encoding::Rle4, 6, 1, {5, 0xAB, 0, 1}, {"ababa0"}},
    {"rle4_literal_past_the_edge",
     Encoding::Rle4,
     3,
     1,
     {0, 5, 0x12, 0x34, 0x50, 0, 0, 1},
     {"123"}},
    {"run_past_the_edge_does_not_wrap",
     Encoding::Rle8,
     3,
     2,
     {5, 4, 0, 0, 1, 6, 0, 1},
     {"600", "444"}},
    {"absolute_past_the_edge_is_clipped",
     Encoding::Rle8,
     2,
     2,
     {0, 3, 7, 8, 9, 0, 0, 0, 1, 1, 0, 1},
     {"10", "78"}},
    {"data_past_the_top_is_ignored", Encoding::Rle8, 2, 1, {2, 3, 0, 0, 2, 5, 0, 0, 0, 1}, {"33"}},
    {"missing_end_of_bitmap", Encoding::Rle8, 3, 3, {3, 2, 0, 0, 1, 5}, {"000", "500", "222"}},
    {"end_of_bitmap_early", Encoding::Rle8, 2, 3, {2, 1, 0, 1, 2, 2}, {"00", "00", "11"}},
    {"cut_literal_is_ignored", Encoding::Rle8, 4, 2, {2, 3, 0, 4, 5, 6}, {"0000", "3300"}},
    {"cut_command", Encoding::Rle8, 2, 1, {1, 3, 1}, {"30"}},
};

// The palette is passed in so that the caller can build the expected colours from the very entries
// written to the file.
Bytes rleFile(const RleCase& c, const std::vector<uint32_t>& palette)
{
    BmpFields raw;
    raw.width = c.width;
    raw.height = c.height;
    raw.bitCount = c.encoding == Encoding::Rle4 ? 4 : 8;
    raw.compression = c.encoding == Encoding::Rle4 ? kBmpRle4 : kBmpRle8;
    raw.palette = palette;
    raw.pixels = c.data;
    return WriteBmp(raw);
}

TEST(BmpRunLength, CornerCasesDrawWhatTheDataSays)
{
    // Sixteen entries serve both encodings, because the expected rows use one hex digit per pixel;
    // a run-length 8 case that draws an index above 15 would need another notation.
    const std::vector<uint32_t> palette = FixturePalette(16);
    for (const RleCase& c : kRleCases) {
        SCOPED_TRACE(c.name);
        Bitmap expected{c.width, c.height, {}};
        // Rows are appended top first, the order in which Bitmap keeps its pixels. A digit such as
        // 'b' becomes index 11, and the opaque alpha is added because palette entries have none.
        for (const char* row : c.rows)
            for (int x = 0; x < c.width; ++x)
                expected.pixels.push_back(
                    0xFF000000u | palette[size_t(std::stoi(std::string(1, row[x]), nullptr, 16))]);
        const std::optional<Bitmap> b = DecodeBmp(rleFile(c, palette));
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(Difference(expected, *b), "");
        // The thumbnail must treat every odd stream as the full decode does. The sources run from
        // 2 to 6 columns and 1 to 3 rows, so a 3 x 2 target both enlarges and shrinks them.
        const std::optional<Bitmap> thumbnail = DecodeBmpThumbnail(rleFile(c, palette), 3, 2);
        ASSERT_TRUE(thumbnail.has_value());
        EXPECT_EQ(Difference(StretchAverage(*b, 3, 2), *thumbnail), "");
    }
}

// A file that must be refused; the name also becomes its file name on disk, so it has to be unique
// and free of slashes.
struct Refusal {
    const char* name;
    Bytes bytes;
};

// The fields are taken by value, so each change starts again from an untouched base. The plain
// function pointer accepts only lambdas without captures.
Bytes mutated(BmpFields raw, void (*change)(BmpFields&))
{
    change(raw);
    return WriteBmp(raw);
}

Bytes cut(Bytes bytes, size_t length)
{
    // The minimum matters: resize with a larger length would append zero bytes and lengthen the
    // file instead of cutting it.
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
}

// Overwrites four bytes in place, low byte first, without changing the length. The caller must
// pass an offset with all four bytes inside the file, as nothing here checks it.
Bytes withWord(Bytes bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
    return bytes;
}

// Starts from three small pictures that decode and spoils them in one respect at a time, so that a
// refusal points to the rule being tested. A new entry should keep to that, or another check may
// refuse the file first and hide the one intended.
std::vector<Refusal> refusals()
{
    const BmpFields rgb =
        MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 3, 3).raw;  // 36 pixel bytes
    // Also the source of truncated_palette, which keeps only 100 bytes after the two headers and
    // so ends inside the colour table.
    const BmpFields indexed = MakeBmp({"", BmpHeader::Info, Encoding::Indexed8}, 4, 2).raw;
    const BmpFields rle = MakeBmp({"", BmpHeader::Info, Encoding::Rle8}, 4, 2).raw;
    const Bytes good = WriteBmp(rgb);
    // The info header follows the 14 bytes of file header and begins with its own size, which the
    // last two entries overwrite.
    const size_t infoStart = 14;
    return {
        {"empty", {}},
        {"signature_only", {'B', 'M'}},
        {"truncated_file_header", cut(good, 10)},
        {"truncated_info_header", cut(good, 30)},
        {"truncated_palette", cut(WriteBmp(indexed), 14 + 40 + 100)},
        {"truncated_pixels", cut(good, good.size() - 4)},
        {"truncated_masks",
         cut(mutated(rgb,
                     [](BmpFields& r) {
                         r.bitCount = 32;
                         r.compression = kBmpBitfields;
                         // The cut leaves 8 bytes after the 40-byte header, room for two of the
                         // three colour masks.
                         r.pixels.clear();
                     }),
             14 + 40 + 8)},
        {"pixel_offset_past_the_end", withWord(good, 10, uint32_t(good.size()))},
        {"rle_without_data", mutated(rle, [](BmpFields& r) { r.pixels.clear(); })},
        {"lower_case_signature",
         [&] {
             Bytes b = good;
             b[0] = 'b';
             b[1] = 'm';
             return b;
         }()},
        {"os2_bitmap_array",
         [&] {
             Bytes b = good;
             // Turns the signature into "BA", leaving an otherwise complete bitmap behind it.
             b[1] = 'A';
             return b;
         }()},
        {"png_file", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D',
                      'R',  0,   0,   0,   1,    0,    0,    0,    1, 8, 2, 0,  0,   0}},
        {"zero_width", mutated(rgb, [](BmpFields& r) { r.width = 0; })},
        {"zero_height", mutated(rgb, [](BmpFields& r) { r.height = 0; })},
        {"negative_width", mutated(rgb, [](BmpFields& r) { r.width = -3; })},
        {"height_int_min", mutated(rgb, [](BmpFields& r) { r.height = INT_MIN; })},
        {"width_int_min", mutated(rgb, [](BmpFields& r) { r.width = INT_MIN; })},
        {"core_zero_height",
         mutated(rgb,
                 [](BmpFields& r) {
                     r.header = BmpHeader::Core;
                     r.height = 0;
                 })},
        {"100000_square", mutated(rgb, [](BmpFields& r) { r.width = r.height = 100000; })},
        {"100000_square_top_down",
         mutated(rgb,
                 [](BmpFields& r) {
                     r.width = 100000;
                     // The size limit has to look at the magnitude of the height: a product with
                     // the negative value would come out below any limit.
                     r.height = -100000;
                 })},
        {"just_over_256_mib",
         mutated(rgb,
                 [](BmpFields& r) {
                     r.width = 8192;
                     // 8192 x 8193 x 4 bytes is 32 KiB, one decoded row, more than 256 MiB. The
                     // pixel data is not enlarged to match; the limit test further down uses a
                     // complete file.
                     r.height = 8193;
                 })},
        {"widest_row_over_256_mib",
         mutated(rgb,
                 [](BmpFields& r) {
                     // The largest width a signed field holds. Four bytes per pixel come to nearly
                     // 8 GiB, which needs 64-bit arithmetic; in 32 bits the product would wrap
                     // round.
                     r.width = INT_MAX;
                     r.height = 1;
                 })},
        // A bitmap holding a JPEG or PNG has no rows for the bitmap decoder (the picture loader
        // hands them to the JPEG and PNG decoders).
        {"bi_jpeg",
         mutated(rgb,
                 [](BmpFields& r) {
                     r.bitCount = 0;
                     r.compression = kBmpJpeg;
                 })},
        {"bi_png",
         mutated(rgb,
                 [](BmpFields& r) {
                     r.bitCount = 0;
                     r.compression = kBmpPng;
                 })},
        {"compression_6", mutated(rgb, [](BmpFields& r) { r.compression = 6; })},
        {"compression_huge", mutated(rgb, [](BmpFields& r) { r.compression = 0xFFFFFFFF; })},
        {"bitfields_with_24_bits",
         mutated(rgb, [](BmpFields& r) { r.compression = kBmpBitfields; })},
        {"rle8_with_4_bits", mutated(rle, [](BmpFields& r) { r.bitCount = 4; })},
        {"rle4_with_8_bits", mutated(rle, [](BmpFields& r) { r.compression = kBmpRle4; })},
        {"rle_top_down", mutated(rle, [](BmpFields& r) { r.height = -r.height; })},
        {"bit_count_0", mutated(rgb, [](BmpFields& r) { r.bitCount = 0; })},
        {"bit_count_2_in_a_core_header",
         mutated(indexed,
                 [](BmpFields& r) {
                     r.header = BmpHeader::Core;
                     r.bitCount = 2;
                 })},
        {"bit_count_64_cut_short", mutated(rgb, [](BmpFields& r) { r.bitCount = 64; })},
        {"core_16_bits",
         mutated(rgb,
                 [](BmpFields& r) {
                     r.header = BmpHeader::Core;
                     r.bitCount = 16;
                 })},
        // Every Huffman 1D row takes at least 4 bits of code.
        {"os2_huffman_more_rows_than_its_bytes_code",
         mutated(indexed,
                 [](BmpFields& r) {
                     r.header = BmpHeader::Os2;
                     r.bitCount = 1;
                     // The value 3 stands for colour masks under an Info header and for Huffman 1D
                     // under an Os2 one, so the header kind must be changed along with it.
                     r.compression = 3;
                     // The indexed picture left 8 bytes of pixel data, 64 bits, which can code at
                     // most 16 rows at 4 bits each, far fewer than 1000.
                     r.height = 1000;
                 })},
        {"header_size_20", withWord(good, infoStart, 20)},
        {"header_size_huge", withWord(good, infoStart, 0xFFFFFFF0)},
    };
}

class BmpRefusalTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(BmpRefusalTest, EveryEntryPointGivesNothing)
{
    // A missing file and a refused one give the same empty result, so without a directory to write
    // in the file checks below would pass for the wrong reason.
    ASSERT_FALSE(dir.path().empty());
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        // Each refusal is written to disk as well, so that decoding from memory and from a file,
        // whole and as a thumbnail, must all agree.
        const std::string file = dir.write(std::string(r.name) + ".bmp", r.bytes);
        EXPECT_FALSE(DecodeBmp(r.bytes).has_value());
        EXPECT_FALSE(LoadBmpFile(file).has_value());
        EXPECT_FALSE(DecodeBmpThumbnail(r.bytes, 101, 65).has_value());
        EXPECT_FALSE(LoadBmpThumbnail(file, 101, 65).has_value());
    }
}

TEST_F(BmpRefusalTest, OnlyTheFinalRowPaddingMayBeMissing)
{
    // A row is 3 pixels x 3 bytes = 9, padded to 12. Dropping 3 bytes from the end loses only the
    // padding; dropping a fourth loses a byte of the last pixel.
    const Bytes good = MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 3, 3).bytes;  // 3 pad bytes
    EXPECT_TRUE(DecodeBmp(cut(good, good.size() - 3)).has_value());
    EXPECT_FALSE(DecodeBmp(cut(good, good.size() - 4)).has_value());
}

TEST_F(BmpRefusalTest, LimitIsTwoHundredFiftySixMebibytesOfPixels)
{
    // 8192 x 8192 at one bit per pixel: an 8 MiB file whose picture is exactly at the limit.
    BmpFields raw;
    // The limit counts decoded pixels at four bytes each: 8192 x 8192 x 4 is exactly 256 MiB,
    // however small the file is.
    raw.width = 8192;
    raw.height = 8192;
    raw.bitCount = 1;
    raw.palette = {0x000000, 0xFFFFFF};
    // 1024 bytes per row for 8192 rows, with every bit set. Each pixel is then palette entry 1,
    // white, and so is any average of them.
    raw.pixels.assign(size_t(8192) / 8 * 8192, 0xFF);
    const std::string atLimit = dir.write("limit.bmp", WriteBmp(raw));
    const std::optional<Bitmap> thumbnail = LoadBmpThumbnail(atLimit, 4, 4);
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->pixel(3, 3), 0xFFFFFFFFu);

    raw.height = 8193;
    // One more row of 1024 bytes keeps the file complete, so the refusal can only come from the
    // size. The target is still 4 x 4, which shows that the limit is on the source picture, not on
    // the thumbnail.
    raw.pixels.resize(raw.pixels.size() + 8192 / 8, 0xFF);
    EXPECT_FALSE(LoadBmpThumbnail(dir.write("over.bmp", WriteBmp(raw)), 4, 4).has_value());
}

class BmpFileTest : public ::testing::Test {
protected:
    TempDir dir;
    BmpFixture picture = MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 5, 4);
};

TEST_F(BmpFileTest, SpecialFilesNamedBmpGiveNothingWithoutBlocking)
{
    // No one opens the pipe for writing, so an ordinary blocking open for reading would wait for
    // ever and hang the test instead of failing it.
    const std::string fifo = dir.path() + "/fifo.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string devNull = dir.path() + "/null.bmp";
    // The name leads to a character device, so the kind of file has to be judged after following
    // the link.
    std::filesystem::create_symlink("/dev/null", devNull);
    const std::string directory = dir.path() + "/folder.bmp";
    std::filesystem::create_directory(directory);
    const std::string empty = dir.write("empty.bmp", {});
    const std::string dangling = dir.path() + "/dangling.bmp";
    std::filesystem::create_symlink(dir.path() + "/nowhere", dangling);

    // The last two are a path with no file behind it and an empty path; both must give nothing,
    // just like the special files.
    for (const std::string& path :
         {fifo, devNull, directory, empty, dangling, dir.path() + "/missing.bmp", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(LoadBmpFile(path).has_value());
        EXPECT_FALSE(LoadBmpThumbnail(path, 101, 65).has_value());
    }
}

// The counterpart of the test above: a link by itself is no reason to refuse, only what it leads
// to.
TEST_F(BmpFileTest, ReadsThroughASymlinkToARegularFile)
{
    const std::string target = dir.write("real.bmp", picture.bytes);
    const std::string link = dir.path() + "/link.bmp";
    std::filesystem::create_symlink(target, link);
    const std::optional<Bitmap> b = LoadBmpFile(link);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(Difference(picture.expected, *b), "");
}

// A picture for the window tests. A 24-bit row of 90,001 pixels takes 270,004 bytes with padding,
// over 256 KiB; one of 350,001 takes 1,050,004, over the largest window of 1 MiB, so a single row
// has to be put together from several windows.
struct LargeFile {
    BmpVariant variant;
    Size size;
};

// Larger than the read windows, and rows wider than some of them or all.
const LargeFile kLargeFiles[] = {
    {{"24bpp_640x480", BmpHeader::Info, Encoding::Rgb24}, {640, 480}},
    {{"24bpp_topdown_641x479", BmpHeader::Info, Encoding::Rgb24, Rows::TopDown}, {641, 479}},
    {{"32bpp_700x500", BmpHeader::Info, Encoding::Rgb32}, {700, 500}},
    {{"rle8_1500x900", BmpHeader::Info, Encoding::Rle8}, {1500, 900}},
    {{"rle4_1001x700", BmpHeader::V5, Encoding::Rle4}, {1001, 700}},
    {{"555_700x400", BmpHeader::Info, Encoding::Rgb555}, {700, 400}},
    {{"24bpp_rows_wider_than_small_windows", BmpHeader::Info, Encoding::Rgb24}, {90001, 3}},
    {{"24bpp_rows_wider_than_every_window", BmpHeader::Info, Encoding::Rgb24}, {350001, 2}},
};

// The windows' size is process-wide: each test that changes it puts it back.
struct WindowSize {
    explicit WindowSize(size_t bytes) { SetReadWindowBytes(bytes); }
    // Restores the maximum, not the size found on entry, so these objects should not be nested:
    // the inner one would undo the outer one's setting.
    ~WindowSize() { SetReadWindowBytes(kMaxReadWindowBytes); }
};

// Every window size reads every byte once and in place: the whole picture, and its
// thumbnail as the whole picture averaged. The thread's window is mapped again at each size.
TEST_F(BmpFileTest, LargeFilesReadInWindowsOfEverySizeDecodeWhole)
{
    for (const size_t window : {kMinReadWindowBytes, size_t(768 * 1024), kMaxReadWindowBytes}) {
        const WindowSize size(window);
        // Makes sure the size was taken as asked; a rounded value would silently test a different
        // window from the one in the trace.
        ASSERT_EQ(ReadWindowBytes(), window);
        for (const LargeFile& large : kLargeFiles) {
            SCOPED_TRACE(testing::Message() << large.variant.name << ", window " << window);
            const BmpFixture f = MakeBmp(large.variant, large.size.width, large.size.height);
            // Every round writes to the same name, so the file must be read back before the next
            // picture replaces it.
            const std::string file = dir.write("large.bmp", f.bytes);
            const std::optional<Bitmap> b = LoadBmpFile(file);
            ASSERT_TRUE(b.has_value());
            EXPECT_EQ(Difference(f.expected, *b), "");
            const std::optional<Bitmap> thumbnail = LoadBmpThumbnail(file, 101, 65);
            ASSERT_TRUE(thumbnail.has_value());
            EXPECT_EQ(Difference(StretchAverage(f.expected, 101, 65), *thumbnail), "");
        }
    }
}

// Sizes between and past the bounds are taken down to whole 64 KiB within them.
TEST(ReadWindowSize, IsWhole64KiBBetweenTheBounds)
{
    // Sizes below the minimum are raised to it and those above the maximum lowered. In between,
    // 819 KiB is 12.8 units of 64 KiB, so 12 are kept: 768 KiB.
    const std::pair<size_t, size_t> cases[] = {
        {0, kMinReadWindowBytes},
        {kMinReadWindowBytes - 1, kMinReadWindowBytes},
        {kMinReadWindowBytes + 1, kMinReadWindowBytes},
        {819 * 1024, 768 * 1024},
        {kMaxReadWindowBytes, kMaxReadWindowBytes},
        {kMaxReadWindowBytes * 3, kMaxReadWindowBytes},
    };
    for (const auto& [asked, given] : cases) {
        const WindowSize size(asked);
        EXPECT_EQ(ReadWindowBytes(), given) << asked;
    }
}

// How many bytes to prepare and how many pages that must touch: part pages count as whole ones, so
// 4097 bytes need 2, and the window is the ceiling. The 1 MiB window has 256 pages and the 256 KiB
// one 64.
struct PreparedWindow {
    const char* name;
    size_t bytes;
    size_t pages;  // of 4 KiB
    size_t window = kMaxReadWindowBytes;
};

// A thread's window written ahead, page by page up to the bytes asked for and never past the
// window; a file read on that thread afterwards decodes whole, larger than the window or not.
TEST_F(BmpFileTest, AReadWindowPreparedAheadIsWrittenAsFarAsAskedAndThenServesFiles)
{
    // The page counts in the table hold only for 4 KiB pages, so a system with another page size
    // stops here with a clear reason.
    ASSERT_EQ(sysconf(_SC_PAGESIZE), 4096);
    const PreparedWindow cases[] = {
        {"nothing", 0, 0},
        {"one byte", 1, 1},
        {"one page", 4096, 1},
        {"a page and a byte", 4097, 2},
        {"the window", kMaxReadWindowBytes, 256},
        {"more than the window", 3 * kMaxReadWindowBytes, 256},
        {"more than a smaller window", kMaxReadWindowBytes, 64, 256 * 1024},
    };
    // 640 x 480 x 3 bytes and 54 of headers make 921,654. The file fits the 1 MiB window but not
    // the 256 KiB one, so the last case has to move its window along.
    const BmpFixture large = MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 640, 480);
    const std::string small = dir.write("small.bmp", picture.bytes);
    const std::string big = dir.write("big.bmp", large.bytes);
    for (const PreparedWindow& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowSize size(c.window);
        size_t written = 0;
        bool prepared = false;
        std::optional<Bitmap> fromSmall, fromBig;
        // The window belongs to the thread, so each case gets a new one; on this test's own
        // thread, pages written by an earlier case would already be there.
        std::thread fresh([&] {
            // Counts the difference between two readings, so whatever the counter held before does
            // not matter.
            const size_t before = PreparedWindowPagesForTesting();
            prepared = PrepareReadWindow(c.bytes);
            written = PreparedWindowPagesForTesting() - before;
            // Both loads come after the page count is taken, so they cannot add to it, and both
            // reuse the window just prepared.
            fromSmall = LoadBmpFile(small);
            fromBig = LoadBmpFile(big);
        });
        // The lambda writes to the locals by reference, so they may be read only after the join.
        // The checks also wait until here, because an ASSERT inside the lambda would leave only
        // the lambda, not the test.
        fresh.join();
        EXPECT_TRUE(prepared);
        EXPECT_EQ(written, c.pages);
        ASSERT_TRUE(fromSmall.has_value());
        EXPECT_EQ(Difference(picture.expected, *fromSmall), "");
        ASSERT_TRUE(fromBig.has_value());
        EXPECT_EQ(Difference(large.expected, *fromBig), "");
    }
}

class LoadPictureTest : public platformtest::PlatformFixture {};

TEST_F(LoadPictureTest, MapsTheDosPathAndKeepsTheLinuxOne)
{
    const BmpFixture f = MakeBmp({"", BmpHeader::Info, Encoding::Indexed8}, 6, 5);
    // Built from a pair of iterators, because the bytes contain zeros and a C string would end at
    // the first of them.
    writeFile("pics/Sea.bmp", std::string(f.bytes.begin(), f.bytes.end()));
    makeDrive('c', "pics");

    // The file on disk is Sea.bmp and the DOS path says SEA.BMP, so the lookup has to ignore case.
    const Picture picture = LoadPicture("C:\\SEA.BMP");
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(picture.width(), 6);
    EXPECT_EQ(picture.height(), 5);
    EXPECT_EQ(Difference(f.expected, *picture.bitmap()), "");
    // The path keeps the spelling found on disk, not the capitals that were asked for; on a
    // case-sensitive file system the latter would not open.
    EXPECT_EQ(picture.linuxPath(), path("pics/Sea.bmp"));
}

TEST_F(LoadPictureTest, GivesTheEmptyPictureForAnythingElse)
{
    // The text begins with the right two-letter signature, so the refusal has to come from what
    // follows it.
    writeFile("pics/text.bmp", "BM not really a bitmap");
    makeDrive('c', "pics");
    // In turn: no path, a file that is not a picture, a file that does not exist, and a drive that
    // was not set up. The caller gets an empty picture of size 0 x 0 each time.
    for (const char* dosPath : {"", "C:\\TEXT.BMP", "C:\\MISSING.BMP", "Q:\\SEA.BMP"}) {
        SCOPED_TRACE(dosPath);
        const Picture picture = LoadPicture(dosPath);
        EXPECT_TRUE(picture.isEmpty());
        EXPECT_EQ(picture.width(), 0);
        EXPECT_EQ(picture.height(), 0);
    }
    EXPECT_TRUE(LoadPicture().isEmpty());
}

}  // namespace
