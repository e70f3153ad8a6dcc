// The JPEG XL and AVIF libraries, opened at their first file: when one cannot be opened, or is
// a library without the functions the decoder takes from it, its files are what any file no
// decoder reads is, on every path, while the other format goes on; once it can be had again,
// the same file decodes.

#include "platform/opened_library.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"
#include "tools/picture_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

constexpr uint32_t kGrey = 0xFFC0C0C0;
constexpr uint32_t kColour = 0xFF2080C0;

struct LibraryRow {
    const char* name;
    PictureKind kind;         // the format whose library is replaced
    PictureKind other;        // a format of the other library, which must go on
    const char* replacement;  // the name the library is looked for under
};

void PrintTo(const LibraryRow& row, std::ostream* out)
{
    *out << row.name;
}

OpenedLibraryId libraryOf(PictureKind kind)
{
    return kind == PictureKind::Jxl ? OpenedLibraryId::Jxl : OpenedLibraryId::Avif;
}

class PictureLibraryTest : public platformtest::PlatformFixture,
                           public ::testing::WithParamInterface<LibraryRow> {
protected:
    void TearDown() override
    {
        SetOpenedLibraryNameForTesting(OpenedLibraryId::Jxl, "");
        SetOpenedLibraryNameForTesting(OpenedLibraryId::Avif, "");
        PlatformFixture::TearDown();
    }

    std::string make(PictureKind kind)
    {
        const std::string file = path(std::string("p.") + InfoOf(kind).extension);
        EXPECT_EQ(WritePicture(Bitmap{24, 16, std::vector<uint32_t>(24 * 16, kColour)}, kind, file),
                  "");
        return file;
    }

    static std::vector<uint8_t> bytesOf(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Every path a file of the format takes: its header, the whole picture and a thumbnail,
    // from the file and from memory.
    static void expectDecodes(const std::string& file, const char* when)
    {
        SCOPED_TRACE(std::string(when) + ": " + file);
        const std::optional<ImageInfo> info = ReadImageInfo(file);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->width, 24);
        EXPECT_EQ(info->height, 16);
        const std::optional<Bitmap> whole = LoadImageFile(file, kGrey);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->pixel(12, 8), kColour);
        const std::optional<Bitmap> thumbnail = LoadImageThumbnail(file, 6, 4, kGrey);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->pixel(3, 2), kColour);
        const std::vector<uint8_t> bytes = bytesOf(file);
        EXPECT_TRUE(ProbeImage(bytes));
        EXPECT_TRUE(DecodeImage(bytes, kGrey));
        EXPECT_TRUE(DecodeImageThumbnail(bytes, 6, 4, kGrey));
    }

    static void expectRefused(const std::string& file)
    {
        SCOPED_TRACE(file);
        EXPECT_FALSE(ReadImageInfo(file));
        EXPECT_FALSE(LoadImageFile(file, kGrey));
        EXPECT_FALSE(LoadImageThumbnail(file, 6, 4, kGrey));
        const std::vector<uint8_t> bytes = bytesOf(file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_FALSE(ProbeImage(bytes));
        EXPECT_FALSE(DecodeImage(bytes, kGrey));
        EXPECT_FALSE(DecodeImageThumbnail(bytes, 6, 4, kGrey));
    }
};

}  // namespace

TEST_P(PictureLibraryTest, WithoutItsLibraryAFileIsRefusedAsADamagedOneIs)
{
    const LibraryRow& row = GetParam();
    const std::string file = make(row.kind);
    const std::string other = make(row.other);
    expectDecodes(file, "before");

    SetOpenedLibraryNameForTesting(libraryOf(row.kind), row.replacement);
    expectRefused(file);
    // A second file finds the answer of the first: no crash, the same refusal.
    expectRefused(file);
    expectDecodes(other, "the other library");

    SetOpenedLibraryNameForTesting(libraryOf(row.kind), "");
    expectDecodes(file, "after");
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, PictureLibraryTest,
    ::testing::Values(
        LibraryRow{"JxlMissing", PictureKind::Jxl, PictureKind::Avif,
                   "libmuralo-no-such-library.so.0"},
        LibraryRow{"JxlWithoutItsFunctions", PictureKind::Jxl, PictureKind::Avif, "libz.so.1"},
        LibraryRow{"AvifMissing", PictureKind::Avif, PictureKind::Jxl,
                   "libmuralo-no-such-library.so.0"},
        LibraryRow{"AvifWithoutItsFunctions", PictureKind::Avif, PictureKind::Jxl, "libz.so.1"}),
    [](const ::testing::TestParamInfo<LibraryRow>& info) { return std::string(info.param.name); });
