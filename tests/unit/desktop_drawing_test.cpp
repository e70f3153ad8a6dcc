// The drawn desktop: each placement on a monitor against the placement's rectangle and the
// whole picture averaged into it, span over two monitors, tiles running on across monitors,
// each monitor's own picture read from its file, and the colour wherever no picture is.

#include "platform/desktop/desktop_drawing.h"

#include "bmp_fixtures.h"
#include "platform_fixture.h"

#include "file_bytes.h"
#include "patterned_picture.h"
#include "tools/png_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kColour = 0xFF0A141E;

// What a monitor of the rectangle shows at (x, y) of its own, from the placement's rectangle
// worked out by PlacePicture and the picture averaged whole into it.
uint32_t expectedPixel(const Bitmap& picture, const PixelRect& placed, int64_t x, int64_t y)
{
    if (x < placed.left || y < placed.top || x >= placed.left + placed.width ||
        y >= placed.top + placed.height)
        return kColour;
    const Bitmap whole = StretchAverage(picture, int(placed.width), int(placed.height));
    return whole.pixel(int(x - placed.left), int(y - placed.top));
}

std::string layerDifference(const MonitorLayer& layer, const Bitmap& picture,
                            const PixelRect& placed)
{
    const Bitmap whole = StretchAverage(picture, int(placed.width), int(placed.height));
    if (layer.pixels.width != layer.monitor.width || layer.pixels.height != layer.monitor.height)
        return "layer of " + std::to_string(layer.pixels.width) + "x" +
            std::to_string(layer.pixels.height);
    for (int y = 0; y < layer.pixels.height; ++y) {
        for (int x = 0; x < layer.pixels.width; ++x) {
            const bool inside = x >= placed.left && y >= placed.top &&
                x < placed.left + placed.width && y < placed.top + placed.height;
            const uint32_t expected =
                inside ? whole.pixel(int(x - placed.left), int(y - placed.top)) : kColour;
            if (layer.pixels.pixel(x, y) != expected)
                return "differs at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

// The desktop row after row, as the X root and the PNG copies draw it.
Bitmap drawnDesktop(std::span<const MonitorLayer> layers, const PixelRect& desktop)
{
    Bitmap drawn{int(desktop.width), int(desktop.height), {}};
    drawn.pixels.resize(size_t(desktop.width * desktop.height));
    for (int64_t y = 0; y < desktop.height; ++y)
        DrawDesktopRow(layers, desktop, kColour, desktop.top + y,
                       std::span(&drawn.pixels[size_t(y * desktop.width)], size_t(desktop.width)));
    return drawn;
}

struct LayerCase {
    const char* name;
    int pictureWidth, pictureHeight;
    int monitorWidth, monitorHeight;
    Placement placement;
};

const LayerCase kLayerCases[] = {
    {"CentredSmaller", 5, 3, 12, 8, Placement::Centre},
    {"CentredLargerIsCut", 20, 4, 12, 8, Placement::Centre},
    {"StretchedLandscapeOnPortrait", 30, 10, 9, 16, Placement::Stretch},
    {"FittedLandscapeLetterboxed", 30, 10, 16, 16, Placement::Fit},
    {"FittedPortraitPillarboxed", 8, 30, 16, 10, Placement::Fit},
    {"FittedSmallerIsEnlarged", 3, 2, 16, 9, Placement::Fit},
    {"FilledPhotoOnWideScreen", 60, 40, 32, 18, Placement::Fill},
    {"FilledPortraitCutTopAndBottom", 10, 30, 20, 12, Placement::Fill},
    {"SpannedOnOneMonitorIsFilled", 60, 40, 32, 18, Placement::Span},
};

TEST(DesktopDrawingTest, EachPlacementDrawsThePictureInItsRectangleOnTheColour)
{
    for (const LayerCase& row : kLayerCases) {
        const Bitmap picture = PatternedPicture(row.pictureWidth, row.pictureHeight);
        const PixelRect monitor{100, 50, row.monitorWidth, row.monitorHeight};
        const MonitorLayer layer =
            DrawMonitorLayer(picture, row.placement, monitor, monitor, kColour);
        const PixelRect placed = PlacePicture(row.pictureWidth, row.pictureHeight, row.monitorWidth,
                                              row.monitorHeight, row.placement);
        EXPECT_EQ(layerDifference(layer, picture, placed), "") << row.name;
    }
}

// Two monitors side by side with the second lower: the bounding box is 20+12 by 4+10, and each
// shows its part of the picture filled over the box; the corner no monitor covers is colour.
TEST(DesktopDrawingTest, SpanFillsTheBoundingBoxAndEachMonitorShowsItsPart)
{
    const Bitmap picture = PatternedPicture(50, 20);
    const PixelRect left{0, 0, 20, 10};
    const PixelRect right{20, 4, 12, 10};
    const PixelRect desktop{0, 0, 32, 14};
    const MonitorLayer layers[] = {
        DrawMonitorLayer(picture, Placement::Span, left, desktop, kColour),
        DrawMonitorLayer(picture, Placement::Span, right, desktop, kColour)};
    const Bitmap drawn = drawnDesktop(layers, desktop);
    const PixelRect spanned = PlacePicture(50, 20, 32, 14, Placement::Fill);
    ASSERT_EQ(drawn.width, 32);
    ASSERT_EQ(drawn.height, 14);
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool covered = (x < 20 && y < 10) || (x >= 20 && y >= 4);
            const uint32_t expected = covered ? expectedPixel(picture, spanned, x, y) : kColour;
            ASSERT_EQ(drawn.pixel(x, y), expected) << "at " << x << "," << y;
        }
    }
}

// A tile runs on from the desktop's top-left corner across both monitors, as on one screen.
TEST(DesktopDrawingTest, TilesRunOnAcrossMonitors)
{
    const Bitmap picture = PatternedPicture(7, 5);
    const PixelRect desktop{0, 0, 30, 9};
    const MonitorLayer layers[] = {
        DrawMonitorLayer(picture, Placement::Tile, {0, 0, 13, 9}, desktop, kColour),
        DrawMonitorLayer(picture, Placement::Tile, {13, 0, 17, 9}, desktop, kColour)};
    const Bitmap drawn = drawnDesktop(layers, desktop);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(drawn.pixel(x, y), picture.pixel(x % 7, y % 5)) << "at " << x << "," << y;
}

class DesktopLayersTest : public platformtest::PlatformFixture {};

// The request's own picture goes to its monitor; the others come from their files, and one that
// is gone leaves its monitor the colour.
TEST_F(DesktopLayersTest, EachMonitorGetsItsOwnPicture)
{
    bmpfix::BmpFixture other = bmpfix::MakeBmp({"other"}, 6, 4);
    writeFile("OTHER.BMP", std::string(other.bytes.begin(), other.bytes.end()));
    const Bitmap picture = PatternedPicture(9, 3, 17);
    const Monitor a{"A", {0, 0, 10, 6}, true}, b{"B", {10, 0, 8, 6}, false},
        c{"C", {18, 0, 6, 6}, false};
    WallpaperRequest request{
        picture,
        path("MINE.BMP"),
        Placement::Fit,
        kColour,
        "A",
        {{a, path("MINE.BMP")}, {b, path("OTHER.BMP")}, {c, path("GONE.BMP")}}};
    const std::optional<std::vector<MonitorLayer>> drawn =
        DrawMonitorLayers(request, request.monitors, BoundingBoxOf(request.monitors));
    ASSERT_TRUE(drawn);
    const std::vector<MonitorLayer>& layers = *drawn;
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layerDifference(layers[0], picture, PlacePicture(9, 3, 10, 6, Placement::Fit)), "");
    EXPECT_EQ(layerDifference(layers[1], other.expected, PlacePicture(6, 4, 8, 6, Placement::Fit)),
              "");
    EXPECT_EQ(layerDifference(layers[2], picture, {}), "") << "a picture that is gone";
}

// A request's own file whose pixels do not decode draws nothing at all, and the backend refuses
// it; such a file on another monitor leaves that monitor the colour.
TEST_F(DesktopLayersTest, TheRequestsOwnPictureThatDoesNotDecodeDrawsNothing)
{
    const Bitmap good = PatternedPicture(6, 4, 5);
    ASSERT_TRUE(WritePng(good, path("GOOD.PNG")));
    ASSERT_TRUE(WritePng(PatternedPicture(60, 40, 7), path("DAMAGED.PNG")));
    std::vector<uint8_t> bytes = ReadFileBytes(path("DAMAGED.PNG"));
    bytes.resize(bytes.size() * 2 / 3);
    WriteFileBytes(path("DAMAGED.PNG"), bytes);
    const Monitor a{"A", {0, 0, 10, 6}, true}, b{"B", {10, 0, 8, 6}, false};
    for (const bool ownDamaged : {true, false}) {
        const std::string own = path(ownDamaged ? "DAMAGED.PNG" : "GOOD.PNG");
        const std::string other = path(ownDamaged ? "GOOD.PNG" : "DAMAGED.PNG");
        const std::optional<PictureSource> picture = PictureSource::OfFile(own, kColour);
        ASSERT_TRUE(picture) << own << ": its headers are sound";
        WallpaperRequest request{*picture, own, Placement::Fit,
                                 kColour,  "",  {{a, own}, {b, other}}};
        const std::optional<std::vector<MonitorLayer>> layers =
            DrawMonitorLayers(request, request.monitors, BoundingBoxOf(request.monitors));
        if (ownDamaged) {
            EXPECT_FALSE(layers);
            continue;
        }
        ASSERT_TRUE(layers);
        EXPECT_EQ(layerDifference((*layers)[0], good, PlacePicture(6, 4, 10, 6, Placement::Fit)),
                  "");
        EXPECT_EQ(layerDifference((*layers)[1], good, {}), "")
            << "a damaged picture of another monitor";
    }
}

}  // namespace
