#pragma once
// What the sample drawings share: colours as three channels of doubles, mixing, rendering
// with several samples per pixel, and a hash of positions in place of a random generator, so
// that every build draws the same pixels.

#include "platform/image/bitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

// From 0xRRGGBB (a top byte is ignored).
Rgb RgbOf(uint32_t colour);

// To 0xFFRRGGBB, each channel rounded and kept within 0 to 255.
uint32_t Packed(const Rgb& colour);

// From a towards b; t is kept within 0 to 1.
Rgb Mix(const Rgb& a, const Rgb& b, double t);

// The colour at a point of the picture; the pixel (0, 0) covers x and y from 0 to 1.
using Shader = std::function<Rgb(double x, double y)>;

// Each pixel is the mean of samples x samples points spread evenly across it.
Bitmap Render(int width, int height, int samples, const Shader& shade);

// A number from 0 up to 1 that depends on nothing but its arguments.
double HashUnit(int64_t x, int64_t y, uint32_t seed);

// Brings every channel to 5, 6 and 5 bits with a 4 x 4 ordered dither, so that a gradient
// written in 16 bits shows no bands: the 16-bit file keeps every step the dither chose.
void DitherTo565(Bitmap& picture);

// Colours evenly spaced from one to the other, both ends included (steps at least 2).
std::vector<uint32_t> Ramp(uint32_t from, uint32_t to, int steps);

struct Point {
    double x = 0;
    double y = 0;
};

// The distance from p to the nearest point of the segment from a to b.
double DistanceToSegment(Point p, Point a, Point b);

// value modulo period, from 0 up to period. Exact for whole periods, so that a tile's shader
// that wraps its coordinates first draws the same samples on every repetition.
double Wrap(double value, double period);
