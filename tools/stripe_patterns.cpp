// Patterns of bands: the arrow feathers and the layered waves.

#include "tools/patterns.h"

#include "tools/drawing.h"
#include "tools/indexed_bitmap.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kSamples = 4;

// Yagasuri: columns of chevrons, each feather kFeather high, every other column half a
// feather lower; the tile repeats after two columns and two feathers.
constexpr double kColumn = 32;
constexpr double kFeather = 32;
constexpr double kChevronSlope = 0.9;
constexpr double kSeamHalfWidth = 0.6;
constexpr uint32_t kFeatherPurple = 0x5E3A78;
constexpr uint32_t kFeatherCream = 0xF0E8D8;
constexpr uint32_t kFeatherSeam = 0x3C2350;

// Nami: wave lines kWaveSpacing apart, each a sum of two sines, with a foam line on each and
// a fainter one a little below it. The bands darken from top to bottom.
constexpr double kWaveSpacing = 48;
constexpr int kWaveBands = 17;
constexpr double kFoamHalfWidth = 1.6;
constexpr double kEchoOffset = 7;
constexpr double kEchoHalfWidth = 0.8;
constexpr int kFoamSteps = 12;
constexpr uint32_t kSeaLight = 0x7FB6D5;
constexpr uint32_t kSeaDeep = 0x12305A;
constexpr uint32_t kFoam = 0xF1F6F8;

Rgb featherColour(double x, double y)
{
    const int column = int(std::floor(x / kColumn));
    const double across = x - column * kColumn;
    if (across < kSeamHalfWidth || across > kColumn - kSeamHalfWidth)
        return RgbOf(kFeatherSeam);
    const double drop = (column % 2 != 0) ? kFeather / 2 : 0.0;
    const double along = y + drop + std::abs(across - kColumn / 2) * kChevronSlope;
    const double inFeather = Wrap(along, kFeather);
    if (inFeather < kSeamHalfWidth || inFeather > kFeather - kSeamHalfWidth)
        return RgbOf(kFeatherSeam);
    const bool purple = int(std::floor(along / kFeather)) % 2 == 0;
    return RgbOf(purple ? kFeatherPurple : kFeatherCream);
}

// The height of wave line k at x, and its slope.
double waveLine(int k, double x)
{
    constexpr double kTau = 2 * std::numbers::pi;
    return k * kWaveSpacing + 14 * std::sin(kTau * x / 256 + k * 1.3) +
        5 * std::sin(kTau * x / 128 + k * 0.7 + 1);
}

double waveSlope(int k, double x)
{
    constexpr double kTau = 2 * std::numbers::pi;
    return 14 * kTau / 256 * std::cos(kTau * x / 256 + k * 1.3) +
        5 * kTau / 128 * std::cos(kTau * x / 128 + k * 0.7 + 1);
}

Rgb bandColour(int band)
{
    return Mix(RgbOf(kSeaLight), RgbOf(kSeaDeep), double(band) / (kWaveBands - 1));
}

// The lines never cross (their swing is less than half the spacing), so the band of a
// point is the number of lines above it.
Rgb waveColour(double x, double y)
{
    const int near = int(std::floor(y / kWaveSpacing));
    int band = 0;
    double foam = 0;
    for (int k = near - 1; k <= near + 2; ++k) {
        const double below = y - waveLine(k, x);
        if (below >= 0)
            band = std::max(band, k + 1);
        const double across = std::sqrt(1 + waveSlope(k, x) * waveSlope(k, x));
        if (std::abs(below) / across < kFoamHalfWidth)
            foam = 1;
        else if (std::abs(below - kEchoOffset) / across < kEchoHalfWidth)
            foam = std::max(foam, 0.5);
    }
    band = std::clamp(band, 0, kWaveBands - 1);
    return Mix(bandColour(band), RgbOf(kFoam), foam);
}

std::vector<uint32_t> wavePalette()
{
    std::vector<uint32_t> palette;
    for (int band = 0; band < kWaveBands; ++band) {
        const std::vector<uint32_t> ramp = Ramp(Packed(bandColour(band)), kFoam, kFoamSteps);
        palette.insert(palette.end(), ramp.begin(), ramp.end() - 1);
    }
    palette.push_back(0xFF000000u | kFoam);
    return palette;
}

}  // namespace

// Draws the arrow feathers.
Bitmap DrawYagasuri(int width, int height)
{
    return Render(width, height, kSamples, [](double x, double y) {
        return featherColour(Wrap(x, 2 * kColumn), Wrap(y, 2 * kFeather));
    });
}

// Draws the layered waves.
Bitmap DrawNami(int width, int height)
{
    return ToBitmap(SnapToPalette(Render(width, height, kSamples, waveColour), wavePalette()));
}
