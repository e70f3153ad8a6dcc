// The placement geometry: integer arithmetic only, so that every caller gets the same pixels.

#include "platform/image/placement.h"

namespace {

// a * b / c rounded to the nearest integer, halves up; all three positive and small enough
// (sides below 2^31) that the product fits.
int64_t scaledRounded(int64_t a, int64_t b, int64_t c)
{
    return (2 * a * b + c) / (2 * c);
}

// The side that is scaled keeps at least one pixel: a panorama fitted into a tall control is
// still a line, not nothing.
int64_t atLeastOne(int64_t length)
{
    return length < 1 ? 1 : length;
}

// Centred as the desktops centre: half the difference, the division truncating as C's does.
PixelRect centredIn(int64_t width, int64_t height, int64_t areaWidth, int64_t areaHeight)
{
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

// The scaled size that keeps the picture's shape, one side equal to the area's: the picture is
// relatively wider than the area when w * H > h * W.
PixelRect scaledToShape(int64_t w, int64_t h, int64_t areaWidth, int64_t areaHeight, bool cover)
{
    const bool wider = w * areaHeight > h * areaWidth;
    if (wider != cover) {
        int64_t height = atLeastOne(scaledRounded(h, areaWidth, w));
        return centredIn(areaWidth, height, areaWidth, areaHeight);
    }
    int64_t width = atLeastOne(scaledRounded(w, areaHeight, h));
    return centredIn(width, areaHeight, areaWidth, areaHeight);
}

}  // namespace

// Each placement's rectangle in the area.
PixelRect PlacePicture(int64_t pictureWidth, int64_t pictureHeight, int64_t areaWidth,
                       int64_t areaHeight, Placement placement)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return {};
    switch (placement) {
    case Placement::Centre:
        return centredIn(pictureWidth, pictureHeight, areaWidth, areaHeight);
    case Placement::Tile:
        return {0, 0, pictureWidth, pictureHeight};
    case Placement::Stretch:
        return {0, 0, areaWidth, areaHeight};
    case Placement::Fit:
        return scaledToShape(pictureWidth, pictureHeight, areaWidth, areaHeight, false);
    case Placement::Fill:
    case Placement::Span:
        return scaledToShape(pictureWidth, pictureHeight, areaWidth, areaHeight, true);
    }
    return {};
}

// The monitor shows the part of the spanned picture that lies over it.
PixelRect SpanOnMonitor(int64_t pictureWidth, int64_t pictureHeight, const PixelRect& boundingBox,
                        const PixelRect& monitor)
{
    PixelRect whole = PlacePicture(pictureWidth, pictureHeight, boundingBox.width,
                                   boundingBox.height, Placement::Span);
    if (whole.width == 0)
        return {};
    return {whole.left + boundingBox.left - monitor.left, whole.top + boundingBox.top - monitor.top,
            whole.width, whole.height};
}
