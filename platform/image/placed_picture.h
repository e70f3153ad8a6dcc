#pragma once
// A picture drawn where a placement puts it: scaled to the placed rectangle by the exact area
// average of the thumbnails, only the part that shows computed. No window system here.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/image/bitmap.h"
#include "platform/image/placement.h"

// Draws `part` (in the placed picture's own coordinates, within placedWidth x placedHeight) of
// the picture stretched to placedWidth x placedHeight, pixel for pixel what StretchAverage into
// that size would give there, into target (row after row, stride pixels apart). A placed size
// equal to the picture's copies its pixels. Nothing is drawn for an empty part or picture.
void DrawPlacedPicture(const Bitmap& picture, int64_t placedWidth, int64_t placedHeight,
                       const PixelRect& part, uint32_t* target, size_t stride);

// The same part as pixels of its own; nothing for a part that does not lie within the placed
// picture or is larger than a bitmap may be.
std::optional<Bitmap> PlacedPart(const Bitmap& picture, int64_t placedWidth, int64_t placedHeight,
                                 const PixelRect& part);

// Whether a part lies within a placed picture of that size, and a bitmap may hold it.
bool IsPartOf(const PixelRect& part, int64_t placedWidth, int64_t placedHeight);
