// Pictures of every format the program reads: made at test time in each format by our own
// writers or Debian's encoders, then recognised by their contents, measured from their headers,
// decoded whole and into thumbnails with the right colours, alpha over the background, the
// JPEG orientation tag honoured, sizes beyond the limit refused from the header alone, damaged
// files refused, and SVG documents that reach outside themselves refused.

#include "file_bytes.h"
#include "pixel_difference.h"
#include "platform/forms/picture.h"
#include "platform/image/codecs.h"
#include "platform/image/picture_file.h"
#include "platform/image/placed_picture.h"
#include "tests/unit/heif_property.h"
#include "tests/unit/platform_fixture.h"
#include "tests/unit/qt_application.h"
#include "tools/jpeg_writer.h"
#include "tools/picture_files.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace fs = std::filesystem;

// Rows print as their format's name.
void PrintTo(const PictureKindInfo& kind, std::ostream* out)
{
    *out << kind.name;
}

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFFC0C0C0, kBlack = 0xFF000000;

// Four quadrants: red, green at the top; blue, white below.
Bitmap quadrants(int width, int height, uint32_t alpha = 0xFF)
{
    Bitmap b{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c =
                y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
            b.pixels[size_t(y) * size_t(width) + size_t(x)] = (c & 0xFFFFFF) | alpha << 24;
        }
    return b;
}

// Smooth ramps with every pixel different, so that an average over a wrong span shows.
Bitmap ramps(int width, int height)
{
    Bitmap b{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u |
                uint32_t(x * 255 / (width - 1)) << 16 | uint32_t(y * 255 / (height - 1)) << 8 |
                uint32_t((x + y) * 7 % 256);
    return b;
}

// Smooth ramps, which lossy formats keep within a few levels.
Bitmap smooth(int width, int height)
{
    Bitmap b{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u |
                uint32_t(x * 255 / (width - 1)) << 16 | uint32_t(y * 255 / (height - 1)) << 8 |
                uint32_t((x + y) * 255 / (width + height - 2));
    return b;
}

class PictureFormatsTest : public platformtest::PlatformFixture {
protected:
    // SVG text and Qt's image plugins want a GUI application.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        platformtest::EnsureQtApplication();
    }

    // The picture written in the kind's format; the test stops when it cannot be made.
    std::string make(const Bitmap& picture, PictureKind kind, const std::string& stem = "p")
    {
        const std::string file = path(stem + "." + InfoOf(kind).extension);
        const std::string error = WritePicture(picture, kind, file);
        EXPECT_EQ(error, "");
        return file;
    }
};

ImageFormat formatOf(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Bmp:
        return ImageFormat::Bmp;
    case PictureKind::Png:
    case PictureKind::InterlacedPng:
        return ImageFormat::Png;
    case PictureKind::Jpeg:
        return ImageFormat::Jpeg;
    case PictureKind::Webp:
        return ImageFormat::Webp;
    case PictureKind::Jxl:
        return ImageFormat::Jxl;
    case PictureKind::Avif:
        return ImageFormat::Avif;
    case PictureKind::Heic:
        return ImageFormat::Heif;
    case PictureKind::Gif:
        return ImageFormat::Gif;
    case PictureKind::Tiff:
        return ImageFormat::Tiff;
    case PictureKind::Svg:
    case PictureKind::Svgz:
        return ImageFormat::Svg;
    }
    return ImageFormat::Unknown;
}

// A part of the file as a picture loaded from it draws one: its headers read first.
std::optional<Bitmap> partOf(const std::string& file, int64_t placedWidth, int64_t placedHeight,
                             const PixelRect& part, uint32_t background)
{
    const std::optional<ImageInfo> info = ReadImageInfo(file);
    if (!info)
        return std::nullopt;
    return LoadImagePart(file, *info, placedWidth, placedHeight, part, background);
}

class EveryKindTest : public PictureFormatsTest,
                      public ::testing::WithParamInterface<PictureKindInfo> {};

// The formats whose thumbnails come from the whole picture or its rows, not from a reduced-scale
// decode or a drawing at the thumbnail's size.
class ExactKindTest : public EveryKindTest {};

// The header gives the format and size; whole and thumbnail show the four colours where they
// belong (JPEG within its loss).
TEST_P(EveryKindTest, ShowsTheColoursWhereTheyBelong)
{
    const PictureKindInfo& kind = GetParam();
    const std::string file = make(quadrants(64, 48), kind.kind);
    const std::optional<ImageInfo> info = ReadImageInfo(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, formatOf(kind.kind));
    EXPECT_EQ(info->width, 64);
    EXPECT_EQ(info->height, 48);

    const int tolerance = kind.lossless ? 0 : 12;
    const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->width, 64);
    ASSERT_EQ(whole->height, 48);
    EXPECT_LE(PixelDifference(whole->pixel(5, 5), kRed), tolerance);
    EXPECT_LE(PixelDifference(whole->pixel(58, 5), kGreen), tolerance);
    EXPECT_LE(PixelDifference(whole->pixel(5, 42), kBlue), tolerance);
    EXPECT_LE(PixelDifference(whole->pixel(58, 42), kWhite), tolerance);
    for (uint32_t p : whole->pixels)
        EXPECT_EQ(p >> 24, 0xFFu);

    // 8 x 6: each thumbnail pixel averages an 8 x 8 block inside one quadrant.
    const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 8, 6, kGrey);
    ASSERT_TRUE(thumbnail);
    ASSERT_EQ(thumbnail->width, 8);
    ASSERT_EQ(thumbnail->height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint32_t expected = y < 3 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite);
            EXPECT_LE(PixelDifference(thumbnail->pixel(x, y), expected), tolerance + 2)
                << "at " << x << "," << y;
        }
}

// The thumbnail is the whole picture averaged, to the bit, for formats decoded whole or row by
// row; smaller and larger than the picture, and in sizes that do not divide it.
TEST_P(ExactKindTest, ThumbnailIsTheWholePictureAveraged)
{
    const PictureKindInfo& kind = GetParam();
    const std::string file = make(ramps(61, 37), kind.kind);
    const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
    ASSERT_TRUE(whole);
    for (auto [w, h] : {std::pair{7, 5}, {61, 37}, {13, 80}, {101, 65}}) {
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, w, h, kGrey);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(LargestDifference(*thumbnail, StretchAverage(*whole, w, h)), 0)
            << w << " x " << h;
    }
}

// A damaged file, cut short, gives nothing on either path.
TEST_P(EveryKindTest, AFileCutShortGivesNothing)
{
    const PictureKindInfo& kind = GetParam();
    const std::string file = make(ramps(61, 37), kind.kind);
    std::vector<uint8_t> bytes = ReadFileBytes(file);
    bytes.resize(bytes.size() * 2 / 3);
    WriteFileBytes(file, bytes);
    EXPECT_FALSE(LoadImageFile(file, kGrey));
    EXPECT_FALSE(LoadImageThumbnail(file, 8, 6, kGrey));
}

struct PartRow {
    const char* name;
    int64_t placedWidth, placedHeight;  // 0: the picture's own size
    PixelRect part;
};

const PartRow kPartRows[] = {
    {"OwnSizeMiddle", 0, 0, {9, 5, 40, 23}},
    {"OwnSizeTopLeft", 0, 0, {0, 0, 33, 20}},
    {"OwnSizeWhole", 0, 0, {0, 0, 61, 37}},
    {"OwnSizeLastPixel", 0, 0, {60, 36, 1, 1}},
    {"ShrunkMiddle", 40, 24, {5, 3, 30, 17}},
    {"ShrunkFullWidth", 40, 24, {0, 4, 40, 15}},
    {"EnlargedEdge", 150, 91, {100, 40, 50, 51}},
    {"ShrunkOneWayEnlargedTheOther", 20, 90, {0, 10, 20, 60}},
    // A column placed far taller than any bitmap, a few of its rows shown.
    {"FarTallerThanABitmap", 3, 5'000'000'000, {0, 2'499'999'998, 3, 4}},
};

// The part of a placed picture is the whole picture averaged into the placed size and cut, for
// every format: at the picture's own size to the bit (a JPEG's rows and columns cropped by the
// library are those of its whole decode), at other sizes to the bit for the formats decoded
// whole or row by row and, for a smooth picture, within a few levels for JPEG's scaled IDCT and
// WebP's scaled decode. SVG is drawn at the placed size, which no average of its own size
// gives (its thumbnails' test compares it away from edges).
TEST_P(EveryKindTest, APartIsTheWholePictureAveragedAndCut)
{
    const PictureKindInfo& kind = GetParam();
    const bool vector = kind.kind == PictureKind::Svg || kind.kind == PictureKind::Svgz;
    const bool reduced = vector || kind.kind == PictureKind::Jpeg || kind.kind == PictureKind::Webp;
    for (const bool detailed : {true, false}) {
        const std::string file = make(detailed ? ramps(61, 37) : smooth(61, 37), kind.kind,
                                      detailed ? "detailed" : "smooth");
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        ASSERT_TRUE(whole);
        for (const PartRow& row : kPartRows) {
            const bool ownSize = row.placedWidth == 0;
            if ((detailed || vector) && reduced && !ownSize)
                continue;
            const int64_t width = ownSize ? 61 : row.placedWidth;
            const int64_t height = ownSize ? 37 : row.placedHeight;
            const std::optional<Bitmap> part = partOf(file, width, height, row.part, kGrey);
            const std::optional<Bitmap> expected = PlacedPart(*whole, width, height, row.part);
            ASSERT_TRUE(part) << row.name;
            ASSERT_TRUE(expected) << row.name;
            EXPECT_LE(LargestDifference(*part, *expected), reduced && !ownSize ? 8 : 0)
                << row.name << (detailed ? ", detailed" : ", smooth");
        }
    }
}

// A part beyond the placed picture, or of a damaged file, is nothing.
TEST_P(EveryKindTest, APartOutsideThePictureOrOfADamagedFileIsNothing)
{
    const PictureKindInfo& kind = GetParam();
    const std::string file = make(ramps(61, 37), kind.kind);
    for (const PixelRect& outside :
         {PixelRect{60, 0, 2, 5}, PixelRect{-1, 0, 5, 5}, PixelRect{0, 0, 0, 5}})
        EXPECT_FALSE(partOf(file, 61, 37, outside, kGrey));
    // Headers read before the file was cut short, as a picture loaded earlier holds them.
    const std::optional<ImageInfo> before = ReadImageInfo(file);
    ASSERT_TRUE(before);
    std::vector<uint8_t> bytes = ReadFileBytes(file);
    bytes.resize(bytes.size() * 2 / 3);
    WriteFileBytes(file, bytes);
    EXPECT_FALSE(partOf(file, 61, 37, {0, 30, 61, 7}, kGrey));
    EXPECT_FALSE(partOf(file, 40, 24, {0, 0, 40, 24}, kGrey));
    EXPECT_FALSE(LoadImagePart(file, *before, 61, 37, {0, 30, 61, 7}, kGrey));
    EXPECT_FALSE(LoadImagePart(file, *before, 40, 24, {0, 0, 40, 24}, kGrey));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKindTest,
                         ::testing::ValuesIn(PictureKinds().begin(), PictureKinds().end()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<PictureKindInfo> exactKinds()
{
    std::vector<PictureKindInfo> kinds;
    for (const PictureKindInfo& kind : PictureKinds())
        if (kind.kind != PictureKind::Jpeg && kind.kind != PictureKind::Webp &&
            kind.kind != PictureKind::Svg && kind.kind != PictureKind::Svgz)
            kinds.push_back(kind);
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExactKindTest, ::testing::ValuesIn(exactKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

struct AlphaRow {
    const char* name;
    PictureKind kind;
};

void PrintTo(const AlphaRow& row, std::ostream* out)
{
    *out << row.name;
}

class AlphaTest : public PictureFormatsTest, public ::testing::WithParamInterface<AlphaRow> {};

// Half-transparent red over grey and over black, whole and in thumbnails.
TEST_P(AlphaTest, TransparentPartsShowTheBackground)
{
    const std::string file = make(quadrants(32, 32, 0x80), GetParam().kind);
    for (uint32_t background : {kGrey, kBlack}) {
        const uint32_t expected = OverBackground(0xFF, 0, 0, 0x80, background);
        const std::optional<Bitmap> whole = LoadImageFile(file, background);
        ASSERT_TRUE(whole);
        EXPECT_LE(PixelDifference(whole->pixel(3, 3), expected), 1);
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 4, 4, background);
        ASSERT_TRUE(thumbnail);
        EXPECT_LE(PixelDifference(thumbnail->pixel(0, 0), expected), 1);
        EXPECT_EQ(thumbnail->pixel(0, 0) >> 24, 0xFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AlphaTest,
                         ::testing::Values(AlphaRow{"Png", PictureKind::Png},
                                           AlphaRow{"InterlacedPng", PictureKind::InterlacedPng},
                                           AlphaRow{"Webp", PictureKind::Webp},
                                           AlphaRow{"Jxl", PictureKind::Jxl},
                                           AlphaRow{"Avif", PictureKind::Avif},
                                           AlphaRow{"Tiff", PictureKind::Tiff},
                                           AlphaRow{"Svg", PictureKind::Svg}),
                         [](const auto& info) { return std::string(info.param.name); });

// A JPEG thumbnail comes from the scaled IDCT: within a few levels of the whole picture
// averaged, also where the scale is 1/8 and the thumbnail does not divide it.
TEST_F(PictureFormatsTest, JpegThumbnailIsCloseToTheWholePictureAveraged)
{
    const std::string file = make(smooth(1280, 720), PictureKind::Jpeg);
    const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
    ASSERT_TRUE(whole);
    for (auto [w, h] : {std::pair{101, 65}, {160, 90}, {640, 360}, {1500, 800}}) {
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, w, h, kGrey);
        ASSERT_TRUE(thumbnail);
        EXPECT_LE(LargestDifference(*thumbnail, StretchAverage(*whole, w, h)), 6)
            << w << " x " << h;
    }
}

// A lossy picture's part at its own size is cropped by the library, the rows before it
// skipped: the pixels of the whole decode, wherever the part begins within JPEG's blocks of up
// to 16 pixels or WebP's macroblocks and chroma pairs; placed smaller, from JPEG's scaled IDCT
// or WebP's crop rescaled, close to the whole averaged.
TEST_F(PictureFormatsTest, LossyPartsAreThoseOfTheWholeDecode)
{
    const std::string png = make(smooth(1000, 700), PictureKind::Png);
    const std::string webp = path("lossy.webp");
    QProcess encoder;
    encoder.start(
        "cwebp",
        {"-quiet", "-q", "90", QString::fromStdString(png), "-o", QString::fromStdString(webp)});
    ASSERT_TRUE(encoder.waitForFinished(60000));
    ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAll().toStdString();
    for (const std::string& file : {make(smooth(1000, 700), PictureKind::Jpeg), webp}) {
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        ASSERT_TRUE(whole);
        for (const PixelRect& part : {PixelRect{517, 333, 200, 150}, PixelRect{0, 690, 1000, 10},
                                      PixelRect{999, 0, 1, 700}, PixelRect{33, 17, 1, 1}}) {
            const std::optional<Bitmap> cut = partOf(file, 1000, 700, part, kGrey);
            ASSERT_TRUE(cut) << file;
            EXPECT_EQ(LargestDifference(*cut, *PlacedPart(*whole, 1000, 700, part)), 0)
                << file << " at " << part.left << "," << part.top;
        }
        const PixelRect filled{0, 60, 400, 160};
        const std::optional<Bitmap> part = partOf(file, 400, 280, filled, kGrey);
        ASSERT_TRUE(part) << file;
        EXPECT_LE(LargestDifference(*part, *PlacedPart(*whole, 400, 280, filled)), 6) << file;
    }
}

// WebP's scaled decode, and SVG drawn at the thumbnail's size, against the whole averaged.
TEST_F(PictureFormatsTest, WebpAndSvgThumbnailsAreCloseToTheWholePictureAveraged)
{
    const std::string webp = make(smooth(640, 480), PictureKind::Webp);
    const std::string svg = make(quadrants(640, 480), PictureKind::Svg);
    for (const std::string& file : {webp, svg}) {
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        ASSERT_TRUE(whole);
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 101, 65, kGrey);
        ASSERT_TRUE(thumbnail);
        // Columns and rows across the quadrants' edges mix colours differently when drawn
        // small; away from them they agree.
        const Bitmap averaged = StretchAverage(*whole, 101, 65);
        for (int y : {0, 10, 20, 45, 64})
            for (int x : {0, 20, 40, 60, 100})
                EXPECT_LE(PixelDifference(thumbnail->pixel(x, y), averaged.pixel(x, y)), 4)
                    << file << " at " << x << "," << y;
    }
}

// What the first bytes say counts, not the name.
TEST_F(PictureFormatsTest, TheContentsDecideTheFormat)
{
    const std::string png = make(quadrants(16, 16), PictureKind::Png);
    fs::rename(png, path("named.bmp"));
    const std::optional<ImageInfo> info = ReadImageInfo(path("named.bmp"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, ImageFormat::Png);
    EXPECT_TRUE(LoadImageThumbnail(path("named.bmp"), 4, 4, kGrey));

    WriteFileBytes(path("text.png"), {'h', 'e', 'l', 'l', 'o', '\n'});
    EXPECT_FALSE(ReadImageInfo(path("text.png")));
    EXPECT_FALSE(LoadImageFile(path("text.png"), kGrey));
}

// The JPEG's frame header with its sides replaced.
std::vector<uint8_t> withJpegSize(std::vector<uint8_t> jpeg, int width, int height)
{
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const uint8_t marker = jpeg[at + 1];
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[at + 5] = uint8_t(height >> 8);
            jpeg[at + 6] = uint8_t(height);
            jpeg[at + 7] = uint8_t(width >> 8);
            jpeg[at + 8] = uint8_t(width);
            return jpeg;
        }
        at += 2 + length;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The PNG's IHDR with its sides replaced and its check sum made right again.
std::vector<uint8_t> withPngSize(std::vector<uint8_t> png, uint32_t width, uint32_t height)
{
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

std::vector<uint8_t> svgText(const std::string& text)
{
    return {text.begin(), text.end()};
}

struct LimitRow {
    const char* name;
    bool fits;  // 8000 x 8000 (244 MiB) fits; 30000 x 30000 does not
    std::vector<uint8_t> (*bytes)(const std::vector<uint8_t>& jpeg,
                                  const std::vector<uint8_t>& png);
};

// Sizes are refused from the header: the files are small and would need gigabytes decoded.
TEST_F(PictureFormatsTest, PicturesBeyondTheLimitAreRefusedFromTheHeader)
{
    const std::vector<uint8_t> jpeg = *EncodeJpeg(quadrants(16, 16), 90);
    const std::string pngFile = make(quadrants(16, 16), PictureKind::Png);
    const std::vector<uint8_t> png = ReadFileBytes(pngFile);
    const LimitRow rows[] = {
        {"Jpeg8000", true, [](auto& j, auto&) { return withJpegSize(j, 8000, 8000); }},
        {"Jpeg30000", false, [](auto& j, auto&) { return withJpegSize(j, 30000, 30000); }},
        {"Jpeg65535Wide", false, [](auto& j, auto&) { return withJpegSize(j, 65535, 1200); }},
        {"Png8000", true, [](auto&, auto& p) { return withPngSize(p, 8000, 8000); }},
        {"Png30000", false, [](auto&, auto& p) { return withPngSize(p, 30000, 30000); }},
        {"PngHuge", false, [](auto&, auto& p) { return withPngSize(p, 0x7FFFFFFF, 0x7FFFFFFF); }},
        {"Svg8000", true,
         [](auto&, auto&) {
             return svgText("<svg xmlns='http://www.w3.org/2000/svg' width='8000' height='8000'/>");
         }},
        {"Svg30000", false,
         [](auto&, auto&) {
             return svgText(
                 "<svg xmlns='http://www.w3.org/2000/svg' width='30000' height='30000'/>");
         }},
    };
    for (const LimitRow& row : rows) {
        const std::vector<uint8_t> bytes = row.bytes(jpeg, png);
        const std::string file = path(std::string(row.name) + ".pic");
        WriteFileBytes(file, bytes);
        EXPECT_EQ(bool(ReadImageInfo(file)), row.fits) << row.name;
        EXPECT_EQ(bool(ProbeImage(bytes)), row.fits) << row.name;
        if (!row.fits) {
            EXPECT_FALSE(LoadImageThumbnail(file, 101, 65, kGrey)) << row.name;
            EXPECT_FALSE(LoadImageFile(file, kGrey)) << row.name;
        }
    }
}

// stem, number and extension; built in place, as GCC 12 warns wrongly of "a" + to_string(n).
std::string numbered(const char* stem, int number, const char* extension)
{
    std::string name = stem;
    name += std::to_string(number);
    name += extension;
    return name;
}

// An APP1 "Exif" segment holding only the orientation tag, put right after the JPEG's start.
std::vector<uint8_t> withOrientation(const std::vector<uint8_t>& jpeg, int orientation)
{
    const uint8_t tiff[] = {
        'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation),
        0,   0,   0,  0, 0, 0, 0};
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0, uint8_t(2 + 6 + sizeof tiff), 'E', 'x', 'i',
                                    'f',  0,    0};
    segment.insert(segment.end(), std::begin(tiff), std::end(tiff));
    // Copied into place: GCC 12 warns wrongly of inserts into a vector grown from two bytes.
    std::vector<uint8_t> out(jpeg.size() + segment.size());
    std::copy_n(jpeg.begin(), 2, out.begin());
    std::copy(segment.begin(), segment.end(), out.begin() + 2);
    std::copy(jpeg.begin() + 2, jpeg.end(), out.begin() + 2 + ptrdiff_t(segment.size()));
    return out;
}

struct OrientationRow {
    int tag;
    int width, height;                       // as shown
    uint32_t topLeft, topRight, bottomLeft;  // the quadrants seen there
};

// The file's size from its headers and its whole picture as the row sees them; its thumbnail
// of 2 x 2 too, unless only the whole is asked for.
void expectViews(const std::string& file, const OrientationRow& row, bool thumbnailToo = true)
{
    const std::optional<ImageInfo> info = ReadImageInfo(file);
    ASSERT_TRUE(info) << row.tag;
    EXPECT_EQ(info->width, row.width) << row.tag;
    EXPECT_EQ(info->height, row.height) << row.tag;
    const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
    ASSERT_TRUE(whole) << row.tag;
    ASSERT_EQ(whole->width, row.width) << row.tag;
    EXPECT_LE(PixelDifference(whole->pixel(2, 2), row.topLeft), 12) << row.tag;
    EXPECT_LE(PixelDifference(whole->pixel(row.width - 3, 2), row.topRight), 12) << row.tag;
    EXPECT_LE(PixelDifference(whole->pixel(2, row.height - 3), row.bottomLeft), 12) << row.tag;
    if (!thumbnailToo)
        return;
    const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 2, 2, kGrey);
    ASSERT_TRUE(thumbnail) << row.tag;
    EXPECT_LE(PixelDifference(thumbnail->pixel(0, 0), row.topLeft), 12) << row.tag;
    EXPECT_LE(PixelDifference(thumbnail->pixel(1, 0), row.topRight), 12) << row.tag;
    EXPECT_LE(PixelDifference(thumbnail->pixel(0, 1), row.bottomLeft), 12) << row.tag;
}

// The stored 64 x 32 picture has red, green on top and blue, white below; each tag turns or
// mirrors it as EXIF says.
TEST_F(PictureFormatsTest, JpegOrientationIsHonoured)
{
    const std::vector<uint8_t> jpeg = *EncodeJpeg(quadrants(64, 32), 95);
    const OrientationRow rows[] = {
        {1, 64, 32, kRed, kGreen, kBlue},   {2, 64, 32, kGreen, kRed, kWhite},
        {3, 64, 32, kWhite, kBlue, kGreen}, {4, 64, 32, kBlue, kWhite, kRed},
        {5, 32, 64, kRed, kBlue, kGreen},   {6, 32, 64, kBlue, kRed, kWhite},
        {7, 32, 64, kWhite, kGreen, kBlue}, {8, 32, 64, kGreen, kWhite, kRed},
    };
    for (const OrientationRow& row : rows) {
        const std::string file = path(numbered("o", row.tag, ".jpg"));
        WriteFileBytes(file, withOrientation(jpeg, row.tag));
        expectViews(file, row);
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        ASSERT_TRUE(whole) << row.tag;
        // A part comes from the stored part it shows: at the shown size, the pixels of the
        // whole decode; at half, away from the quadrants' edges, near them.
        for (const auto& [w, h, part, within] :
             {std::tuple{row.width, row.height, PixelRect{3, 5, 20, 17}, 0},
              std::tuple{row.width / 2, row.height / 2, PixelRect{1, 1, 5, 4}, 12}}) {
            const std::optional<Bitmap> cut = partOf(file, w, h, part, kGrey);
            ASSERT_TRUE(cut) << row.tag;
            EXPECT_LE(LargestDifference(*cut, *PlacedPart(*whole, w, h, part)), within)
                << row.tag << " at " << w << " x " << h;
        }
    }
}

// A JPEG XL's own orientation field (cjxl takes it from a JPEG's tag) gives the same views, the
// thumbnail summed from libjxl's pieces of the stored picture as the turned picture averaged.
TEST_F(PictureFormatsTest, JxlOrientationIsHonoured)
{
    const std::vector<uint8_t> jpeg = *EncodeJpeg(quadrants(64, 32), 95);
    const OrientationRow rows[] = {
        {2, 64, 32, kGreen, kRed, kWhite},  {3, 64, 32, kWhite, kBlue, kGreen},
        {5, 32, 64, kRed, kBlue, kGreen},   {6, 32, 64, kBlue, kRed, kWhite},
        {7, 32, 64, kWhite, kGreen, kBlue}, {8, 32, 64, kGreen, kWhite, kRed},
    };
    for (const OrientationRow& row : rows) {
        const std::string source = path(numbered("o", row.tag, ".jpg"));
        const std::string file = path(numbered("o", row.tag, ".jxl"));
        WriteFileBytes(source, withOrientation(jpeg, row.tag));
        QProcess encoder;
        encoder.start("cjxl",
                      {"--lossless_jpeg=0", "-d", "0.5", "--quiet", QString::fromStdString(source),
                       QString::fromStdString(file)});
        ASSERT_TRUE(encoder.waitForFinished(60000));
        ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAllStandardError().toStdString();
        expectViews(file, row, false);
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        ASSERT_TRUE(whole) << row.tag;
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 7, 5, kGrey);
        ASSERT_TRUE(thumbnail) << row.tag;
        EXPECT_EQ(thumbnail->pixels, StretchAverage(*whole, 7, 5).pixels) << row.tag;
    }
}

// AVIF's container turns the picture (irot, quarter turns anticlockwise) and then mirrors it
// (imir): the same views as the EXIF orientations above.
TEST_F(PictureFormatsTest, AvifRotationAndMirrorAreHonoured)
{
    const std::string png = path("q.png");
    ASSERT_EQ(WritePicture(quadrants(64, 32), PictureKind::Png, png), "");
    struct Row {
        QStringList options;
        OrientationRow seen;
    };
    const Row rows[] = {
        {{"--irot", "1"}, {8, 32, 64, kGreen, kWhite, kRed}},
        {{"--irot", "2"}, {3, 64, 32, kWhite, kBlue, kGreen}},
        {{"--irot", "3"}, {6, 32, 64, kBlue, kRed, kWhite}},
        {{"--imir", "0"}, {4, 64, 32, kBlue, kWhite, kRed}},
        {{"--imir", "1"}, {2, 64, 32, kGreen, kRed, kWhite}},
        {{"--irot", "1", "--imir", "1"}, {7, 32, 64, kWhite, kGreen, kBlue}},
    };
    for (const Row& row : rows) {
        const std::string file = path(numbered("r", row.seen.tag, ".avif"));
        QProcess encoder;
        encoder.start("avifenc",
                      QStringList{"--lossless"} + row.options +
                          QStringList{QString::fromStdString(png), QString::fromStdString(file)});
        ASSERT_TRUE(encoder.waitForFinished(60000));
        ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAll().toStdString();
        const std::string name = row.options.join(' ').toStdString();
        const std::optional<ImageInfo> info = ReadImageInfo(file);
        ASSERT_TRUE(info) << name;
        EXPECT_EQ(info->width, row.seen.width) << name;
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        ASSERT_TRUE(whole) << name;
        ASSERT_EQ(whole->width, row.seen.width) << name;
        EXPECT_EQ(whole->pixel(2, 2), row.seen.topLeft) << name;
        EXPECT_EQ(whole->pixel(row.seen.width - 3, 2), row.seen.topRight) << name;
        EXPECT_EQ(whole->pixel(2, row.seen.height - 3), row.seen.bottomLeft) << name;
        // A part, at the shown size and shrunk, is summed as the turned pixels come.
        for (const auto& [w, h, part] :
             {std::tuple{whole->width, whole->height, PixelRect{3, 5, 20, 17}},
              std::tuple{whole->width / 3, whole->height / 3, PixelRect{1, 2, 7, 5}}}) {
            const std::optional<Bitmap> cut = partOf(file, w, h, part, kGrey);
            ASSERT_TRUE(cut) << name;
            EXPECT_EQ(cut->pixels, PlacedPart(*whole, w, h, part)->pixels) << name;
        }
    }
}

// A HEIC of heif-enc's with an irot and an imir put in (heif-enc writes none of its own) shows
// the same views as the EXIF orientations above, whole and in its thumbnail.
TEST_F(PictureFormatsTest, HeicRotationAndMirrorAreHonoured)
{
    const std::string png = path("q.png");
    ASSERT_EQ(WritePicture(quadrants(64, 32), PictureKind::Png, png), "");
    const std::string plain = path("q.heic");
    QProcess encoder;
    encoder.start("heif-enc",
                  {"-q", "95", QString::fromStdString(png), "-o", QString::fromStdString(plain)});
    ASSERT_TRUE(encoder.waitForFinished(60000));
    ASSERT_EQ(encoder.exitCode(), 0);
    using heiftest::Imir;
    using heiftest::Irot;
    const std::pair<std::vector<std::vector<uint8_t>>, OrientationRow> rows[] = {
        {{Irot(1)}, {8, 32, 64, kGreen, kWhite, kRed}},
        {{Irot(2)}, {3, 64, 32, kWhite, kBlue, kGreen}},
        {{Irot(3)}, {6, 32, 64, kBlue, kRed, kWhite}},
        {{Imir(0)}, {4, 64, 32, kBlue, kWhite, kRed}},
        {{Imir(1)}, {2, 64, 32, kGreen, kRed, kWhite}},
        {{Irot(1), Imir(1)}, {7, 32, 64, kWhite, kGreen, kBlue}},
    };
    for (const auto& [properties, seen] : rows) {
        std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(plain);
        for (const std::vector<uint8_t>& property : properties)
            bytes = heiftest::WithProperty(*bytes, property);
        ASSERT_TRUE(bytes) << "heif-enc laid the file out otherwise";
        const std::string file = path(numbered("r", seen.tag, ".heic"));
        WriteFileBytes(file, *bytes);
        expectViews(file, seen);
    }
}

// A picture shown whole over two backgrounds (a picture box, an image at its own size) keeps
// the pixels of each: the first are still there, unchanged, after the second decode.
TEST_F(PictureFormatsTest, APictureOverTwoBackgroundsKeepsBoth)
{
    makeDir("pics");
    makeDrive('c', "pics");
    ASSERT_EQ(WritePicture(quadrants(8, 8, 0x80), PictureKind::Png, path("pics/HALF.PNG")), "");
    const Picture picture = LoadPicture("C:\\HALF.PNG");
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(picture.width(), 8);
    const Bitmap* overGrey = picture.bitmap(kGrey);
    ASSERT_NE(overGrey, nullptr);
    const Bitmap* overBlack = picture.bitmap(kBlack);
    ASSERT_NE(overBlack, nullptr);
    EXPECT_EQ(overGrey->pixel(0, 0), OverBackground(0xFF, 0, 0, 0x80, kGrey));
    EXPECT_EQ(overBlack->pixel(0, 0), OverBackground(0xFF, 0, 0, 0x80, kBlack));
    EXPECT_EQ(picture.bitmap(kGrey), overGrey) << "decoded once for each background";
    EXPECT_EQ(picture.stretched(1, 1, kBlack)->pixel(0, 0),
              StretchAverage(*overBlack, 1, 1).pixel(0, 0));
}

struct SvgRow {
    const char* name;
    const char* body;  // inside <svg ...>
    bool drawn;
};

constexpr const char* kRedPng1x1 = "data:image/"
                                   "png;base64,"
                                   "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8D"
                                   "wHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";

// librsvg draws text through its own fonts: SVG needs no GUI application (the restore program
// has none), and a text shows ink where it stands.
TEST(SvgWithoutApplication, IsDrawnTextAndAll)
{
    if (QCoreApplication::instance())
        GTEST_SKIP() << "this process already has an application";
    const std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                             "<text x='2' y='16' font-size='16' fill='black'>MM</text></svg>";
    const std::optional<Bitmap> picture =
        DecodeImage(std::vector<uint8_t>(text.begin(), text.end()), 0xFFFFFFFF);
    ASSERT_TRUE(picture);
    EXPECT_NE(std::count(picture->pixels.begin(), picture->pixels.end(), 0xFFFFFFFFu),
              std::ptrdiff_t(picture->pixels.size()))
        << "the text left no ink";
}

// A document that names anything outside itself is not drawn; links inside it are.
TEST_F(PictureFormatsTest, SvgDocumentsStandAlone)
{
    const std::string outside = path("outside.png");
    WritePicture(quadrants(4, 4), PictureKind::Png, outside);
    const std::string image = "<image width='10' height='10' xlink:href='" + outside + "'/>";
    const std::string fileImage = "<image width='10' height='10' href='file://" + outside + "'/>";
    const std::string dataImage =
        std::string("<image width='10' height='10' href='") + kRedPng1x1 + "'/>";
    const std::vector<std::pair<std::string, bool>> rows = {
        {"<rect width='10' height='10' fill='red'/>", true},
        {"<defs><rect id='a' width='10' height='10'/></defs><use xlink:href='#a'/>", true},
        {"<defs><linearGradient id='g'/></defs><rect width='9' height='9' fill='url(#g)'/>", true},
        {dataImage, true},
        {image, false},
        {fileImage, false},
        {"<use xlink:href='other.svg#a'/>", false},
        {"<rect width='9' height='9' fill='url(other.svg#g)'/>", false},
        {"<style>rect { fill: url(http://example.invalid/a.svg#g) }</style>", false},
        {"<style>@import url(#x);</style>", false},
        {"<rect width='10' height='10' style='fill:url( \"other.svg#g\" )'/>", false},
    };
    for (const auto& [body, drawn] : rows) {
        const std::string text = "<svg xmlns='http://www.w3.org/2000/svg' "
                                 "xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
                                 "height='10'>" +
            body + "</svg>";
        EXPECT_EQ(bool(DecodeImage(svgText(text), kGrey)), drawn) << body;
        EXPECT_EQ(bool(DecodeImageThumbnail(svgText(text), 5, 5, kGrey)), drawn) << body;
    }
}

// Entities: a few small ones are fine; one that grows past the bound, an external one, and a
// style sheet from outside are not.
TEST_F(PictureFormatsTest, SvgEntitiesAreBounded)
{
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'>";
    for (char name = 'b'; name <= 'i'; ++name) {
        laughs += std::string("<!ENTITY ") + name + " '";
        for (int i = 0; i < 10; ++i)
            laughs += std::string("&") + char(name - 1) + ";";
        laughs += "'>";
    }
    laughs +=
        "]><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><desc>&i;</desc></svg>";
    const std::vector<std::pair<std::string, bool>> rows = {
        {"<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY c 'red'>]>"
         "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
         "<rect width='10' height='10' fill='&c;'/></svg>",
         true},
        {laughs, false},
        {"<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
         "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><desc>&x;</desc></svg>",
         false},
        {"<?xml version='1.0'?><?xml-stylesheet href='style.css'?>"
         "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>",
         false},
    };
    for (const auto& [text, drawn] : rows)
        EXPECT_EQ(bool(DecodeImage(svgText(text), kGrey)), drawn) << text.substr(0, 80);
}

}  // namespace
