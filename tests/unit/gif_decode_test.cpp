// GIF files written by giflib's own encoder, their screen and frame fields then set as a test
// needs: the first frame at its own size whatever the logical screen claims (none high, or
// 65535 square), a frame more than its data could hold refused from its descriptor, interlaced
// rows put back in place, the transparent index over the background, and thumbnails that are
// the whole frame averaged.

#include "platform/image/picture_file.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <functional>
#include <vector>

namespace {

constexpr uint32_t kGrey = 0xFFC0C0C0;

struct GifLayout {
    int screenWidth;
    int screenHeight;
    int width;
    int height;
    bool interlaced = false;
    int transparent = -1;
    // The palette index of each pixel; the palette's entry i is (i, 255 - i, i * 7) in 256.
    std::function<int(int x, int y)> index = [](int x, int y) { return (x * 5 + y * 11) % 256; };
};

uint32_t paletteColour(int i)
{
    return 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 7 % 256);
}

int putBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto& out = *static_cast<std::vector<uint8_t>*>(gif->UserData);
    out.insert(out.end(), bytes, bytes + length);
    return length;
}

void setLe16(std::vector<uint8_t>& bytes, size_t at, int value)
{
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

// The GIF as giflib writes it; the screen's sides are written afterwards, as they stand.
std::vector<uint8_t> writeGif(const GifLayout& layout)
{
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, putBytes, &error);
    EXPECT_NE(gif, nullptr);
    EGifSetGifVersion(gif, true);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = paletteColour(i);
        map->Colors[i] = {GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
    }
    EXPECT_EQ(EGifPutScreenDesc(gif, layout.width, layout.height, 8, 0, map), GIF_OK);
    if (layout.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = layout.transparent;
        GifByteType block[4];
        const size_t length = EGifGCBToExtension(&control, block);
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block), GIF_OK);
    }
    EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, layout.width, layout.height, layout.interlaced, nullptr),
              GIF_OK);
    // Interlaced rows are written in the order of their passes.
    std::vector<int> order;
    if (layout.interlaced) {
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < layout.height; y += step)
                order.push_back(y);
    } else {
        for (int y = 0; y < layout.height; ++y)
            order.push_back(y);
    }
    std::vector<GifPixelType> row(size_t(layout.width));
    for (int y : order) {
        for (int x = 0; x < layout.width; ++x)
            row[size_t(x)] = GifPixelType(layout.index(x, y));
        EXPECT_EQ(EGifPutLine(gif, row.data(), layout.width), GIF_OK);
    }
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);
    setLe16(out, 6, layout.screenWidth);
    setLe16(out, 8, layout.screenHeight);
    return out;
}

uint32_t expectedPixel(const GifLayout& layout, int x, int y)
{
    const int i = layout.index(x, y);
    return i == layout.transparent ? kGrey : paletteColour(i);
}

struct ScreenRow {
    const char* name;
    GifLayout layout;
};

void PrintTo(const ScreenRow& row, std::ostream* out)
{
    *out << row.name;
}

class GifFrameTest : public ::testing::TestWithParam<ScreenRow> {};

// The frame at its own size, each pixel its palette colour or the background; the thumbnail is
// the whole frame averaged to the bit.
TEST_P(GifFrameTest, TheFirstFrameAtItsOwnSize)
{
    const GifLayout& layout = GetParam().layout;
    const std::vector<uint8_t> gif = writeGif(layout);
    const std::optional<ImageInfo> info = ProbeImage(gif);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, ImageFormat::Gif);
    EXPECT_EQ(info->width, layout.width);
    EXPECT_EQ(info->height, layout.height);
    const std::optional<Bitmap> whole = DecodeImage(gif, kGrey);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->width, layout.width);
    ASSERT_EQ(whole->height, layout.height);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            ASSERT_EQ(whole->pixel(x, y), expectedPixel(layout, x, y)) << x << "," << y;
    for (auto [w, h] : {std::pair{7, 5}, {101, 65}}) {
        const std::optional<Bitmap> thumbnail = DecodeImageThumbnail(gif, w, h, kGrey);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->pixels, StretchAverage(*whole, w, h).pixels) << w << " x " << h;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GifFrameTest,
    ::testing::Values(ScreenRow{"ScreenAsTheFrame", {37, 29, 37, 29}},
                      // As the file the fuzzer found: a screen of no height, a 1 x 172 frame.
                      ScreenRow{"ScreenOfNoHeight", {35615, 0, 1, 172}},
                      ScreenRow{"HugeScreen", {65535, 65535, 3, 2}},
                      ScreenRow{"Interlaced", {37, 29, 37, 29, true}},
                      ScreenRow{"Transparent",
                                {16, 12, 16, 12, false, 0,
                                 [](int x, int y) { return x < 8 ? 0 : y + 1; }}}),
    [](const auto& info) { return std::string(info.param.name); });

// A descriptor claiming far more pixels than the frame's few bytes of data could give is
// refused before any row is decoded; one cut short refuses the file.
TEST(GifLimits, FramesBeyondTheirDataAreRefused)
{
    std::vector<uint8_t> gif = writeGif({1, 172, 1, 172});
    // The image descriptor follows the screen, its colour table and no extension.
    const size_t descriptor = 13 + 3 * 256;
    ASSERT_EQ(gif[descriptor], 0x2C);
    setLe16(gif, descriptor + 5, 8000);
    setLe16(gif, descriptor + 7, 8000);
    EXPECT_FALSE(ProbeImage(gif));
    EXPECT_FALSE(DecodeImage(gif, kGrey));
    EXPECT_FALSE(DecodeImageThumbnail(gif, 101, 65, kGrey));

    std::vector<uint8_t> cut = writeGif({64, 64, 64, 64});
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(DecodeImage(cut, kGrey));
    EXPECT_FALSE(DecodeImageThumbnail(cut, 8, 8, kGrey));
}

}  // namespace
