// PNG files built chunk by chunk: transparency given by a tRNS chunk (palette entries, one grey
// level) shows the background on both paths, and a file whose critical chunk fails its check
// sum is refused, as libpng refuses it.

#include "file_bytes.h"
#include "platform/image/picture_file.h"
#include "tests/unit/platform_fixture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kCellGrey = 0xFFC0C0C0;

void putBe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift : {24, 16, 8, 0})
        out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    putBe32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBe32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

struct PngParts {
    uint32_t width = 4;
    uint32_t height = 4;
    uint8_t colourType = 3;        // 0 grey, 2 RGB, 3 palette
    std::vector<uint8_t> palette;  // red, green, blue a entry
    std::vector<uint8_t> transparency;
    std::vector<uint8_t> rows;  // 8-bit samples, no filter bytes
};

// An 8-bit PNG of the parts, each row with filter 0.
std::vector<uint8_t> buildPng(const PngParts& parts)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBe32(header, parts.width);
    putBe32(header, parts.height);
    header.insert(header.end(), {8, parts.colourType, 0, 0, 0});
    putChunk(png, "IHDR", header);
    if (!parts.palette.empty())
        putChunk(png, "PLTE", parts.palette);
    if (!parts.transparency.empty())
        putChunk(png, "tRNS", parts.transparency);
    const size_t rowBytes = parts.rows.size() / parts.height;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < parts.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), parts.rows.begin() + ptrdiff_t(y * rowBytes),
                   parts.rows.begin() + ptrdiff_t((y + 1) * rowBytes));
    }
    uLongf length = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(length);
    compress(packed.data(), &length, raw.data(), uLong(raw.size()));
    packed.resize(length);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

struct TransparencyRow {
    const char* name;
    PngParts parts;
    uint32_t opaque;  // the colour of the pixels tRNS leaves opaque
};

void PrintTo(const TransparencyRow& row, std::ostream* out)
{
    *out << row.name;
}

class PngTransparencyTest : public platformtest::PlatformFixture,
                            public ::testing::WithParamInterface<TransparencyRow> {};

// The left half is the transparent entry, the right half opaque: whole and in thumbnails the
// left shows the cell grey, the right its colour.
TEST_P(PngTransparencyTest, TransparentEntriesShowTheCellGrey)
{
    const TransparencyRow& row = GetParam();
    WriteFileBytes(path("t.png"), buildPng(row.parts));
    const std::optional<Bitmap> whole = LoadImageFile(path("t.png"), kCellGrey);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixel(0, 0), kCellGrey);
    EXPECT_EQ(whole->pixel(3, 3), row.opaque);
    const std::optional<Bitmap> thumbnail = LoadImageThumbnail(path("t.png"), 2, 2, kCellGrey);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixel(0, 1), kCellGrey);
    EXPECT_EQ(thumbnail->pixel(1, 0), row.opaque);
}

PngParts paletteParts()
{
    PngParts p;
    p.colourType = 3;
    p.palette = {0, 0, 0, 0xFF, 0, 0};  // 0 black (transparent), 1 red
    p.transparency = {0};
    for (int y = 0; y < 4; ++y)
        p.rows.insert(p.rows.end(), {0, 0, 1, 1});
    return p;
}

PngParts greyParts()
{
    PngParts p;
    p.colourType = 0;
    p.transparency = {0, 0x20};  // the grey level 0x20 is transparent
    for (int y = 0; y < 4; ++y)
        p.rows.insert(p.rows.end(), {0x20, 0x20, 0x90, 0x90});
    return p;
}

INSTANTIATE_TEST_SUITE_P(Chunks, PngTransparencyTest,
                         ::testing::Values(TransparencyRow{"Palette", paletteParts(), 0xFFFF0000},
                                           TransparencyRow{"Grey", greyParts(), 0xFF909090}),
                         [](const auto& info) { return std::string(info.param.name); });

class PngCheckSumTest : public platformtest::PlatformFixture {};

// The check sum of each critical chunk spoilt in turn: the file is refused on both paths; an
// ancillary chunk's only drops that chunk.
TEST_F(PngCheckSumTest, ACriticalChunkThatFailsItsCheckSumIsRefused)
{
    const std::vector<uint8_t> good = buildPng(paletteParts());
    WriteFileBytes(path("good.png"), good);
    ASSERT_TRUE(LoadImageFile(path("good.png"), kCellGrey));
    for (const char* type : {"IHDR", "PLTE", "IDAT", "IEND"}) {
        std::vector<uint8_t> bad = good;
        const auto at = std::search(bad.begin(), bad.end(), type, type + 4);
        ASSERT_NE(at, bad.end());
        const size_t length =
            size_t(at[-4]) << 24 | size_t(at[-3]) << 16 | size_t(at[-2]) << 8 | size_t(at[-1]);
        at[4 + ptrdiff_t(length)] ^= 0x01;  // the first byte of its check sum
        WriteFileBytes(path("bad.png"), bad);
        EXPECT_FALSE(LoadImageFile(path("bad.png"), kCellGrey)) << type;
        EXPECT_FALSE(LoadImageThumbnail(path("bad.png"), 2, 2, kCellGrey)) << type;
        EXPECT_FALSE(DecodeImage(bad, kCellGrey)) << type;
    }
}

}  // namespace
