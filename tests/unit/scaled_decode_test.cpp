// Thumbnails of pictures whose shape is not the slot's: the formats that decode at a reduced
// scale (JPEG's scaled IDCT, WebP's rescaler) must pick a scale that covers the slot in both
// directions, so that a portrait or a panorama gives the whole picture's exact average within a
// level. A scale chosen by one side alone leaves the other side short, and the slot's pixels
// there repeat reduced pixels instead of averaging their own spans.

#include "pixel_difference.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"
#include "tools/picture_files.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32_t kGrey = 0xFFC0C0C0;
constexpr int kSlotWidth = 101, kSlotHeight = 65;

struct ShapeRow {
    const char* name;
    PictureKind kind;
    int width;
    int height;
    // Levels a pixel along each side: steep enough that a span off by a reduced pixel's width
    // shows, gentle enough that a lossy format keeps it.
    double slopeX;
    double slopeY;
};

void PrintTo(const ShapeRow& row, std::ostream* out)
{
    *out << row.name;
}

// Grey waves along both sides: a JPEG's colour subsampling and rounding leave grey within a
// level of the exact average at these slopes.
Bitmap waves(const ShapeRow& row)
{
    Bitmap b{row.width, row.height, std::vector<uint32_t>(size_t(row.width) * size_t(row.height))};
    for (int y = 0; y < row.height; ++y)
        for (int x = 0; x < row.width; ++x) {
            const double v =
                128 + 60 * std::sin(x * row.slopeX / 60) + 60 * std::sin(y * row.slopeY / 60);
            const uint32_t level = uint32_t(std::clamp(std::lround(v), 0L, 255L));
            b.pixels[size_t(y) * size_t(row.width) + size_t(x)] =
                0xFF000000u | level << 16 | level << 8 | level;
        }
    return b;
}

class ScaledDecodeTest : public platformtest::PlatformFixture,
                         public ::testing::WithParamInterface<ShapeRow> {};

// The thumbnail against the whole decoded picture averaged exactly into the slot.
TEST_P(ScaledDecodeTest, OtherShapesAverageTheWholePicture)
{
    const ShapeRow& row = GetParam();
    const std::string file = path(std::string("p.") + InfoOf(row.kind).extension);
    ASSERT_EQ(WritePicture(waves(row), row.kind, file), "");
    const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->width, row.width);
    const std::optional<Bitmap> thumbnail =
        LoadImageThumbnail(file, kSlotWidth, kSlotHeight, kGrey);
    ASSERT_TRUE(thumbnail);
    EXPECT_LE(LargestDifference(*thumbnail, StretchAverage(*whole, kSlotWidth, kSlotHeight)), 1);
}

// 720 x 1280 reaches the slot's width only from 1/4 on (1/8 gives 90 columns), 2400 x 400 its
// height (1/8 gives 50 rows); each is steeper along the side that decides. A JPEG scale chosen
// by the other side alone is off by 2 levels here.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScaledDecodeTest,
    ::testing::Values(ShapeRow{"JpegPortrait", PictureKind::Jpeg, 720, 1280, 0.3, 0.1},
                      ShapeRow{"JpegPanorama", PictureKind::Jpeg, 2400, 400, 0.1, 0.3},
                      ShapeRow{"WebpPortrait", PictureKind::Webp, 720, 1280, 0.3, 0.1},
                      ShapeRow{"WebpPanorama", PictureKind::Webp, 2400, 400, 0.1, 0.3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct StreamedRow {
    const char* name;
    QStringList encoder;  // the program, then its options before the source and the target
    const char* extension;
};

void PrintTo(const StreamedRow& row, std::ostream* out)
{
    *out << row.name;
}

class StreamedThumbnailTest : public platformtest::PlatformFixture,
                              public ::testing::WithParamInterface<StreamedRow> {};

// Lossy JPEG XL comes in groups of 256 x 256, out of row order; a lossy 4:2:0 AVIF is converted a
// slice of rows at a time, its chroma filtered across the slices' edges, and turned by its
// container: the thumbnail, summed as the pieces come, is still the whole picture averaged to
// the bit.
TEST_P(StreamedThumbnailTest, PiecesAddUpToTheWholePictureAveraged)
{
    const StreamedRow& row = GetParam();
    const std::string png = path("s.png");
    ASSERT_EQ(
        WritePicture(waves({"", PictureKind::Png, 700, 300, 2.0, 3.0}), PictureKind::Png, png), "");
    const std::string file = path(std::string("s.") + row.extension);
    QProcess encoder;
    encoder.start(row.encoder.front(),
                  row.encoder.mid(1) +
                      QStringList{QString::fromStdString(png), QString::fromStdString(file)});
    ASSERT_TRUE(encoder.waitForFinished(120000));
    ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAllStandardError().toStdString();
    const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
    ASSERT_TRUE(whole);
    for (auto [w, h] : {std::pair{101, 65}, {7, 300}, {701, 5}}) {
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, w, h, kGrey);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->pixels, StretchAverage(*whole, w, h).pixels) << w << " x " << h;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, StreamedThumbnailTest,
    ::testing::Values(StreamedRow{"LossyJxl", {"cjxl", "-d", "2", "--quiet"}, "jxl"},
                      StreamedRow{"LossyAvif420Turned",
                                  {"avifenc", "-y", "420", "--min", "20", "--max", "30", "--irot",
                                   "1", "--imir", "0"},
                                  "avif"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class StoredThumbnailTest : public platformtest::PlatformFixture {};

// A HEIC's own thumbnail (heif-enc -t) stands in for the photo where it covers the slot both
// ways, and only there: one of 64 pixels gives way to the photo itself, averaged to the bit; one
// of 320, coded on its own, gives a thumbnail close to the photo's average but not the same.
TEST_F(StoredThumbnailTest, HeicThumbnailsComeFromTheFilesOwnWhereItCoversTheSlot)
{
    const std::string png = path("s.png");
    ASSERT_EQ(
        WritePicture(waves({"", PictureKind::Png, 640, 480, 2.0, 3.0}), PictureKind::Png, png), "");
    for (const char* side : {"64", "320"}) {
        const std::string file = path(std::string("t") + side + ".heic");
        QProcess encoder;
        encoder.start("heif-enc",
                      {"-q", "90", "-t", side, QString::fromStdString(png), "-o",
                       QString::fromStdString(file)});
        ASSERT_TRUE(encoder.waitForFinished(120000));
        ASSERT_EQ(encoder.exitCode(), 0);
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        const std::optional<Bitmap> thumbnail =
            LoadImageThumbnail(file, kSlotWidth, kSlotHeight, kGrey);
        ASSERT_TRUE(whole && thumbnail) << side;
        const Bitmap averaged = StretchAverage(*whole, kSlotWidth, kSlotHeight);
        if (std::string(side) == "64") {
            EXPECT_EQ(thumbnail->pixels, averaged.pixels) << "a thumbnail smaller than the slot";
        } else {
            EXPECT_NE(thumbnail->pixels, averaged.pixels) << "the stored thumbnail was not used";
            EXPECT_LE(LargestDifference(*thumbnail, averaged), 12);
        }
    }
}

}  // namespace
