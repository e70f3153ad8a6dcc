// Pictures from files: LoadPicture checks the headers at once, and the pixels are read when a
// control shows them, whole or straight into a stretched size. The stretched pixels must be
// those of the whole picture decoded and then averaged, within 1 in every channel, for every
// variant and for pictures smaller and larger than the control.

#include "platform/image/bitmap.h"
#include "platform/forms/picture.h"
#include "tests/unit/bmp_fixtures.h"
#include "tests/unit/platform_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

using namespace bmpfix;

struct Size {
    int width;
    int height;
};

// The gallery's image control, and pictures smaller, as large, and larger than it, each way.
constexpr Size kControl{101, 65};
// 202x130 is exactly twice the control, so the ratio is whole; 150x20 shrinks in width while it
// grows in height, and 60x300 does the reverse, so the two directions are scaled by different
// rules in one picture.
constexpr Size kPictureSizes[] = {{1, 1},    {40, 30},   {101, 65}, {150, 20},
                                  {60, 300}, {202, 130}, {640, 480}};

// The largest difference of one channel between the two pictures; a size mismatch is 256.
int channelDifference(const Bitmap& expected, const Bitmap& actual)
{
    // The pixel counts are compared too, because the loop below indexes both arrays by the length
    // of the expected one. 256 is one more than two bytes can differ by, so it fails any
    // tolerance.
    if (expected.width != actual.width || expected.height != actual.height ||
        actual.pixels.size() != expected.pixels.size())
        return 256;
    int largest = 0;
    // The shifts pick the three low bytes of a pixel; the top byte is not compared. Each byte
    // becomes an int before the subtraction so that the difference can be negative: 0x10 against
    // 0x12 gives -2, counted as 2.
    for (size_t i = 0; i < expected.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            largest = std::max(largest,
                               std::abs(int((expected.pixels[i] >> shift) & 0xFF) -
                                        int((actual.pixels[i] >> shift) & 0xFF)));
    return largest;
}

class PictureTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        makeDir("pics");
        // Drive C is laid over the directory made above, so the DOS path from write and the path
        // from linuxPath name the same file. The tests rely on this to change a file behind a
        // loaded picture.
        makeDrive('c', "pics");
    }

    // Writes the bytes into the picture directory and gives the file's DOS path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        // The string is built from the iterator range, so zero bytes in the picture are kept and
        // an empty vector gives an empty file.
        writeFile("pics/" + name, std::string(bytes.begin(), bytes.end()));
        return "C:\\" + name;
    }
    std::string linuxPath(const std::string& name) const { return path("pics/" + name); }
};

// A suite of its own, since gtest does not let TEST_F and TEST_P share one.
class PictureVariantTest : public PictureTest, public ::testing::WithParamInterface<BmpVariant> {};

TEST_P(PictureVariantTest, StretchedPixelsAreTheWholePictureAveraged)
{
    for (const Size size : kPictureSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const BmpFixture f = MakeBmp(GetParam(), size.width, size.height);
        const Picture picture = LoadPicture(write("P.BMP", f.bytes));
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_EQ(picture.width(), size.width);
        EXPECT_EQ(picture.height(), size.height);

        // Stretching comes before bitmap() is called: once the natural pixels are decoded they are
        // kept, and the stretch would no longer be made straight from the file.
        const std::optional<Bitmap> shown = picture.stretched(kControl.width, kControl.height);
        ASSERT_TRUE(shown.has_value());
        EXPECT_LE(
            channelDifference(StretchAverage(f.expected, kControl.width, kControl.height), *shown),
            1);
        ASSERT_NE(picture.bitmap(), nullptr);
        EXPECT_EQ(Difference(f.expected, *picture.bitmap()), "") << "the natural size";
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, PictureVariantTest, ::testing::ValuesIn(AllVariants()),
                         [](const auto& info) { return info.param.name; });

TEST_F(PictureTest, PixelsAreReadWhenShownNotWhenLoaded)
{
    const BmpFixture first = MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 120, 80);
    const BmpFixture second = MakeBmp({"", BmpHeader::Info, Encoding::Indexed8}, 120, 80);
    const Picture picture = LoadPicture(write("P.BMP", first.bytes));
    // Same name and same dimensions, other pixels: what was learnt from the first headers still
    // fits, and the pixels shown tell when the file was read.
    write("P.BMP", second.bytes);

    const std::optional<Bitmap> shown = picture.stretched(kControl.width, kControl.height);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(Difference(StretchAverage(second.expected, kControl.width, kControl.height), *shown),
              "");
    // Were the two pictures alike, the check above would pass even if the pixels had been read at
    // loading.
    ASSERT_NE(Difference(first.expected, second.expected), "") << "the two must differ";
}

TEST_F(PictureTest, NaturalPixelsOnceDecodedAreKeptAndStretched)
{
    const BmpFixture f = MakeBmp({"", BmpHeader::Info, Encoding::Indexed8}, 300, 200);
    const Picture picture = LoadPicture(write("P.BMP", f.bytes));
    // The copy is taken before anything is decoded, so the pixels decoded through the original
    // must reach a copy that already exists.
    const Picture copy = picture;
    ASSERT_NE(picture.bitmap(), nullptr);
    fs::remove(linuxPath("P.BMP"));

    EXPECT_EQ(copy.bitmap(), picture.bitmap()) << "copies share the decoded pixels";
    const std::optional<Bitmap> shown = copy.stretched(kControl.width, kControl.height);
    ASSERT_TRUE(shown.has_value()) << "the file is gone, the pixels are not";
    EXPECT_EQ(Difference(StretchAverage(f.expected, kControl.width, kControl.height), *shown), "");
}

struct ChangeRow {
    const char* name;
    std::function<void(const std::string& file)> change;
};

// The changes get the Linux path. 54 bytes are the 14 of the file header and the 40 of the info
// header, so the headers stay readable and no pixel byte is left. Opening an ofstream truncates
// the file, so only the text remains.
const ChangeRow kChangesAfterLoading[] = {
    {"Deleted", [](const std::string& file) { fs::remove(file); }},
    {"CutToItsHeaders", [](const std::string& file) { fs::resize_file(file, 54); }},
    {"ReplacedByText", [](const std::string& file) { std::ofstream(file) << "not a bitmap"; }},
    {"ReplacedByADirectory",
     [](const std::string& file) {
         // The file has to go first, as a directory cannot be created under a name still in use.
         fs::remove(file);
         fs::create_directory(file);
     }},
};

TEST_F(PictureTest, AFileThatChangesAfterLoadingGivesNoPixels)
{
    const BmpFixture f = MakeBmp({"", BmpHeader::Info, Encoding::Rgb24}, 64, 48);
    for (const ChangeRow& row : kChangesAfterLoading) {
        SCOPED_TRACE(row.name);
        const Picture picture = LoadPicture(write("P.BMP", f.bytes));
        ASSERT_FALSE(picture.isEmpty());
        row.change(linuxPath("P.BMP"));
        EXPECT_FALSE(picture.stretched(kControl.width, kControl.height).has_value());
        EXPECT_EQ(picture.bitmap(), nullptr);
        EXPECT_FALSE(picture.stretched(kControl.width, kControl.height).has_value())
            << "nor after the failed decode";
        // Clears whatever the row left, be it nothing, a file or a directory, so that the next
        // write can create its file.
        fs::remove_all(linuxPath("P.BMP"));
    }
}

struct RefusedRow {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
};

// The pixel byte count is independent of the dimensions, so a row can promise more than it stores.
// Callers count stored bytes, with each line padded to a multiple of 4.
BmpFields rgb24(int width, int height, size_t pixelBytes)
{
    BmpFields raw;
    raw.width = width;
    raw.height = height;
    raw.pixels.assign(pixelBytes, 0x5A);
    return raw;
}

// In LastRowCutShort a line is 5 * 3 = 15 bytes, padded to 16. Three full lines and 14 bytes make
// 62, so the last pixel lacks a byte even if the final padding is forgiven.
const RefusedRow kRefusedAtLoading[] = {
    {"PixelsCutShort", [] { return WriteBmp(rgb24(64, 64, 100)); }},
    {"LastRowCutShort", [] { return WriteBmp(rgb24(5, 4, 3 * 16 + 14)); }},
    // BI_JPEG whose pixels are not a JPEG.
    {"JpegCompressionOfNoJpeg",
     [] {
         BmpFields raw = rgb24(4, 4, 64);
         raw.bitCount = 0;
         raw.compression = kBmpJpeg;
         return WriteBmp(raw);
     }},
    {"TooLargeToDecode", [] { return WriteBmp(rgb24(100000, 100000, 64)); }},
    {"HeadersCutShort",
     [] {
         std::vector<uint8_t> bytes = WriteBmp(rgb24(4, 4, 64));
         // Leaves the 14 bytes of the file header and 16 of the header that follows it.
         bytes.resize(30);
         return bytes;
     }},
    {"Empty", [] { return std::vector<uint8_t>(); }},
};

TEST_F(PictureTest, WhatTheDecoderWouldRefuseIsRefusedAtLoading)
{
    for (const RefusedRow& row : kRefusedAtLoading) {
        SCOPED_TRACE(row.name);
        const Picture picture = LoadPicture(write("P.BMP", row.bytes()));
        EXPECT_TRUE(picture.isEmpty());
        EXPECT_EQ(picture.width(), 0);
        // The same file goes to the decoder directly. If only one of the two checks is changed, a
        // picture could load and then have nothing to show, or be refused though it decodes.
        EXPECT_FALSE(LoadBmpFile(linuxPath("P.BMP")).has_value()) << "the decoder agrees";
    }
}

TEST(PictureInMemory, IsStretchedFromItsPixels)
{
    const BmpFixture f = MakeBmp({"", BmpHeader::Info, Encoding::Rgb32}, 30, 20);
    const auto bitmap = std::make_shared<const Bitmap>(f.expected);
    const Picture picture(bitmap);
    // The same address, not just equal pixels: the picture shares the bitmap it was given.
    EXPECT_EQ(picture.bitmap(), bitmap.get());
    EXPECT_EQ(picture.width(), 30);
    EXPECT_EQ(picture.linuxPath(), "");
    const std::optional<Bitmap> shown = picture.stretched(kControl.width, kControl.height);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(Difference(StretchAverage(f.expected, kControl.width, kControl.height), *shown), "");
    // A null bitmap is accepted and makes an empty picture.
    EXPECT_TRUE(Picture(std::shared_ptr<const Bitmap>()).isEmpty());
}

}  // namespace
