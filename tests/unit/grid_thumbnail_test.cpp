// Thumbnails summed from pixels in any order (as JPEG XL's groups and AVIF's slices come), turned
// by every EXIF orientation: the same as the whole picture turned, then averaged.

#include "platform/image/codecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

Bitmap noise(int width, int height)
{
    std::mt19937 random(uint32_t(width * 31 + height));
    Bitmap b{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    for (uint32_t& p : b.pixels)
        p = 0xFF000000u | (random() & 0xFFFFFF);
    return b;
}

TEST(GridThumbnail, PiecesInAnyOrderGiveTheTurnedPictureAveraged)
{
    const Bitmap stored = noise(23, 11);
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (auto [w, h] : {std::pair{5, 3}, {3, 7}, {30, 40}}) {
            GridThumbnail grid(stored.width, stored.height, w, h, orientation);
            // Rows from the bottom, each in two pieces, the right one first.
            for (int y = stored.height - 1; y >= 0; --y) {
                const uint32_t* row = &stored.pixels[size_t(y) * size_t(stored.width)];
                grid.addPixels(9, y, row + 9, stored.width - 9);
                grid.addPixels(0, y, row, 9);
            }
            const Bitmap expected = StretchAverage(Oriented(stored, orientation), w, h);
            EXPECT_EQ(grid.take().pixels, expected.pixels)
                << "orientation " << orientation << ", " << w << " x " << h;
        }
}

}  // namespace
