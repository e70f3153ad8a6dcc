#pragma once
// Twips and device pixels. Twips round to the nearest pixel; every conversion saturates so
// that a position read from a hand-edited settings file cannot overflow anything.

// The largest coordinate or extent handed to the window system: X11 carries window positions
// and sizes in 16 bits.
constexpr int kMaxPixelCoordinate = 32767;

int TwipsToPixels(int twips, int twipsPerPixel);
int PixelsToTwips(int pixels, int twipsPerPixel);

// The same with the screen's twips per pixel across (X) and down (Y).
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

// Pixel values brought into what the window system can take.
int ClampCoordinate(int pixels);
int ClampExtent(int pixels);
