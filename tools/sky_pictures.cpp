// Two pictures of the sky at desktop size: dawn over the sea, and a moonlit night.

#include "tools/patterns.h"

#include "tools/drawing.h"
#include "tools/indexed_bitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

namespace {

// One point of a gradient: a position as a fraction of the height and the 0xRRGGBB colour there.
struct Stop {
    double at;
    uint32_t colour;
};

// The colour of a gradient through stops in increasing order.
Rgb gradient(std::span<const Stop> stops, double t)
{
    // Positions before the first stop take its colour, as those past the last take the last one's.
    // The list must not be empty.
    if (t <= stops.front().at)
        return RgbOf(stops.front().colour);
    // The first stop at or beyond t closes the interval. In kDawnSky, t = 0.48 lies between 0.36
    // and 0.6, so Mix gets 0.12 / 0.24 = 0.5. The span cannot be zero, since t is greater than the
    // previous stop.
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const double span = stops[i].at - stops[i - 1].at;
            return Mix(RgbOf(stops[i - 1].colour), RgbOf(stops[i].colour),
                       (t - stops[i - 1].at) / span);
        }
    }
    return RgbOf(stops.back().colour);
}

// Gives 0 up to edge0, 1 from edge1 on and an S-shaped rise between: edges 0.6 and 1.0 with v =
// 0.8 give t = 0.5 and a result of 0.5. The edges must differ, as their difference is the divisor.
double smoothStep(double edge0, double edge1, double v)
{
    const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Akebono, in fractions of the picture's height (and width for x).
constexpr double kHorizon = 0.72;
constexpr double kSunX = 0.62;
constexpr double kSunRadius = 0.07;  // of the height
constexpr uint32_t kSun = 0xFFF0C8;
constexpr uint32_t kGlow = 0xFFD9A0;
// The last position repeats the value of kHorizon, as does the first of kDawnSea. Moving the
// horizon means changing both tables too.
constexpr std::array<Stop, 4> kDawnSky{
    {{0.0, 0x1C2450}, {0.36, 0x5A4A8A}, {0.6, 0xD67F8A}, {0.72, 0xF6B27A}}};
constexpr std::array<Stop, 2> kDawnSea{{{0.72, 0xB97A7E}, {1.0, 0x1E2A4E}}};

// An ellipse given by its centre and half axes; x and halfWidth are fractions of the width, y and
// halfHeight of the height.
struct Cloud {
    double x, y, halfWidth, halfHeight;
};
constexpr std::array<Cloud, 4> kClouds{{{0.22, 0.42, 0.20, 0.018},
                                        {0.70, 0.34, 0.26, 0.014},
                                        {0.45, 0.53, 0.30, 0.012},
                                        {0.88, 0.50, 0.14, 0.010}}};
constexpr uint32_t kCloud = 0x6E4F7E;

// Soft-edged thin clouds, lit from below near the horizon.
Rgb withClouds(Rgb sky, double u, double v)
{
    for (const Cloud& c : kClouds) {
        // Scaled by the half axes, the distance from the centre is 1 on the cloud's edge whatever
        // its shape.
        const double dx = (u - c.x) / c.halfWidth;
        const double dy = (v - c.y) / c.halfHeight;
        // Full strength out to 0.6 of the way to the edge, then a fade to 0 at the edge itself.
        const double inside = 1 - smoothStep(0.6, 1.0, std::hypot(dx, dy));
        if (inside > 0) {
            // The first factor grows from 0 at the cloud's top to 1 at its bottom, the second as
            // the cloud lies nearer the horizon. The centre of the cloud at 0.53 gets 0.5 * 0.53 /
            // 0.72, about 0.37.
            const Rgb lit = Mix(RgbOf(kCloud), RgbOf(0xF0A08A),
                                std::clamp(dy * 0.5 + 0.5, 0.0, 1.0) * (v / kHorizon));
            sky = Mix(sky, lit, inside * 0.85);
        }
    }
    return sky;
}

Rgb dawnColour(double u, double v, double aspect)
{
    // Multiplying by the aspect turns the horizontal distance into heights, which keeps the sun
    // round in a wide picture.
    const double sunDistance = std::hypot((u - kSunX) * aspect, v - kHorizon);
    if (v < kHorizon) {
        if (sunDistance < kSunRadius)
            return RgbOf(kSun);
        Rgb sky = withClouds(gradient(kDawnSky, v), u, v);
        // The glow is 0.55 at the sun's rim and falls by a factor of e for every 0.12 of the
        // height: at a distance of 0.19 it is about 0.20. It is mixed in after the clouds, so it
        // tints them too.
        return Mix(sky, RgbOf(kGlow), 0.55 * std::exp(-(sunDistance - kSunRadius) / 0.12));
    }
    // The sea mirrors the sun in broken streaks that narrow towards the horizon.
    Rgb sea = gradient(kDawnSea, v);
    const double depth = (v - kHorizon) / (1 - kHorizon);
    // The hash depends on v alone, so a whole strip, one 400th of the height, shares a value and
    // the streaks run horizontally.
    const double streak = HashUnit(int64_t(v * 400), 0, 5);
    // Before the random factor the half width grows from 0.03 of the height at the horizon to 0.13
    // at the bottom edge.
    const double reach = (0.03 + 0.10 * depth) * (0.5 + streak);
    const double shimmer = 1 - smoothStep(reach * 0.5, reach, std::abs(u - kSunX) * aspect);
    sea = Mix(sea, RgbOf(kGlow), shimmer * (streak > 0.35 ? 0.8 : 0.2) * (1 - depth * 0.6));
    return sea;
}

// Yozora.
constexpr double kMoonX = 0.75;
constexpr double kMoonY = 0.23;
constexpr double kMoonRadius = 0.07;  // of the height
constexpr double kHillLine = 0.80;
// Being in pixels, the cell does not scale: a larger picture gets more stars, not bigger ones,
// whereas the moon grows with the height.
constexpr double kStarCell = 20;  // pixels
constexpr double kStarShare = 0.16;
constexpr uint32_t kNightTop = 0x0A1430;
constexpr uint32_t kNightHorizon = 0x2D3A6E;
constexpr uint32_t kMoon = 0xF4EBC8;
constexpr uint32_t kStar = 0xFFFFFF;
constexpr uint32_t kHills = 0x0D1220;
// As long as Ramp returns kEdgeSteps colours, nightPalette holds 160 + 3 * 23 = 229 entries.
// Raising either constant must keep the total within the 256 that patterns.h promises.
constexpr int kSkySteps = 160;
constexpr int kEdgeSteps = 24;

Rgb nightSky(double v)
{
    return Mix(RgbOf(kNightTop), RgbOf(kNightHorizon), v / kHillLine);
}

// The outline in pixels from the top, between 0.74 and 0.86 of the height. The wavelengths are
// fixed in pixels, so a wider picture shows more hills.
double hillTop(double x, double height)
{
    return kHillLine * height + 0.04 * height * std::sin(x / 90) +
        0.02 * height * std::sin(x / 37 + 1);
}

// A star in some cells of a grid, at a place and of a brightness of its own.
double starLight(double x, double y)
{
    const int64_t cx = int64_t(std::floor(x / kStarCell));
    const int64_t cy = int64_t(std::floor(y / kStarCell));
    if (HashUnit(cx, cy, 21) >= kStarShare)
        return 0;
    // While HashUnit stays within 0 to 1, the centre lies 3 to 17 pixels into the 20-pixel cell
    // and the radius is at most 1.6. No star crosses its cell's border, so looking at the point's
    // own cell is enough.
    const double sx = (cx + 0.15 + 0.7 * HashUnit(cx, cy, 22)) * kStarCell;
    const double sy = (cy + 0.15 + 0.7 * HashUnit(cx, cy, 23)) * kStarCell;
    const double radius = 0.7 + 0.9 * HashUnit(cx, cy, 24);
    return std::hypot(x - sx, y - sy) < radius ? 0.5 + 0.5 * HashUnit(cx, cy, 25) : 0;
}

Rgb nightColour(double x, double y, int width, int height)
{
    const double v = y / height;
    // The order of the tests is the order of depth: hills hide moon and stars, and the moon hides
    // the stars behind it.
    if (y >= hillTop(x, height))
        return RgbOf(kHills);
    const double moonDistance = std::hypot(x - kMoonX * width, y - kMoonY * height);
    if (moonDistance < kMoonRadius * height)
        return RgbOf(kMoon);
    return Mix(nightSky(v), RgbOf(kStar), starLight(x, y));
}

// The sky's gradient, the moon's and the stars' edges against the sky, and the hills' edge.
std::vector<uint32_t> nightPalette()
{
    std::vector<uint32_t> palette;
    // Dividing by kSkySteps - 1 puts the first shade at the top of the sky and the last exactly at
    // the hill line.
    for (int i = 0; i < kSkySteps; ++i)
        palette.push_back(Packed(nightSky(kHillLine * i / (kSkySteps - 1))));
    const auto addRamp = [&palette](const Rgb& from, uint32_t to) {
        const std::vector<uint32_t> ramp = Ramp(Packed(from), to, kEdgeSteps);
        // The ramp's first colour is skipped because it starts from a sky shade, which the
        // gradient entries already cover closely.
        palette.insert(palette.end(), ramp.begin() + 1, ramp.end());
    };
    addRamp(nightSky(kMoonY), kMoon);
    // Stars stand at many heights, but one sky shade from the middle of the gradient serves as the
    // background for all their edges.
    addRamp(nightSky(kHillLine * 0.4), kStar);
    addRamp(nightSky(kHillLine), kHills);
    return palette;
}

}  // namespace

// Draws dawn over the sea.
Bitmap DrawAkebono(int width, int height)
{
    const double aspect = double(width) / height;
    Bitmap picture = Render(width, height, 2, [width, height, aspect](double x, double y) {
        return dawnColour(x / width, y / height, aspect);
    });
    DitherTo565(picture);
    return picture;
}

// Draws the moonlit night.
Bitmap DrawYozora(int width, int height)
{
    const Bitmap smooth = Render(width, height, 4, [width, height](double x, double y) {
        return nightColour(x, y, width, height);
    });
    // Snapping comes after the smooth rendering, so that blended edge pixels too end up on palette
    // colours; the ramps exist for them.
    return ToBitmap(SnapToPalette(smooth, nightPalette()));
}
