// The row-by-row PNG encoder: every pixel comes back through the program's own PNG decoder, and
// a sink that fails or an empty size fails the encoding.

#include "platform/image/png_encode.h"
#include "platform/image/picture_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t pixelAt(int x, int y)
{
    return 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 31 % 256) << 8 |
        uint32_t((x ^ y) % 256);
}

void fill(int y, std::span<uint32_t> row)
{
    for (size_t x = 0; x < row.size(); ++x)
        row[x] = pixelAt(int(x), y);
}

TEST(PngEncodeTest, EveryPixelComesBack)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodePngRows(37, 5, fill, [&](const uint8_t* bytes, size_t length) {
        file.insert(file.end(), bytes, bytes + length);
        return true;
    }));
    std::optional<Bitmap> decoded = DecodeImage(file, 0xFF000000);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 37);
    ASSERT_EQ(decoded->height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(decoded->pixel(x, y), pixelAt(x, y)) << x << "," << y;
}

TEST(PngEncodeTest, FailsWhereTheBytesCannotGoOrThereIsNoPicture)
{
    int calls = 0;
    EXPECT_FALSE(EncodePngRows(8, 8, fill, [&](const uint8_t*, size_t) { return ++calls < 2; }));
    EXPECT_FALSE(EncodePngRows(0, 8, fill, [](const uint8_t*, size_t) { return true; }));
    EXPECT_FALSE(EncodePngRows(8, -1, fill, [](const uint8_t*, size_t) { return true; }));
}

}  // namespace
