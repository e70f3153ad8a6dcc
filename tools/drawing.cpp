// Colours, rendering and the position hash of the sample drawings.

#include "tools/drawing.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t mixBits(uint32_t value)
{
    value ^= value >> 16;
    value *= 0x85EBCA6Bu;
    value ^= value >> 13;
    value *= 0xC2B2AE35u;
    value ^= value >> 16;
    return value;
}

// The channel's value on the grid of a channel of the given bits, as the 8-bit value a
// decoder spreads it back to (the top bits repeated into the bottom ones).
int ditherChannel(int value, int bits, double threshold)
{
    const int levels = (1 << bits) - 1;
    const int step = std::clamp(int(std::floor(value * levels / 255.0 + threshold)), 0, levels);
    const int shifted = step << (8 - bits);
    return shifted | (shifted >> bits);
}

}  // namespace

// Splits 0xRRGGBB into its channels.
Rgb RgbOf(uint32_t colour)
{
    return {double((colour >> 16) & 0xFF), double((colour >> 8) & 0xFF), double(colour & 0xFF)};
}

// Joins the channels into an opaque pixel.
uint32_t Packed(const Rgb& colour)
{
    const auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return 0xFF000000u | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

// Mixes two colours.
Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Renders a picture from its shader.
Bitmap Render(int width, int height, int samples, const Shader& shade)
{
    Bitmap picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * size_t(height));
    const double count = double(samples) * samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Rgb c = shade(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            picture.pixels[size_t(y) * size_t(width) + size_t(x)] =
                Packed({sum.r / count, sum.g / count, sum.b / count});
        }
    }
    return picture;
}

// Hashes a position and a seed.
double HashUnit(int64_t x, int64_t y, uint32_t seed)
{
    uint32_t h = mixBits(seed ^ 0x9E3779B9u);
    h = mixBits(h ^ uint32_t(x) ^ uint32_t(uint64_t(x) >> 32) * 0x27D4EB2Fu);
    h = mixBits(h ^ uint32_t(y) * 0x165667B1u ^ uint32_t(uint64_t(y) >> 32));
    return (h >> 8) / double(1u << 24);
}

// Dithers a picture onto the 16-bit grid.
void DitherTo565(Bitmap& picture)
{
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint32_t& pixel = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
            const double threshold = (kBayer[y % 4][x % 4] + 0.5) / 16;
            const int r = ditherChannel((pixel >> 16) & 0xFF, 5, threshold);
            const int g = ditherChannel((pixel >> 8) & 0xFF, 6, threshold);
            const int b = ditherChannel(pixel & 0xFF, 5, threshold);
            pixel = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
}

// Spreads colours evenly between two.
std::vector<uint32_t> Ramp(uint32_t from, uint32_t to, int steps)
{
    std::vector<uint32_t> colours;
    for (int i = 0; i < steps; ++i)
        colours.push_back(Packed(Mix(RgbOf(from), RgbOf(to), double(i) / (steps - 1))));
    return colours;
}

// The distance from a point to the nearest point of a segment.
double DistanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Brings a coordinate into its period.
double Wrap(double value, double period)
{
    const double wrapped = std::fmod(value, period);
    return wrapped < 0 ? wrapped + period : wrapped;
}
