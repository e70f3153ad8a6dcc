// What the fuzzers of fuzz/ found, each kept as a case so that it stays fixed. The inputs
// that found them are in the fuzzers' seed corpus too (fuzz/corpus/<target>/finding-*).

#include "platform/dospath.h"
#include "platform/image/codecs.h"
#include "platform/winapi.h"
#include "tools/jpeg_writer.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// dospath_fuzz: a path holding a NUL mapped to a path holding it too, which the system reads
// only up to the NUL, so that it names another file than the one checked.
class NulInPathTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        writeFile("c/Pics/Sea.bmp", "");
        makeDrive('c', "c");
        ASSERT_EQ(chdir(path("c/Pics").c_str()), 0);
    }
};

struct NulPathCase {
    const char* name;
    std::string path;
};

const NulPathCase kNulDosPaths[] = {
    {"the fuzzer's input: NULs and no drive", "\0\0\0\0\0\0\0\x03\x8d:"s},
    {"NUL ending a directory that exists", "C:\\Pics\0\\Sea.bmp"s},
    {"NUL after the name of a file that exists", "C:\\Pics\\Sea.bmp\0.txt"s},
    {"NUL right after the drive", "C:\0"s},
};

TEST_F(NulInPathTest, ADosPathHoldingANulMapsToNothing)
{
    // The paths without their NUL and what follows map, so the NUL is the only reason.
    ASSERT_TRUE(ToLinuxPath("C:\\Pics\\Sea.bmp").has_value());
    for (const NulPathCase& c : kNulDosPaths)
        EXPECT_EQ(ToLinuxPath(c.path), std::nullopt) << c.name;
}

TEST_F(NulInPathTest, ALinuxPathHoldingANulMapsToNothing)
{
    ASSERT_EQ(ToDosPath(path("c/Pics/Sea.bmp")), "C:\\Pics\\Sea.bmp");
    const NulPathCase cases[] = {
        {"NUL ending a directory that exists", path("c/Pics") + "\0/Sea.bmp"s},
        {"NUL after a file that exists", path("c/Pics/Sea.bmp") + "\0"s},
        {"relative, NUL first", "\0Sea.bmp"s},
    };
    for (const NulPathCase& c : cases)
        EXPECT_EQ(ToDosPath(c.path), std::nullopt) << c.name;
}

// profile_fuzz: in a file whose first line end is a lone CR, a key added after a line that
// ends in LF or CR LF, just before an empty LF line, took the lone CR; with the LF it became
// one CR LF and the empty line was gone.
class MixedLineEndTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        makeDir("windir");
    }
};

struct AddedKeyCase {
    const char* name;
    std::string before;
    std::string after;  // with B=2 added to [S]
};

const AddedKeyCase kAddedKeys[] = {
    {"after CR LF, before an empty LF line", "x\r[S]\r\nA=1\r\n\n[T]\r",
     "x\r[S]\r\nA=1\r\nB=2\r\n\n[T]\r"},
    {"after LF, before an empty LF line", "x\r[S]\nA=1\n\n", "x\r[S]\nA=1\nB=2\n\n"},
    {"after the header, before two empty LF lines", "x\r[S]\n\n\n", "x\r[S]\nB=2\n\n\n"},
    // Where nothing would join, the file's first line end is still the one used.
    {"after LF, before a key of another section", "x\r[S]\nA=1\n[T]\r", "x\r[S]\nA=1\nB=2\r[T]\r"},
    {"after CR LF at the end of the file", "x\r[S]\rA=1\r\n", "x\r[S]\rA=1\r\nB=2\r"},
};

TEST_F(MixedLineEndTest, AnAddedKeyKeepsTheEmptyLineAfterIt)
{
    for (const AddedKeyCase& c : kAddedKeys) {
        writeFile("windir/MIXED.INI", c.before);
        EXPECT_NE(WritePrivateProfileString("S", "B", "2", "MIXED.INI"), 0) << c.name;
        EXPECT_EQ(readFile("windir/MIXED.INI"), c.after) << c.name;
    }
}

// jpeg_decode_fuzz: a segment claiming no length before the EXIF one ended the probe's own walk
// over the segments, which then missed a quarter turn the decoder found: probe and picture
// disagreed on the sides. Both read the headers alike now.
TEST(JpegHeaders, ProbeAndDecoderAgreeAfterASegmentOfNoLength)
{
    const std::optional<std::vector<uint8_t>> plain =
        EncodeJpeg(Bitmap{19, 7, std::vector<uint32_t>(19 * 7, 0xFF806040)}, 90);
    ASSERT_TRUE(plain);
    // An APP0 of length 0, then an APP1 "Exif" holding orientation 6 (a quarter turn).
    const std::vector<uint8_t> segments = {
        0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,
        'M',  'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<uint8_t> jpeg(plain->begin(), plain->begin() + 2);
    jpeg.insert(jpeg.end(), segments.begin(), segments.end());
    jpeg.insert(jpeg.end(), plain->begin() + 2, plain->end());
    const std::optional<ImageSize> probed = ProbeJpeg(jpeg);
    const std::optional<Bitmap> decoded = DecodeJpeg(jpeg, DecodeGoal{});
    ASSERT_TRUE(probed && decoded) << "libjpeg reads past such a segment";
    EXPECT_EQ(decoded->width, 7) << "the quarter turn";
    EXPECT_EQ(probed->width, decoded->width);
    EXPECT_EQ(probed->height, decoded->height);
}

}  // namespace
