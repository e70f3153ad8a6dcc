#pragma once
// Decoded bitmaps as Qt images. Both hold 0xFFRRGGBB words, so no pixel is converted.

#include "platform/image/bitmap.h"

#include <QImage>

// The image reads the bitmap's pixels in place: the bitmap must outlive it.
QImage ImageOfBitmap(const Bitmap& bitmap);
