// The visible part of a scaled picture against the whole picture scaled by StretchAverage and
// then cut: the same pixels, for parts at every edge and for shrinking and enlarging.

#include "platform/image/placed_picture.h"

#include "patterned_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares drawing only the visible part of a scaled picture with scaling all of it and cutting.
// For each table row StretchAverage makes the reference and DrawPlacedPicture the pixels under
// test. The first two tests fill the target with a marker value beforehand, so a write where none
// belongs shows up. The last places a picture too wide to scale whole and checks colours worked
// out by hand.
struct PartCase {
    const char* name;
    int pictureWidth, pictureHeight;
    int64_t placedWidth, placedHeight;
    PixelRect part;
};

// Parts are left, top, width and height in placed pixels, so a far edge may equal the placed size:
// in ShrunkRightAndBottomEdges 10 + 7 = 17 and 6 + 5 = 11 end exactly on the corner.
const PartCase kPartCases[] = {
    {"ShrunkWhole", 40, 30, 13, 9, {0, 0, 13, 9}},
    {"ShrunkMiddle", 40, 30, 16, 12, {3, 2, 9, 7}},
    {"ShrunkRightAndBottomEdges", 41, 29, 17, 11, {10, 6, 7, 5}},
    {"EnlargedPart", 7, 5, 30, 19, {11, 4, 13, 9}},
    {"EnlargedOneWayShrunkTheOther", 9, 40, 27, 10, {0, 3, 27, 4}},
    {"OneColumn", 20, 20, 60, 60, {59, 0, 1, 60}},
    {"NaturalSizeCopies", 12, 8, 12, 8, {5, 1, 6, 7}},
};

TEST(PlacedPictureTest, IsStretchAverageCutToThePart)
{
    for (const PartCase& row : kPartCases) {
        const Bitmap picture = PatternedPicture(row.pictureWidth, row.pictureHeight);
        const Bitmap whole = StretchAverage(picture, int(row.placedWidth), int(row.placedHeight));
        const size_t stride = size_t(row.part.width) + 3;  // a wider target: the stride counts
        std::vector<uint32_t> target(stride * size_t(row.part.height), 0x12345678u);
        DrawPlacedPicture(picture, row.placedWidth, row.placedHeight, row.part, target.data(),
                          stride);
        for (int64_t y = 0; y < row.part.height; ++y) {
            for (int64_t x = 0; x < row.part.width; ++x)
                ASSERT_EQ(target[size_t(y) * stride + size_t(x)],
                          whole.pixel(int(row.part.left + x), int(row.part.top + y)))
                    << row.name << " at " << x << "," << y;
            for (size_t x = size_t(row.part.width); x < stride; ++x)
                ASSERT_EQ(target[size_t(y) * stride + x], 0x12345678u)
                    << row.name << ": drawn past the part in row " << y;
        }
    }
}

TEST(PlacedPictureTest, APartOutsideThePlacedPictureDrawsNothing)
{
    const Bitmap picture = PatternedPicture(8, 8);
    // Against a 16x16 placement: one starts left of it, one is 17 wide, one ends at 10 + 7 = 17,
    // one has no width. The first three overlap the picture, yet are refused whole instead of
    // being clipped.
    const PixelRect outside[] = {{-1, 0, 4, 4}, {0, 0, 17, 4}, {10, 10, 7, 7}, {0, 0, 0, 4}};
    for (const PixelRect& part : outside) {
        std::vector<uint32_t> target(64, 0x12345678u);
        DrawPlacedPicture(picture, 16, 16, part, target.data(), 8);
        EXPECT_EQ(target, std::vector<uint32_t>(64, 0x12345678u))
            << part.left << "," << part.top << " " << part.width << "x" << part.height;
    }
}

// A panorama filled on a tall monitor is placed wider than 2^31 pixels; only what shows is made.
TEST(PlacedPictureTest, AFarOverhangingPictureIsDrawnFromItsMiddle)
{
    Bitmap picture{4, 1, {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000}};
    // Widened before the shift, as 4 << 31 does not fit a 32-bit int. Each of the four source
    // pixels covers 2^31 columns, so columns 2^32 - 1 and 2^32 fall in source pixels 1 and 2.
    const int64_t placedWidth = int64_t(4) << 31;
    std::vector<uint32_t> target(2 * 3);
    DrawPlacedPicture(picture, placedWidth, 3, {placedWidth / 2 - 1, 0, 2, 3}, target.data(), 2);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(target[size_t(y) * 2], 0xFF0000FFu) << "row " << y;
        EXPECT_EQ(target[size_t(y) * 2 + 1], 0xFF00FF00u) << "row " << y;
    }
}

}  // namespace
