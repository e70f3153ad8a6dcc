// Thumbnails decoded straight into the averaging must equal the whole picture decoded and
// then stretched, for every variant and for pictures smaller and larger than the target.

#include "platform/image/bitmap.h"
#include "tests/unit/bmp_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace bmpfix;

// Checks that a thumbnail made directly from BMP bytes equals the slow way, DecodeBmp followed by
// StretchAverage. The tests differ only in the files and target sizes they feed to
// expectSameAsStretched, which makes the reference once and compares three results with it: from
// memory, from a file, and without wide vectors. The inputs range from the ordinary variants to
// run-length files, very wide rows and rows that span several summing strips. A last test covers
// targets for which no thumbnail may be returned.
struct Size {
    int width;
    int height;
};

// The gallery's target is 101 x 65; around it: smaller, equal, exactly double, larger, odd
// ratios, and one dimension smaller while the other is larger.
constexpr Size kThumbnail{101, 65};
constexpr Size kPictureSizes[] = {{1, 1},     {3, 2},    {101, 65}, {202, 130}, {640, 480},
                                  {257, 131}, {100, 66}, {50, 200}, {300, 7}};
// Applied to a 257 x 131 picture, these average it into one pixel, shrink it unevenly, enlarge it
// both ways, and shrink its width while stretching its height.
constexpr Size kOtherTargets[] = {{1, 1}, {7, 5}, {640, 480}, {3, 200}};

// The thumbnail from memory and from a file, compared with decoding and stretching.
void expectSameAsStretched(const TempDir& dir, const std::vector<uint8_t>& bytes, Size target)
{
    const std::optional<Bitmap> whole = DecodeBmp(bytes);
    // A failed assertion leaves only this helper, so the calling loop goes on with its next
    // picture or target.
    ASSERT_TRUE(whole.has_value());
    const Bitmap expected = StretchAverage(*whole, target.width, target.height);

    const std::optional<Bitmap> fromMemory = DecodeBmpThumbnail(bytes, target.width, target.height);
    ASSERT_TRUE(fromMemory.has_value());
    EXPECT_EQ(Difference(expected, *fromMemory), "") << "from memory";

    const std::string file = dir.write("picture.bmp", bytes);
    const std::optional<Bitmap> fromFile = LoadBmpThumbnail(file, target.width, target.height);
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_EQ(Difference(expected, *fromFile), "") << "from a file";

    const std::optional<Bitmap> plain = withoutWideVectors(bytes, target.width, target.height);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(Difference(expected, *plain), "") << "without wide vectors";
}

class ThumbnailVariantTest : public ::testing::TestWithParam<BmpVariant> {
protected:
    TempDir dir;
};

TEST_P(ThumbnailVariantTest, EqualsDecodeThenStretch)
{
    for (const Size size : kPictureSizes) {
        // The checks sit in a shared helper, so a failure's own location would not tell which size
        // was being tested; the trace adds it.
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        expectSameAsStretched(dir, MakeBmp(GetParam(), size.width, size.height).bytes, kThumbnail);
    }
}

TEST_P(ThumbnailVariantTest, EqualsDecodeThenStretchForOtherTargets)
{
    // Both sides are prime, so no target side above 1 divides them evenly, and in the shrinking
    // cases neighbouring target pixels share source pixels.
    const std::vector<uint8_t> bytes = MakeBmp(GetParam(), 257, 131).bytes;
    for (const Size target : kOtherTargets) {
        SCOPED_TRACE(testing::Message() << "target " << target.width << "x" << target.height);
        expectSameAsStretched(dir, bytes, target);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ThumbnailVariantTest, ::testing::ValuesIn(AllVariants()),
                         [](const auto& info) { return info.param.name; });

struct IrregularFile {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Builds the file from raw fields around the run-length data. Rle4 gets 4 bits and 16 palette
// entries; any other encoding passed in is treated as Rle8, with 8 bits and 256 entries.
std::vector<uint8_t> sparseRleFile(Encoding encoding, int width, int height)
{
    BmpFields raw;
    raw.width = width;
    raw.height = height;
    raw.bitCount = encoding == Encoding::Rle4 ? 4 : 8;
    raw.compression = encoding == Encoding::Rle4 ? kBmpRle4 : kBmpRle8;
    raw.palette = FixturePalette(encoding == Encoding::Rle4 ? 16 : 256);
    raw.pixels = SparseRle(width, height, encoding);
    return WriteBmp(raw);
}

// The wide entries are chosen by the length of a row: 90001 pixels of 3 bytes make 270003 bytes,
// padded to 270004.
std::vector<IrregularFile> irregularFiles()
{
    return {
        {"sparse_rle8_640x480", sparseRleFile(Encoding::Rle8, 640, 480)},
        {"sparse_rle8_257x131", sparseRleFile(Encoding::Rle8, 257, 131)},
        {"sparse_rle8_3x2", sparseRleFile(Encoding::Rle8, 3, 2)},
        {"sparse_rle4_202x130", sparseRleFile(Encoding::Rle4, 202, 130)},
        {"sparse_rle4_50x200", sparseRleFile(Encoding::Rle4, 50, 200)},
        {"sparse_rle4_1x1", sparseRleFile(Encoding::Rle4, 1, 1)},
        {"rows_wider_than_the_read_window",
         MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 90001, 3).bytes},
        {"rows_too_wide_for_the_lanes",
         MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 400000, 2).bytes},
        {"palette_rows_too_wide_for_the_lanes",
         MakeBmp({"", BmpHeader::Info, Encoding::Indexed4}, 300000, 3).bytes},
        {"tall_top_down_over_many_windows",
         MakeBmp({"", BmpHeader::Info, Encoding::Rgb32, Rows::TopDown}, 33, 5000).bytes},
    };
}

TEST(Thumbnail, IrregularFilesEqualDecodeThenStretch)
{
    TempDir dir;
    for (const IrregularFile& f : irregularFiles()) {
        SCOPED_TRACE(f.name);
        expectSameAsStretched(dir, f.bytes, kThumbnail);
    }
}

// Rows of blue, green and red bytes are summed a strip of columns at a time, a strip some
// 6 KiB of a row: rows several strips wide, columns wider than a strip, neighbouring columns
// sharing a source pixel at a strip's edge, and target rows cut by the read window.
struct StripCase {
    const char* name;
    Encoding encoding;
    Rows rows;
    Size picture;
    Size target;
};

constexpr StripCase kStripCases[] = {
    {"bgr_rows_of_three_strips", Encoding::Rgb24, Rows::BottomUp, {5000, 40}, {101, 65}},
    {"bgrx_rows_of_three_strips", Encoding::Rgb32, Rows::TopDown, {4000, 70}, {101, 65}},
    {"one_column_wider_than_a_strip", Encoding::Rgb24, Rows::BottomUp, {3000, 9}, {1, 3}},
    {"columns_wider_than_a_strip", Encoding::Rgb32, Rows::BottomUp, {6000, 6}, {3, 2}},
    {"a_strip_a_column", Encoding::Rgb24, Rows::TopDown, {9000, 4}, {4, 4}},
    {"columns_sharing_pixels_across_strips", Encoding::Rgb24, Rows::BottomUp, {3000, 3}, {4000, 5}},
    {"target_rows_cut_by_the_read_window", Encoding::Rgb32, Rows::BottomUp, {2000, 400}, {101, 65}},
    {"top_down_target_rows_cut_by_the_window",
     Encoding::Rgb24,
     Rows::TopDown,
     {2500, 500},
     {97, 13}},
    // Spans of up to 8 pixels are added a pixel at a time, wider ones in steps of 16 lanes.
    {"spans_of_eight_pixels", Encoding::Rgb24, Rows::BottomUp, {808, 20}, {101, 5}},
    {"spans_of_eight_and_nine_pixels", Encoding::Rgb24, Rows::TopDown, {850, 20}, {101, 5}},
};

TEST(Thumbnail, RowsSummedStripByStripEqualDecodeThenStretch)
{
    TempDir dir;
    for (const StripCase& c : kStripCases) {
        SCOPED_TRACE(c.name);
        // The variant's name can stay empty because the trace above already names the case.
        const BmpVariant variant{"", BmpHeader::Info, c.encoding, c.rows};
        expectSameAsStretched(dir, MakeBmp(variant, c.picture.width, c.picture.height).bytes,
                              c.target);
    }
}

TEST(Thumbnail, EmptyOrOversizedTargetGivesNothing)
{
    TempDir dir;
    const std::vector<uint8_t> bytes = MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 4, 4).bytes;
    const std::string file = dir.write("picture.bmp", bytes);
    // The picture itself is valid, so each refusal is due to the target: a zero side, a negative
    // side, or, with both sides positive, 65536 x 1025 = 67174400 pixels.
    const Size targets[] = {{0, 65}, {101, 0}, {-1, 65}, {65536, 1025}};
    for (const Size target : targets) {
        SCOPED_TRACE(testing::Message() << target.width << "x" << target.height);
        EXPECT_FALSE(DecodeBmpThumbnail(bytes, target.width, target.height).has_value());
        EXPECT_FALSE(LoadBmpThumbnail(file, target.width, target.height).has_value());
    }
}

}  // namespace
