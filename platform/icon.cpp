// The program's icon. The scene is described once, in coordinates relative to the icon's side,
// and painted either in the VGA colours with hard edges (the window icon) or in full colour
// with smoothing (the larger icons of the desktop's icon theme).

#include "platform/icon.h"

#include <algorithm>
#include <cmath>
#include <optional>

const std::array<uint32_t, 16> kVgaColours = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

namespace {

enum class Part {
    OuterLine,
    GiltLit,
    GiltShaded,
    InnerLine,
    Sky,
    Sun,
    Mountain,
    Snow,
    WaveCrest,
    WaveBody
};

// What lies at one point of the icon; depth runs from 0 to 1 across the part (across the gilt
// band, or down the picture) and only shades the full-colour icon.
struct Spot {
    Part part;
    double depth;
};

// What depends on the size: the frame's lines and band as fractions of the side, and the
// crests of a wave as fractions of its radius (one every crestStep from the rim inwards,
// crestWidth wide). Lines are 1/64 of the side but at least a pixel: the 32-pixel icon's one
// pixel, scaled up, would make the large icons look heavy. The 16-colour icon keeps only the
// rim of each wave, since rings of a pixel or two turn into noise.
struct Detail {
    double line;
    double band;
    double crestStep;
    double crestWidth;
};

enum class Colours { Vga, Full };

constexpr double kSunX = 0.74;
constexpr double kSunY = 0.23;
constexpr double kSunRadius = 0.14;
constexpr double kSummitY = 0.25;
constexpr double kSummitHalfWidth = 0.07;
constexpr double kSlopeDrop = 0.5;
constexpr double kWaveRadius = 0.25;
constexpr double kFirstWaveRowY = 0.875;

Detail detailFor(int size)
{
    const double line = std::max(1.0 / size, 1.0 / 64);
    if (size == kProgramIconSize)
        return {line, 2.0 / 32, 1.0, 0.25};
    return {line, 2.0 / 32, 0.3, 0.1};
}

// Fuji's slopes are steep under the summit and flatten towards the foot.
double mountainTop(double x)
{
    const double fromSummit = std::abs(x - 0.5) - kSummitHalfWidth;
    if (fromSummit <= 0)
        return kSummitY;
    return kSummitY + kSlopeDrop * std::sqrt(std::min(1.0, fromSummit / (0.5 - kSummitHalfWidth)));
}

// The snow ends in tongues running down the gullies.
double snowLine(double x)
{
    const double phase = std::abs(std::fmod((x - 0.5) * 9 + 100.5, 1.0) - 0.5) * 2;
    return kSummitY + 0.11 + 0.06 * phase;
}

// Seigaiha: rows of fans, each row half a radius lower and shifted by a radius, every fan in
// front of the rows above it.
std::optional<Spot> waveAt(double x, double y, const Detail& detail)
{
    const double rowStep = kWaveRadius / 2;
    const int lowestRow = int(std::floor((y + kWaveRadius - kFirstWaveRowY) / rowStep));
    for (int row = lowestRow; row >= 0; --row) {
        const double centreY = kFirstWaveRowY + row * rowStep;
        if (centreY <= y - kWaveRadius)
            break;
        const double shift = (row % 2) ? kWaveRadius : 0.0;
        const double centreX =
            shift + 2 * kWaveRadius * std::round((x - shift) / (2 * kWaveRadius));
        const double distance = std::hypot(x - centreX, y - centreY);
        if (distance < kWaveRadius) {
            const double fromRim = (kWaveRadius - distance) / kWaveRadius;
            const bool crest = std::fmod(fromRim, detail.crestStep) < detail.crestWidth;
            return Spot{crest ? Part::WaveCrest : Part::WaveBody, y};
        }
    }
    return std::nullopt;
}

// The picture inside the frame, x and y from 0 to 1.
Spot pictureAt(double x, double y, const Detail& detail)
{
    if (const auto wave = waveAt(x, y, detail))
        return *wave;
    if (y >= mountainTop(x))
        return {y < snowLine(x) ? Part::Snow : Part::Mountain, y};
    if (std::hypot(x - kSunX, y - kSunY) < kSunRadius)
        return {Part::Sun, y};
    return {Part::Sky, y};
}

// The whole icon, u and v from 0 to 1: an outer line, a gilt band lit from the top left, an
// inner line, then the picture.
Spot iconAt(double u, double v, const Detail& detail)
{
    const double edge = std::min({u, v, 1 - u, 1 - v});
    if (edge < detail.line)
        return {Part::OuterLine, 0};
    if (edge < detail.line + detail.band) {
        const bool lit = std::min(u, v) <= std::min(1 - u, 1 - v);
        return {lit ? Part::GiltLit : Part::GiltShaded, (edge - detail.line) / detail.band};
    }
    const double inset = 2 * detail.line + detail.band;
    if (edge < inset)
        return {Part::InnerLine, 0};
    const double span = 1 - 2 * inset;
    return pictureAt((u - inset) / span, (v - inset) / span, detail);
}

uint32_t vgaColour(Part part)
{
    switch (part) {
    case Part::OuterLine:
        return kVgaColours[0];
    case Part::GiltLit:
        return kVgaColours[11];
    case Part::GiltShaded:
        return kVgaColours[3];
    case Part::InnerLine:
        return kVgaColours[0];
    case Part::Sky:
        return kVgaColours[14];
    case Part::Sun:
        return kVgaColours[9];
    case Part::Mountain:
        return kVgaColours[4];
    case Part::Snow:
        return kVgaColours[15];
    case Part::WaveCrest:
        return kVgaColours[15];
    case Part::WaveBody:
        return kVgaColours[12];
    }
    return kVgaColours[0];
}

struct Rgb {
    double r, g, b;
};

Rgb rgbOf(uint32_t colour)
{
    return {double((colour >> 16) & 0xFF), double((colour >> 8) & 0xFF), double(colour & 0xFF)};
}

Rgb mix(uint32_t from, uint32_t to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const Rgb a = rgbOf(from);
    const Rgb b = rgbOf(to);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb fullColour(const Spot& spot)
{
    switch (spot.part) {
    case Part::OuterLine:
        return rgbOf(0x3B2A14);
    case Part::GiltLit:
        return mix(0xF6DE92, 0xD8A23E, spot.depth);
    case Part::GiltShaded:
        return mix(0xB3822F, 0x7A5419, spot.depth);
    case Part::InnerLine:
        return rgbOf(0x2E2010);
    case Part::Sky:
        return mix(0x6EA6DA, 0xF8E4C2, spot.depth / 0.8);
    case Part::Sun:
        return mix(0xF0603A, 0xD8382A, (spot.depth - kSunY + kSunRadius) / (2 * kSunRadius));
    case Part::Mountain:
        return mix(0x3F6194, 0x1F3259, (spot.depth - kSummitY) / kSlopeDrop);
    case Part::Snow:
        return rgbOf(0xF4F6FA);
    case Part::WaveCrest:
        return rgbOf(0xE8F2F8);
    case Part::WaveBody:
        return mix(0x2F72B8, 0x173A73, (spot.depth - 0.6) / 0.4);
    }
    return rgbOf(0);
}

uint32_t packed(const Rgb& c)
{
    const auto channel = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Hard-edged: the colour of the part under the pixel's centre.
uint32_t vgaPixel(int x, int y, int size, const Detail& detail)
{
    return vgaColour(iconAt((x + 0.5) / size, (y + 0.5) / size, detail).part);
}

// Smoothed: the mean of a grid of samples across the pixel.
uint32_t smoothPixel(int x, int y, int size, const Detail& detail)
{
    constexpr int kSamples = 5;
    Rgb sum{0, 0, 0};
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const double u = (x + (sx + 0.5) / kSamples) / size;
            const double v = (y + (sy + 0.5) / kSamples) / size;
            const Rgb c = fullColour(iconAt(u, v, detail));
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
    }
    constexpr double kCount = kSamples * kSamples;
    return packed({sum.r / kCount, sum.g / kCount, sum.b / kCount});
}

// Every pixel of a size x size icon, in one of the two looks.
Bitmap paintIcon(int size, const Detail& detail, Colours colours)
{
    Bitmap icon;
    if (size < 1)
        return icon;
    icon.width = size;
    icon.height = size;
    icon.pixels.resize(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            icon.pixels[size_t(y) * size_t(size) + size_t(x)] = colours == Colours::Vga
                ? vgaPixel(x, y, size, detail)
                : smoothPixel(x, y, size, detail);
        }
    }
    return icon;
}

}  // namespace

// Draws the icon at the given size.
Bitmap DrawProgramIcon(int size)
{
    const Colours colours = size == kProgramIconSize ? Colours::Vga : Colours::Full;
    return paintIcon(size, detailFor(size), colours);
}

// The 32-pixel icon's lines and colours, sampled at the centre of each finer pixel.
Bitmap DrawWindowIcon(int pixels)
{
    return paintIcon(pixels, detailFor(kProgramIconSize), Colours::Vga);
}
