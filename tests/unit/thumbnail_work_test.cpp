// Run-length data may claim a picture far larger than itself: rows it never draws on are
// blank. A thumbnail's work must grow with the file and the thumbnail, not with the claimed
// height: blank rows are added a run at a time. The work is counted, not timed.

#include "platform/image/bitmap.h"
#include "tests/unit/bmp_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using namespace bmpfix;

struct WorkRow {
    const char* name;
    int width;
    int height;
    uint32_t compression;
    std::function<std::vector<uint8_t>()> data;  // the run-length commands
    int targetWidth;
    int targetHeight;
};

std::vector<uint8_t> endOfBitmapOnly()
{
    return {0, 1};
}

// Many end-of-line codes, then nothing: every row blank, each named by two bytes.
std::vector<uint8_t> endOfLines(int count)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i)
        data.insert(data.end(), {0, 0});
    return data;
}

// Deltas that climb 255 rows at a time, with a drawn pixel every so often.
std::vector<uint8_t> deltasUp(int count)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i) {
        data.insert(data.end(), {0, 2, 0, 255});
        if (i % 16 == 0)
            data.insert(data.end(), {1, 1});
    }
    data.insert(data.end(), {0, 1});
    return data;
}

const WorkRow kWorkRows[] = {
    {"Rle8OneColumnOf64MiRowsEndOfBitmapOnly", 1, 67108864, kBmpRle8, endOfBitmapOnly, 101, 65},
    {"Rle4WideAndTallEndOfBitmapOnly", 4096, 16384, kBmpRle4, endOfBitmapOnly, 101, 65},
    {"Rle8MissingEndOfBitmap", 3, 20000000, kBmpRle8,
     [] {
         return std::vector<uint8_t>{2, 1};
     },
     101, 65},
    {"Rle8EndOfLineCodes", 2, 4000000, kBmpRle8, [] { return endOfLines(5000); }, 101, 65},
    {"Rle8DeltasUp", 300, 200000, kBmpRle8, [] { return deltasUp(3000); }, 64, 64},
};

void PrintTo(const WorkRow& row, std::ostream* out)
{
    *out << row.name;
}

BmpFields rawOf(const WorkRow& row)
{
    BmpFields raw;
    raw.width = row.width;
    raw.height = row.height;
    raw.bitCount = row.compression == kBmpRle4 ? 4 : 8;
    raw.compression = row.compression;
    raw.palette = {0x2468AC, 0xFEDCBA};
    raw.pixels = row.data();
    return raw;
}

class ThumbnailWorkTest : public ::testing::TestWithParam<WorkRow> {};

TEST_P(ThumbnailWorkTest, GrowsWithTheFileAndTheThumbnailNotTheClaimedHeight)
{
    const WorkRow& row = GetParam();
    const std::vector<uint8_t> bytes = WriteBmp(rawOf(row));
    const uint64_t bound =
        4 * (uint64_t(bytes.size()) + uint64_t(row.targetWidth) * uint64_t(row.targetHeight));

    TempDir dir;
    const std::string path = dir.write("tall.bmp", bytes);
    const uint64_t before = ThumbnailColumnSteps();
    const std::optional<Bitmap> fromFile =
        LoadBmpThumbnail(path, row.targetWidth, row.targetHeight);
    const uint64_t steps = ThumbnailColumnSteps() - before;
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_LE(steps, bound) << "column sums for a file of " << bytes.size() << " bytes";
    EXPECT_GT(steps, 0u);

    const uint64_t beforeMemory = ThumbnailColumnSteps();
    const std::optional<Bitmap> fromMemory =
        DecodeBmpThumbnail(bytes, row.targetWidth, row.targetHeight);
    EXPECT_LE(ThumbnailColumnSteps() - beforeMemory, bound);
    ASSERT_TRUE(fromMemory.has_value());
    EXPECT_EQ(Difference(*fromFile, *fromMemory), "");
}

// The same data on a claimed height small enough to decode whole: the runs of blank rows
// must average exactly as the whole picture stretched.
TEST_P(ThumbnailWorkTest, BlankRunsAverageAsTheWholePictureStretched)
{
    const WorkRow& row = GetParam();
    BmpFields raw = rawOf(row);
    raw.height = std::min(row.height, 5000);
    raw.width = std::min(row.width, 400);
    const std::vector<uint8_t> bytes = WriteBmp(raw);
    const std::optional<Bitmap> whole = DecodeBmp(bytes);
    ASSERT_TRUE(whole.has_value());
    const std::optional<Bitmap> thumbnail =
        DecodeBmpThumbnail(bytes, row.targetWidth, row.targetHeight);
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(Difference(StretchAverage(*whole, row.targetWidth, row.targetHeight), *thumbnail),
              "");
}

INSTANTIATE_TEST_SUITE_P(Claims, ThumbnailWorkTest, ::testing::ValuesIn(kWorkRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
