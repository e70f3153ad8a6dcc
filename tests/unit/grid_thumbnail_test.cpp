// Thumbnails summed from pixels in any order (as JPEG XL's groups and AVIF's slices come), turned
// by every EXIF orientation: the same as the whole picture turned, then averaged; and a part of
// the picture placed at any size, the same as that part of the turned picture placed.

#include "platform/image/codecs.h"
#include "platform/image/placed_picture.h"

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

// The part's sums take only the pixels it reads; those outside it are passed over.
TEST(GridThumbnail, APartIsThatOfTheTurnedPicturePlaced)
{
    const Bitmap stored = noise(23, 11);
    struct Row {
        const char* name;
        int64_t placedWidth, placedHeight;  // of the shown picture
        PixelRect part;
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const Bitmap shown = Oriented(stored, orientation);
        const Row rows[] = {
            {"own size, middle", shown.width, shown.height, {3, 2, 7, 5}},
            {"own size, last pixel",
             shown.width,
             shown.height,
             {shown.width - 1, shown.height - 1, 1, 1}},
            {"shrunk", 9, 6, {2, 1, 5, 4}},
            {"enlarged", 70, 45, {40, 20, 25, 21}},
            {"far wider than any bitmap", 5'000'000'000, 4, {2'000'000'000, 1, 6, 2}},
        };
        for (const Row& row : rows) {
            GridThumbnail grid(stored.width, stored.height, row.placedWidth, row.placedHeight,
                               row.part, orientation);
            for (int y = 0; y < stored.height; ++y)
                grid.addPixels(0, y, &stored.pixels[size_t(y) * size_t(stored.width)],
                               stored.width);
            const std::optional<Bitmap> expected =
                PlacedPart(shown, row.placedWidth, row.placedHeight, row.part);
            ASSERT_TRUE(expected) << row.name;
            EXPECT_EQ(grid.take().pixels, expected->pixels)
                << "orientation " << orientation << ", " << row.name;
        }
    }
}

}  // namespace
