// Patterns built from circles: the waves of fans and the interlocking circles.

#include "tools/patterns.h"

#include "tools/drawing.h"
#include "tools/indexed_bitmap.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kSamples = 4;

// Seigaiha: fans of radius kFanRadius in rows half a radius apart, every other row shifted
// by a radius; each fan has a crest line every kCrestStep of its radius, kCrestWidth wide.
constexpr double kFanRadius = 40;
constexpr double kCrestStep = 0.2;
constexpr double kCrestWidth = 0.07;
constexpr double kTealShare = 0.3;
constexpr uint32_t kFanIndigo = 0x23416B;
constexpr uint32_t kFanTeal = 0x2F7F86;
constexpr uint32_t kFanCrest = 0xEEE6D2;

// Shippou: circles of radius kRingRadius on a square lattice kRingRepeat apart and on the
// centres of its squares, so that neighbours overlap in pointed petals.
constexpr double kRingRadius = 48;
constexpr double kRingRepeat = 96;
constexpr double kRingLineHalfWidth = 1.1;
constexpr double kFlowerRadius = 6;
constexpr uint32_t kRingGround = 0x1F5B4C;
constexpr uint32_t kRingPetal = 0xD6AE55;
constexpr uint32_t kRingLine = 0xF3EAD3;
constexpr uint32_t kRingFlower = 0xB8463F;

struct Fan {
    int row = 0;
    int column = 0;
    double fromRim = 0;  // 0 at the rim, 1 at the centre
};

// The fan in front at a point: the lowest row whose fan covers it.
Fan fanAt(double x, double y)
{
    const double rowStep = kFanRadius / 2;
    const int lowest = int(std::floor((y + kFanRadius) / rowStep));
    for (int row = lowest;; --row) {
        const double centreY = row * rowStep;
        const double shift = (row % 2 != 0) ? kFanRadius : 0.0;
        const int column = int(std::round((x - shift) / (2 * kFanRadius)));
        const double distance = std::hypot(x - (shift + column * 2 * kFanRadius), y - centreY);
        if (distance < kFanRadius)
            return {row, column, 1 - distance / kFanRadius};
    }
}

Rgb fanColour(double x, double y)
{
    const Fan fan = fanAt(x, y);
    if (std::fmod(fan.fromRim, kCrestStep) < kCrestWidth)
        return RgbOf(kFanCrest);
    const bool teal = HashUnit(fan.column, fan.row, 3) < kTealShare;
    return RgbOf(teal ? kFanTeal : kFanIndigo);
}

std::vector<uint32_t> fanPalette()
{
    std::vector<uint32_t> palette = Ramp(kFanIndigo, kFanCrest, 8);
    const std::vector<uint32_t> teal = Ramp(kFanTeal, kFanCrest, 8);
    palette.insert(palette.end(), teal.begin(), teal.end() - 1);
    return palette;
}

// Circles covering a point, and its distance to the nearest circle's line.
struct RingCover {
    int circles = 0;
    double lineDistance = 1e9;
};

RingCover ringCover(double x, double y)
{
    RingCover cover;
    const int column = int(std::round(x / kRingRepeat));
    const int row = int(std::round(y / kRingRepeat));
    for (int j = row - 1; j <= row + 1; ++j) {
        for (int i = column - 1; i <= column + 1; ++i) {
            for (const double half : {0.0, kRingRepeat / 2}) {
                const double d =
                    std::hypot(x - (i * kRingRepeat + half), y - (j * kRingRepeat + half));
                cover.circles += d < kRingRadius;
                cover.lineDistance = std::min(cover.lineDistance, std::abs(d - kRingRadius));
            }
        }
    }
    return cover;
}

// Four circles touch at the middle of each side of the lattice's squares; a small flower
// sits there.
bool inFlower(double x, double y)
{
    const double half = kRingRepeat / 2;
    const double fx = std::abs(Wrap(x, kRingRepeat) - half);
    const double fy = std::abs(Wrap(y, kRingRepeat) - half);
    return std::hypot(fx, half - fy) < kFlowerRadius || std::hypot(half - fx, fy) < kFlowerRadius;
}

Rgb ringColour(double x, double y)
{
    if (inFlower(x, y))
        return RgbOf(kRingFlower);
    const RingCover cover = ringCover(x, y);
    if (cover.lineDistance < kRingLineHalfWidth)
        return RgbOf(kRingLine);
    return RgbOf(cover.circles >= 2 ? kRingPetal : kRingGround);
}

}  // namespace

// Draws the waves of fans.
Bitmap DrawSeigaiha(int width, int height)
{
    return ToBitmap(SnapToPalette(Render(width, height, kSamples, fanColour), fanPalette()));
}

// Draws the interlocking circles.
Bitmap DrawShippou(int width, int height)
{
    return Render(width, height, kSamples, [](double x, double y) {
        return ringColour(Wrap(x, kRingRepeat), Wrap(y, kRingRepeat));
    });
}
