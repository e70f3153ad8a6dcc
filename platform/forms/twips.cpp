#include "platform/forms/twips.h"

#include "platform/forms/screen.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// Rounds to the nearest pixel, halves away from zero.
int TwipsToPixels(int twips, int twipsPerPixel)
{
    const int64_t step = std::max(twipsPerPixel, 1);
    const int64_t magnitude = (twips < 0 ? -int64_t(twips) : int64_t(twips));
    const int64_t rounded = (magnitude + step / 2) / step;
    return int(twips < 0 ? -rounded : rounded);
}

// Saturates at the limits of int.
int PixelsToTwips(int pixels, int twipsPerPixel)
{
    const int64_t twips = int64_t(pixels) * int64_t(std::max(twipsPerPixel, 1));
    return int(std::clamp<int64_t>(twips, INT_MIN, INT_MAX));
}

// The same at the screen's resolution.
int TwipsToPixelsX(int twips)
{
    return TwipsToPixels(twips, Screen::twipsPerPixelX());
}
int TwipsToPixelsY(int twips)
{
    return TwipsToPixels(twips, Screen::twipsPerPixelY());
}
int PixelsToTwipsX(int pixels)
{
    return PixelsToTwips(pixels, Screen::twipsPerPixelX());
}
int PixelsToTwipsY(int pixels)
{
    return PixelsToTwips(pixels, Screen::twipsPerPixelY());
}

// A position X11 can carry.
int ClampCoordinate(int pixels)
{
    return std::clamp(pixels, -kMaxPixelCoordinate - 1, kMaxPixelCoordinate);
}

// A size X11 can carry, never negative.
int ClampExtent(int pixels)
{
    return std::clamp(pixels, 0, kMaxPixelCoordinate);
}
