// JPEG and PNG files are decoded as they are read, a piece at a time. The pixels are those the
// TurboJPEG API gives for the same reduction (averaged into the thumbnail) and those of the same
// bytes decoded from memory, however large the file and however its segments and chunks fall
// across the pieces; a file cut short anywhere is refused.

#include "file_bytes.h"
#include "platform/image/codecs.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"
#include "tools/png_writer.h"

#include <gtest/gtest.h>

#include <turbojpeg.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace {

constexpr uint32_t kGrey = 0xFFC0C0C0;
constexpr size_t kPiece = FileStream::kPieceBytes;

// Ramps with noise over them: every pixel differs, and the files are large for their size.
Bitmap noisy(int width, int height, uint32_t seed = 1)
{
    Bitmap b{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t noise = state >> 26;  // 0 to 63
            const uint32_t r = uint32_t(x * 191 / std::max(width - 1, 1)) + noise;
            const uint32_t g = uint32_t(y * 191 / std::max(height - 1, 1)) + (noise ^ 21);
            const uint32_t b2 = uint32_t((x + y) * 3 % 192) + (noise ^ 42);
            b.pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | r << 16 | g << 8 | b2;
        }
    return b;
}

struct JpegRow {
    const char* name;
    int width, height;
    int sampling;  // TJSAMP_*
    bool progressive;
    int thumbnailWidth, thumbnailHeight;
};

void PrintTo(const JpegRow& row, std::ostream* out)
{
    *out << row.name;
}

std::vector<uint8_t> encodeJpeg(const Bitmap& picture, int sampling, bool progressive)
{
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long length = 0;
    const int result =
        tjCompress2(handle, reinterpret_cast<const unsigned char*>(picture.pixels.data()),
                    picture.width, picture.width * 4, picture.height, TJPF_BGRX, &out, &length,
                    sampling, 92, progressive ? TJFLAG_PROGRESSIVE : 0);
    std::vector<uint8_t> bytes;
    if (result == 0)
        bytes.assign(out, out + length);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// What the TurboJPEG API decodes at the largest reduction that fits width x height (0 for the
// natural size), made opaque; an empty bitmap when it refuses.
Bitmap turboDecode(const std::vector<uint8_t>& jpeg, int width, int height)
{
    Bitmap out;
    tjhandle handle = tjInitDecompress();
    int w = 0, h = 0, sampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &w, &h, &sampling, &colourspace) ==
        0) {
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; width > 0 && i < count; ++i)
            if (TJSCALED(w, factors[i]) <= width && TJSCALED(h, factors[i]) <= height) {
                w = TJSCALED(w, factors[i]);
                h = TJSCALED(h, factors[i]);
                break;
            }
        out.width = w;
        out.height = h;
        out.pixels.resize(size_t(w) * size_t(h));
        if (tjDecompress2(handle, jpeg.data(), jpeg.size(),
                          reinterpret_cast<unsigned char*>(out.pixels.data()), w, w * 4, h,
                          TJPF_BGRX, TJFLAG_STOPONWARNING) != 0)
            out = Bitmap{};
        for (uint32_t& p : out.pixels)
            p |= 0xFF000000u;
    }
    tjDestroy(handle);
    return out;
}

// The thumbnail the scaled IDCT makes: the smallest reduction (1/8 to 1) whose picture covers
// the thumbnail, decoded by TurboJPEG, then averaged.
Bitmap expectedThumbnail(const std::vector<uint8_t>& jpeg, int width, int height, int tw, int th)
{
    int best = 8;
    for (int eighths = 8; eighths >= 1; --eighths)
        if ((width * eighths + 7) / 8 >= tw && (height * eighths + 7) / 8 >= th)
            best = eighths;
    const Bitmap reduced = turboDecode(jpeg, (width * best + 7) / 8, (height * best + 7) / 8);
    return StretchAverage(reduced, tw, th);
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length)
{
    put32(out, uint32_t(length));
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    put32(out, uint32_t(crc32(0, out.data() + at, uInt(length + 4))));
}

// The PNG with a large text chunk after its header and its pixel data cut into IDAT chunks of
// an odd size, so that chunks and their check sums fall across the pieces read.
std::vector<uint8_t> rechunked(const std::vector<uint8_t>& png, size_t textBytes, size_t idatBytes)
{
    std::vector<uint8_t> out(png.begin(), png.begin() + 8 + 25);  // signature and IHDR
    std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    for (size_t i = 0; text.size() < textBytes; ++i)
        text.push_back(uint8_t('a' + i % 26));
    appendChunk(out, "tEXt", text.data(), text.size());
    std::vector<uint8_t> idat;
    for (size_t at = 33; at + 12 <= png.size();) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 |
            size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::equal(png.begin() + long(at) + 4, png.begin() + long(at) + 8, "IDAT"))
            idat.insert(idat.end(), png.begin() + long(at) + 8,
                        png.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    for (size_t at = 0; at < idat.size(); at += idatBytes)
        appendChunk(out, "IDAT", idat.data() + at, std::min(idatBytes, idat.size() - at));
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

// An EXIF segment that turns the picture a quarter (orientation 6), preceded by comment
// segments of count x 65000 bytes, all right after the JPEG's start.
std::vector<uint8_t> withLargeSegments(const std::vector<uint8_t>& jpeg, int count)
{
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    for (int i = 0; i < count; ++i) {
        const size_t length = 65000;
        out.insert(out.end(), {0xFF, 0xFE, uint8_t(length >> 8), uint8_t(length & 0xFF)});
        for (size_t j = 2; j < length; ++j)
            out.push_back(uint8_t(j * 7 + size_t(i)));
    }
    const uint8_t exif[] = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0,    0,    'I', 'I',
                            42,   0,    8, 0,  0,   0,   1,   0,   0x12, 0x01, 3,   0,
                            1,    0,    0, 0,  6,   0,   0,   0,   0,    0,    0,   0};
    out.insert(out.end(), std::begin(exif), std::end(exif));
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

class StreamedDecodeTest : public platformtest::PlatformFixture {};

class JpegStreamTest : public StreamedDecodeTest, public ::testing::WithParamInterface<JpegRow> {};

// From a file and from memory, the thumbnail and the whole picture are TurboJPEG's to the bit.
TEST_P(JpegStreamTest, PixelsAreTheLibrarysOwnDecode)
{
    const JpegRow& row = GetParam();
    const std::vector<uint8_t> jpeg =
        encodeJpeg(noisy(row.width, row.height), row.sampling, row.progressive);
    ASSERT_FALSE(jpeg.empty());
    const std::string file = path("p.jpg");
    WriteFileBytes(file, jpeg);

    const Bitmap expected =
        expectedThumbnail(jpeg, row.width, row.height, row.thumbnailWidth, row.thumbnailHeight);
    ASSERT_EQ(expected.width, row.thumbnailWidth);
    const std::optional<Bitmap> fromFile =
        LoadImageThumbnail(file, row.thumbnailWidth, row.thumbnailHeight, kGrey);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->pixels, expected.pixels);
    const std::optional<Bitmap> fromMemory =
        DecodeImageThumbnail(jpeg, row.thumbnailWidth, row.thumbnailHeight, kGrey);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->pixels, expected.pixels);

    const Bitmap natural = turboDecode(jpeg, 0, 0);
    ASSERT_EQ(natural.width, row.width);
    const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, row.width);
    EXPECT_EQ(whole->pixels, natural.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, JpegStreamTest,
    ::testing::Values(
        // Several pieces of file; reduced by 1/4.
        JpegRow{"Baseline420", 1100, 800, TJSAMP_420, false, 202, 130},
        JpegRow{"Baseline444OddSidesThreeEighths", 333, 251, TJSAMP_444, false, 101, 65},
        JpegRow{"Baseline422", 640, 480, TJSAMP_422, false, 160, 120},
        JpegRow{"GreyOneEighth", 500, 400, TJSAMP_GRAY, false, 60, 50},
        JpegRow{"Progressive", 900, 600, TJSAMP_420, true, 202, 130},
        // Every reduction gives one pixel or two: of those that give one, TurboJPEG takes 1/4.
        JpegRow{"ThreeByThreeIntoOnePixel", 3, 3, TJSAMP_444, false, 1, 1},
        JpegRow{"ThumbnailLargerThanThePicture", 120, 80, TJSAMP_420, false, 202, 130}),
    [](const auto& info) { return std::string(info.param.name); });

// A CMYK JPEG as Photoshop writes it (inverted: 255 is no ink), left half one colour, right
// half another: its colours from a file and from memory, whole and as a thumbnail.
TEST_F(StreamedDecodeTest, CmykJpegShowsItsColours)
{
    const int width = 64, height = 32;
    std::vector<uint8_t> cmyk(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &cmyk[(size_t(y) * width + size_t(x)) * 4];
            const bool left = x < width / 2;
            // Left: red 200, green 100, blue 50 with no black; right: the same inks at half.
            p[0] = 200;
            p[1] = 100;
            p[2] = 50;
            p[3] = left ? 255 : 128;
        }
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long length = 0;
    ASSERT_EQ(tjCompress2(handle, cmyk.data(), width, width * 4, height, TJPF_CMYK, &out, &length,
                          TJSAMP_444, 98, 0),
              0);
    const std::vector<uint8_t> jpeg(out, out + length);
    tjFree(out);
    tjDestroy(handle);
    WriteFileBytes(path("cmyk.jpg"), jpeg);

    auto near = [](uint32_t p, int r, int g, int b) {
        return std::abs(int((p >> 16) & 0xFF) - r) <= 4 &&
            std::abs(int((p >> 8) & 0xFF) - g) <= 4 && std::abs(int(p & 0xFF) - b) <= 4;
    };
    const std::optional<Bitmap> whole = LoadImageFile(path("cmyk.jpg"), kGrey);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(near(whole->pixel(8, 16), 200, 100, 50)) << std::hex << whole->pixel(8, 16);
    EXPECT_TRUE(near(whole->pixel(56, 16), 100, 50, 25)) << std::hex << whole->pixel(56, 16);
    const std::optional<Bitmap> thumbnail = LoadImageThumbnail(path("cmyk.jpg"), 2, 1, kGrey);
    const std::optional<Bitmap> fromMemory = DecodeImageThumbnail(jpeg, 2, 1, kGrey);
    ASSERT_TRUE(thumbnail && fromMemory);
    EXPECT_EQ(thumbnail->pixels, fromMemory->pixels);
    EXPECT_TRUE(near(thumbnail->pixel(0, 0), 200, 100, 50)) << std::hex << thumbnail->pixel(0, 0);
    EXPECT_TRUE(near(thumbnail->pixel(1, 0), 100, 50, 25)) << std::hex << thumbnail->pixel(1, 0);
}

// Large segments before the frame are passed over across several pieces, the orientation
// behind them is read, and a head of 256 KiB without the frame sends the probe to the whole
// file: the same size and pixels as the bytes without those segments, from memory.
TEST_F(StreamedDecodeTest, JpegSegmentsAcrossPiecesAreSkippedAndRead)
{
    const std::vector<uint8_t> jpeg = encodeJpeg(noisy(640, 400), TJSAMP_420, false);
    const std::vector<uint8_t> lean = withLargeSegments(jpeg, 0);
    for (int segments : {1, 5}) {
        const std::string file = path("padded" + std::to_string(segments) + ".jpg");
        WriteFileBytes(file, withLargeSegments(jpeg, segments));
        const std::optional<ImageInfo> info = ReadImageInfo(file);
        ASSERT_TRUE(info) << segments;
        EXPECT_EQ(info->width, 400) << segments;
        EXPECT_EQ(info->height, 640) << segments;
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 90, 150, kGrey);
        const std::optional<Bitmap> expected = DecodeImageThumbnail(lean, 90, 150, kGrey);
        ASSERT_TRUE(thumbnail && expected) << segments;
        EXPECT_EQ(thumbnail->pixels, expected->pixels) << segments;
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        const std::optional<Bitmap> expectedWhole = DecodeImage(lean, kGrey);
        ASSERT_TRUE(whole && expectedWhole) << segments;
        EXPECT_EQ(whole->width, 400);
        EXPECT_EQ(whole->pixels, expectedWhole->pixels) << segments;
    }
}

// A text chunk larger than a piece and IDAT chunks of an odd size give the pixels of the file
// as written, from a file and from memory.
TEST_F(StreamedDecodeTest, PngChunksAcrossPiecesAreRead)
{
    const Bitmap picture = noisy(700, 500, 7);
    ASSERT_TRUE(WritePng(picture, path("plain.png")));
    const std::vector<uint8_t> png =
        rechunked(ReadFileBytes(path("plain.png")), 3 * kPiece / 2, 10007);
    const std::string file = path("chunked.png");
    WriteFileBytes(file, png);
    ASSERT_GT(png.size(), 4 * kPiece);

    const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixels, picture.pixels);
    const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 202, 130, kGrey);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixels, StretchAverage(picture, 202, 130).pixels);
    const std::optional<Bitmap> fromMemory = DecodeImageThumbnail(png, 202, 130, kGrey);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->pixels, thumbnail->pixels);
}

// Cut at a piece's end, one byte either side of it, within a later piece, or a little before
// the end: refused whole and as a thumbnail, from the file as from memory.
TEST_F(StreamedDecodeTest, AFileCutShortAnywhereIsRefused)
{
    ASSERT_TRUE(WritePng(noisy(500, 400, 3), path("plain.png")));
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"jpeg", encodeJpeg(noisy(1000, 800, 5), TJSAMP_420, false)},
        {"png", ReadFileBytes(path("plain.png"))},
    };
    for (const auto& [name, bytes] : files) {
        ASSERT_GT(bytes.size(), 3 * kPiece) << name;
        for (size_t length : {kPiece - 1, kPiece, kPiece + 1, 2 * kPiece + 7, bytes.size() - 40}) {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
            const std::string file = path(std::string("cut.") + name);
            WriteFileBytes(file, cut);
            EXPECT_FALSE(LoadImageThumbnail(file, 100, 80, kGrey)) << name << " " << length;
            EXPECT_FALSE(LoadImageFile(file, kGrey)) << name << " " << length;
            EXPECT_FALSE(DecodeImageThumbnail(cut, 100, 80, kGrey)) << name << " " << length;
        }
        // The same bytes whole decode, so that the cut is what is refused.
        WriteFileBytes(path(std::string("whole.") + name), bytes);
        EXPECT_TRUE(LoadImageThumbnail(path(std::string("whole.") + name), 100, 80, kGrey)) << name;
    }
}

}  // namespace
