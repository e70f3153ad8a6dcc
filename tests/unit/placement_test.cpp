// The placement geometry against rectangles worked out by hand: pictures wider, taller, larger
// and smaller than their area, for every placement.

#include "platform/image/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

struct Size {
    int64_t width, height;
};

struct PlacementCase {
    const char* name;
    Size picture;
    Size area;
    Placement placement;
    PixelRect expected;
};

// 6000x4000 (3:2) and 1000x3000 (1:3) photos, a 1920x1080 (16:9) monitor, a 101x65 control.
// clang-format off
using enum Placement;
const PlacementCase kCases[] = {
    {"LargeCentredIsCut", {6000, 4000}, {1920, 1080}, Centre, {-2040, -1460, 6000, 4000}},
    {"SmallCentredHasEqualMargins", {640, 480}, {1920, 1080}, Centre, {640, 300, 640, 480}},
    {"OddMarginsTruncateTowardZero", {641, 481}, {1920, 1080}, Centre, {639, 299, 641, 481}},
    {"OddOverhangTruncatesTowardZero", {1921, 1081}, {1920, 1080}, Centre, {0, 0, 1921, 1081}},
    {"TileStartsAtTheCorner", {6000, 4000}, {1920, 1080}, Tile, {0, 0, 6000, 4000}},
    {"StretchCoversExactly", {1000, 3000}, {1920, 1080}, Stretch, {0, 0, 1920, 1080}},
    {"FitPhotoFillsTheHeight", {6000, 4000}, {1920, 1080}, Fit, {150, 0, 1620, 1080}},
    {"FitTallPictureFillsTheHeight", {1000, 3000}, {1920, 1080}, Fit, {780, 0, 360, 1080}},
    {"FitPanoramaIsLetterboxed", {8000, 1000}, {1920, 1080}, Fit, {0, 420, 1920, 240}},
    {"FitSmallPictureIsEnlarged", {160, 90}, {1920, 1080}, Fit, {0, 0, 1920, 1080}},
    {"FitRoundsToTheNearestPixel", {6000, 4000}, {101, 65}, Fit, {1, 0, 98, 65}},
    {"FitThinPanoramaKeepsOneRow", {100000, 10}, {101, 65}, Fit, {0, 32, 101, 1}},
    {"FillPhotoOverhangsDown", {6000, 4000}, {1920, 1080}, Fill, {0, -100, 1920, 1280}},
    {"FillTallPictureOverhangsDown", {1000, 3000}, {1920, 1080}, Fill, {0, -2340, 1920, 5760}},
    {"FillPanoramaOverhangsAcross", {8000, 1000}, {1920, 1080}, Fill, {-3360, 0, 8640, 1080}},
    {"FillSameShapeIsExact", {3840, 2160}, {1920, 1080}, Fill, {0, 0, 1920, 1080}},
    {"SpanOnOneAreaIsFill", {6000, 4000}, {1920, 1080}, Span, {0, -100, 1920, 1280}},
    {"EmptyPictureGivesNothing", {0, 4000}, {1920, 1080}, Fit, {}},
    {"EmptyAreaGivesNothing", {6000, 4000}, {1920, 0}, Fill, {}},
};
// clang-format on

class PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, GivesTheRectangleWorkedOutByHand)
{
    const PlacementCase& c = GetParam();
    PixelRect r =
        PlacePicture(c.picture.width, c.picture.height, c.area.width, c.area.height, c.placement);
    EXPECT_EQ(r, c.expected) << "got " << r.left << "," << r.top << " " << r.width << "x"
                             << r.height;
}

INSTANTIATE_TEST_SUITE_P(Rows, PlacementTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the sizes, a fitted picture lies inside its area and touches two opposite edges, and
// a filled one covers it, both keeping the picture's shape to within a pixel.
TEST(PlacementShapeTest, FitLiesInsideAndFillCoversKeepingTheShape)
{
    const int64_t sides[] = {1, 2, 3, 7, 64, 99, 640, 1080, 1920, 4000, 6000, 65535};
    for (int64_t w : sides)
        for (int64_t h : sides)
            for (int64_t aw : {1, 101, 1920})
                for (int64_t ah : {1, 65, 1080}) {
                    PixelRect fit = PlacePicture(w, h, aw, ah, Placement::Fit);
                    PixelRect fill = PlacePicture(w, h, aw, ah, Placement::Fill);
                    SCOPED_TRACE(testing::Message() << w << "x" << h << " in " << aw << "x" << ah);
                    EXPECT_GE(fit.left, 0);
                    EXPECT_GE(fit.top, 0);
                    EXPECT_LE(fit.left + fit.width, aw);
                    EXPECT_LE(fit.top + fit.height, ah);
                    EXPECT_TRUE(fit.width == aw || fit.height == ah);
                    EXPECT_LE(fill.left, 0);
                    EXPECT_LE(fill.top, 0);
                    EXPECT_GE(fill.left + fill.width, aw);
                    EXPECT_GE(fill.top + fill.height, ah);
                    EXPECT_TRUE(fill.width == aw || fill.height == ah);
                    // |w/h - width/height| within what one pixel of rounding allows.
                    for (const PixelRect& r : {fit, fill})
                        EXPECT_LE(std::abs(w * r.height - h * r.width),
                                  std::max(w, h) + std::max(r.width, r.height))
                            << r.width << "x" << r.height;
                }
}

struct SpanCase {
    const char* name;
    PixelRect monitor;
    PixelRect expected;
};

// Two 1920x1080 monitors side by side and a 1280x1024 one below the first: bounding box
// 3840x2104 at (0, 0). The box is relatively wider than a 6000x4000 picture, so the picture
// filled over it is 3840 x 2560, centred: top (2104 - 2560) / 2 = -228.
const SpanCase kSpanCases[] = {
    {"LeftMonitorShowsTheLeftPart", {0, 0, 1920, 1080}, {0, -228, 3840, 2560}},
    {"RightMonitorShowsTheRightPart", {1920, 0, 1920, 1080}, {-1920, -228, 3840, 2560}},
    {"LowerMonitorShowsTheLowerPart", {0, 1080, 1280, 1024}, {0, -1308, 3840, 2560}},
};

TEST(SpanTest, EachMonitorShowsItsPartOfOnePicture)
{
    const PixelRect box{0, 0, 3840, 2104};
    for (const SpanCase& c : kSpanCases) {
        PixelRect r = SpanOnMonitor(6000, 4000, box, c.monitor);
        EXPECT_EQ(r, c.expected) << c.name << ": " << r.left << "," << r.top << " " << r.width
                                 << "x" << r.height;
    }
}

TEST(SpanTest, BoxesAwayFromTheOriginAreCountedFromTheirCorner)
{
    // Monitors at negative coordinates (a monitor left of the primary): the same picture
    // rectangles as the box at the origin, moved with it.
    const PixelRect box{-1920, -100, 3840, 2104};
    EXPECT_EQ(SpanOnMonitor(6000, 4000, box, {-1920, -100, 1920, 1080}),
              (PixelRect{0, -228, 3840, 2560}));
    EXPECT_EQ(SpanOnMonitor(6000, 4000, box, {0, -100, 1920, 1080}),
              (PixelRect{-1920, -228, 3840, 2560}));
    EXPECT_EQ(SpanOnMonitor(0, 4000, box, {0, -100, 1920, 1080}), (PixelRect{}));
}

}  // namespace
