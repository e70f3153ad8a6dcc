#pragma once
// Colour profiles made with LittleCMS, for the tests and the benchmark: matrix-shaper RGB
// profiles of given primaries and curve, and LittleCMS's own conversion of one colour to sRGB,
// the reference the program's conversions are held to.

#include <cstdint>
#include <vector>

struct RgbPrimaries {
    double red[2];
    double green[2];
    double blue[2];
};

constexpr RgbPrimaries kBt709Primaries{{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}};
constexpr RgbPrimaries kDisplayP3Primaries{{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
constexpr RgbPrimaries kAdobeRgbPrimaries{{0.640, 0.330}, {0.210, 0.710}, {0.150, 0.060}};

// The ICC profile of the primaries with the D65 white and, for a gamma of 0, sRGB's curve.
std::vector<uint8_t> RgbProfile(const RgbPrimaries& primaries, double gamma = 0);
// LittleCMS's sRGB profile.
std::vector<uint8_t> SrgbProfile();

// 0xFFRRGGBB through the profile to sRGB, in floating point without optimisation, rounded.
uint32_t ConvertedToSrgb(const std::vector<uint8_t>& icc, uint32_t colour);
