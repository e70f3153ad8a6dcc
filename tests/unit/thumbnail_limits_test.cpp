// The thumbnail path holds its sums in narrow words that it empties before they could wrap:
// 16-bit lanes after 257 rows, packed palette words after 8224 pixels, 32-bit span sums after
// 65536 pixels. Pictures of the brightest colour at and past those counts must still average
// exactly as the whole picture decoded and then stretched.

#include "platform/image/bitmap.h"
#include "tests/unit/bmp_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace bmpfix;

constexpr uint32_t kWhite = 0xFFFFFFFF;

// Rows of one repeated pixel, each padded to 4 bytes.
std::vector<uint8_t> repeatedRows(int width, int height, std::vector<uint8_t> pixel)
{
    const size_t rowBytes = size_t(width) * pixel.size();
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            rows.insert(rows.end(), pixel.begin(), pixel.end());
        rows.insert(rows.end(), ((rowBytes + 3) & ~size_t(3)) - rowBytes, 0);
    }
    return rows;
}

BmpFields packed(int width, int height, uint16_t bitCount, std::vector<uint8_t> pixel)
{
    BmpFields raw;
    raw.width = width;
    raw.height = height;
    raw.bitCount = bitCount;
    if (bitCount == 8)
        raw.palette = {0x000000, 0xFFFFFF};
    raw.pixels = repeatedRows(width, height, std::move(pixel));
    return raw;
}

// Run-length rows alternately drawn in white (index 1) and left blank (index 0, also white).
BmpFields runLengthWhite(int width, int height)
{
    BmpFields raw;
    raw.width = width;
    raw.height = height;
    raw.bitCount = 8;
    raw.compression = kBmpRle8;
    raw.palette = {0xFFFFFF, 0xFFFFFF};
    for (int y = 0; y < height; ++y) {
        if (y % 2 == 0)
            for (int x = 0; x < width; x += 255)
                raw.pixels.insert(raw.pixels.end(), {uint8_t(std::min(255, width - x)), 1});
        raw.pixels.insert(raw.pixels.end(), {0, 0});
    }
    raw.pixels.insert(raw.pixels.end(), {0, 1});
    return raw;
}

struct LimitRow {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    int targetWidth;
    int targetHeight;
    // Every pixel of the picture is white, and so must every pixel of the thumbnail be; the
    // others are compared with the whole picture decoded and stretched.
    bool white;
};

const LimitRow kLimitRows[] = {
    {"Bgr24RowsPastA16BitLane",
     [] {
         return WriteBmp(packed(3, 600, 24, {255, 255, 255}));
     },
     1, 1, true},
    {"Bgrx32RowsPastA16BitLane",
     [] {
         return WriteBmp(packed(2, 600, 32, {255, 255, 255, 255}));
     },
     1, 1, true},
    {"Rgb555RowsPastA16BitLane",
     [] {
         return WriteBmp(packed(2, 600, 16, {0xFF, 0x7F}));
     },
     1, 1, true},
    {"LaneRowsInEveryTargetRow",
     [] {
         return WriteBmp(packed(5, 2000, 24, {255, 255, 255}));
     },
     2, 3, true},
    {"PalettePixelsPastAPackedWord", [] { return WriteBmp(packed(100, 100, 8, {1})); }, 1, 1, true},
    {"PaletteSpanWiderThanAPackedWord", [] { return WriteBmp(packed(10000, 2, 8, {1})); }, 1, 1,
     true},
    {"RunLengthRowsPastAPackedWord", [] { return WriteBmp(runLengthWhite(300, 120)); }, 1, 1, true},
    {"SpanWiderThan32BitSumsHold",
     [] {
         return WriteBmp(packed(65540, 257, 24, {255, 255, 255}));
     },
     1, 1, true},
    {"SpanWiderThan32BitSumsHoldVaried",
     [] {
         return MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 70000, 2).bytes;
     },
     1, 1, false},
    {"PaletteSpanWiderThanAPackedWordVaried",
     [] {
         return MakeBmp({"", BmpHeader::Info, Encoding::Indexed8}, 20000, 3).bytes;
     },
     2, 1, false},
};

void PrintTo(const LimitRow& row, std::ostream* out)
{
    *out << row.name;
}

class ThumbnailLimitTest : public ::testing::TestWithParam<LimitRow> {};

TEST_P(ThumbnailLimitTest, AveragesAsTheWholePictureStretched)
{
    const LimitRow& row = GetParam();
    const std::vector<uint8_t> bytes = row.bytes();
    const size_t pixels = size_t(row.targetWidth) * size_t(row.targetHeight);
    Bitmap expected{row.targetWidth, row.targetHeight, std::vector<uint32_t>(pixels, kWhite)};
    if (!row.white) {
        const std::optional<Bitmap> whole = DecodeBmp(bytes);
        ASSERT_TRUE(whole.has_value());
        expected = StretchAverage(*whole, row.targetWidth, row.targetHeight);
    }

    const std::optional<Bitmap> fromMemory =
        DecodeBmpThumbnail(bytes, row.targetWidth, row.targetHeight);
    ASSERT_TRUE(fromMemory.has_value());
    EXPECT_EQ(Difference(expected, *fromMemory), "") << "from memory";

    TempDir dir;
    const std::optional<Bitmap> fromFile =
        LoadBmpThumbnail(dir.write("picture.bmp", bytes), row.targetWidth, row.targetHeight);
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_EQ(Difference(expected, *fromFile), "") << "from a file";

    const std::optional<Bitmap> plain =
        withoutWideVectors(bytes, row.targetWidth, row.targetHeight);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(Difference(expected, *plain), "") << "without wide vectors";
}

INSTANTIATE_TEST_SUITE_P(Limits, ThumbnailLimitTest, ::testing::ValuesIn(kLimitRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
