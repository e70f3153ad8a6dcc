/*
 * Checks a bitmap's dimensions against its pixel count, then wraps its memory as a QImage.
 */
#include "platform/forms/bitmap_image.h"

// A malformed bitmap gives the null image.
QImage ImageOfBitmap(const Bitmap& bitmap)
{
    // Widened before multiplying, since the int product could overflow.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() < size_t(bitmap.width) * size_t(bitmap.height))
        return QImage();
    // Rows are unpadded: width 3 gives a 12-byte stride.
    return QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                  qsizetype(bitmap.width) * 4, QImage::Format_RGB32);
}
