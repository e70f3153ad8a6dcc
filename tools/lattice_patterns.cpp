// Patterns built on a lattice of straight lines: chequers, the woven lattice, hemp leaves and
// tortoise-shell hexagons.

#include "tools/patterns.h"

#include "tools/drawing.h"
#include "tools/indexed_bitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int kSamples = 4;

// Ichimatsu.
constexpr double kChequer = 32;
constexpr uint32_t kChequerGreen = 0x3E6B4C;
constexpr uint32_t kChequerCream = 0xE9E2CC;

// Koushi: the lattice repeats every kKoushiRepeat pixels both ways.
constexpr int kKoushiRepeat = 128;
constexpr uint32_t kKoushiGround = 0xE6DCC3;
constexpr uint32_t kKoushiIndigo = 0x2F4A73;
constexpr uint32_t kKoushiBrown = 0x7A4E35;

// Asanoha: a lattice of equilateral triangles, its rows a hair taller than exact so that two
// of them make a whole number of pixels.
constexpr double kLeafSide = 60;
constexpr double kLeafRow = 52;
constexpr double kLeafLineHalfWidth = 0.9;
constexpr uint32_t kLeafGround = 0xA83A3F;
constexpr uint32_t kLeafLine = 0xF4E9DA;

// Kikkou: pointed-top hexagons in rows kShellRow apart, every other row shifted by half a
// hexagon; kShellWidth is the distance across the flats.
constexpr double kShellWidth = 104;
constexpr double kShellRow = 90;
constexpr uint32_t kShellGround = 0x5E3B2E;
constexpr uint32_t kShellInner = 0x75493A;
constexpr uint32_t kShellGold = 0xD9B45C;

// Whether a position lies in the band from start, width pixels wide, of each repeat.
bool inBand(int position, int start, int width)
{
    const int p = position % kKoushiRepeat;
    return p >= start && p < start + width;
}

// What the threads of one direction put at a position: 0 ground, 1 indigo, 2 brown.
int koushiThread(int position)
{
    if (inBand(position, 20, 12))
        return 1;
    if (inBand(position, 72, 2) || inBand(position, 78, 2))
        return 2;
    return 0;
}

Rgb threadColour(int thread)
{
    return RgbOf(thread == 1 ? kKoushiIndigo : thread == 2 ? kKoushiBrown : kKoushiGround);
}

// Where warp and weft cross, the dyes darken each other as on cloth.
Rgb crossed(const Rgb& a, const Rgb& b)
{
    return {a.r * b.r / 255, a.g * b.g / 255, a.b * b.b / 255};
}

// Every other row of weft lies a little deeper, and a little noise in four steps keeps the
// cloth from looking printed while the colours stay few.
double weave(int x, int y)
{
    const double weft = (y % 2) ? 0.97 : 1.0;
    const int grain = int(HashUnit(x % kKoushiRepeat, y % kKoushiRepeat, 11) * 4);
    return weft * (0.97 + 0.015 * grain);
}

Rgb koushiPixel(int x, int y)
{
    const int warp = koushiThread(x);
    const int weft = koushiThread(y);
    Rgb colour = threadColour(warp);
    if (warp && weft)
        colour = crossed(colour, threadColour(weft));
    else if (weft)
        colour = threadColour(weft);
    const double shade = weave(x, y);
    return {colour.r * shade, colour.g * shade, colour.b * shade};
}

// The distance to the nearest line of the hemp-leaf lattice: the edges of the triangle the
// point lies in and the three lines from its corners to its centre. Lines of the neighbouring
// triangles lie beyond the edges, so they are never nearer.
double leafDistance(double x, double y)
{
    const int row = int(std::floor(y / kLeafRow));
    const double top = row * kLeafRow;
    const double offset = (row % 2 != 0) ? kLeafSide / 2 : 0.0;
    const int column = int(std::floor((x - offset) / kLeafSide));
    double best = std::numeric_limits<double>::max();
    for (int i = column - 1; i <= column + 1; ++i) {
        const Point a{offset + i * kLeafSide, top};
        const Point b{a.x + kLeafSide, top};
        const Point c{a.x + kLeafSide / 2, top + kLeafRow};
        const Point d{c.x + kLeafSide, top + kLeafRow};
        for (const auto& t : {std::array<Point, 3>{a, b, c}, std::array<Point, 3>{b, c, d}}) {
            const Point centre{(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3};
            const Point p{x, y};
            for (int k = 0; k < 3; ++k) {
                best = std::min(best, DistanceToSegment(p, t[k], t[(k + 1) % 3]));
                best = std::min(best, DistanceToSegment(p, t[k], centre));
            }
        }
    }
    return best;
}

// How far a point lies inside its hexagon, measured from the nearest edge.
double shellDepth(double x, double y)
{
    const int row = int(std::floor(y / kShellRow));
    double nearest = std::numeric_limits<double>::max();
    for (int r = row - 1; r <= row + 2; ++r) {
        const double offset = (r % 2 != 0) ? kShellWidth / 2 : 0.0;
        const double cx = offset + kShellWidth * std::round((x - offset) / kShellWidth);
        const double dx = x - cx;
        const double dy = y - r * kShellRow;
        const double across = std::max({std::abs(dx), std::abs(dx * 0.5 + dy * std::sqrt(0.75)),
                                        std::abs(-dx * 0.5 + dy * std::sqrt(0.75))});
        nearest = std::min(nearest, across);
    }
    return kShellWidth / 2 - nearest;
}

// A double gold outline, then a smaller hexagon of a lighter brown edged in gold.
Rgb shellColour(double depth)
{
    if (depth < 1.6 || (depth >= 4.5 && depth < 5.7) || (depth >= 17 && depth < 18.2))
        return RgbOf(kShellGold);
    return RgbOf(depth >= 18.2 ? kShellInner : kShellGround);
}

}  // namespace

// Draws the chequers.
Bitmap DrawIchimatsu(int width, int height)
{
    return Render(width, height, 1, [](double x, double y) {
        const bool dark = (int(std::floor(x / kChequer)) + int(std::floor(y / kChequer))) % 2 != 0;
        return RgbOf(dark ? kChequerGreen : kChequerCream);
    });
}

// Draws the woven lattice.
Bitmap DrawKoushi(int width, int height)
{
    return Render(width, height, 1, [](double x, double y) { return koushiPixel(int(x), int(y)); });
}

// Draws the hemp leaves.
Bitmap DrawAsanoha(int width, int height)
{
    const Bitmap smooth = Render(width, height, kSamples, [](double x, double y) {
        const double d = leafDistance(Wrap(x, kLeafSide), Wrap(y, 2 * kLeafRow));
        return RgbOf(d < kLeafLineHalfWidth ? kLeafLine : kLeafGround);
    });
    return ToBitmap(SnapToPalette(smooth, Ramp(kLeafGround, kLeafLine, 16)));
}

// Draws the tortoise shell.
Bitmap DrawKikkou(int width, int height)
{
    return Render(width, height, kSamples, [](double x, double y) {
        return shellColour(shellDepth(Wrap(x, kShellWidth), Wrap(y, 2 * kShellRow)));
    });
}
