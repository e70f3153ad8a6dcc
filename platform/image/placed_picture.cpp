// The visible part of a scaled picture: the spans of the visible target pixels only, so that a
// photo filled on a screen never makes the whole scaled picture, however far it overhangs.

#include "platform/image/placed_picture.h"

#include <algorithm>
#include <vector>

#include "platform/image/bmp_format.h"

namespace {

// Computes one rectangle of a scaled picture by averaging source pixels, or copies it when the
// placed size is the picture's own. PlacedPart allocates a bitmap and has DrawPlacedPicture fill
// it. Both first test the picture with isWellFormed and the rectangle with IsPartOf, and the
// unchecked indexing further on relies on those tests.
bool isWellFormed(const Bitmap& picture)
{
    return picture.width > 0 && picture.height > 0 &&
        picture.pixels.size() >= size_t(picture.width) * size_t(picture.height);
}

// Called only when placed and source coordinates coincide, so part indexes the picture's pixels
// directly.
void copyPart(const Bitmap& picture, const PixelRect& part, uint32_t* target, size_t stride)
{
    for (int64_t y = 0; y < part.height; ++y) {
        const uint32_t* row =
            &picture.pixels[size_t(part.top + y) * size_t(picture.width) + size_t(part.left)];
        std::copy(row, row + part.width, target + size_t(y) * stride);
    }
}

}  // namespace

// Rows are added up as StretchAverage adds them, over the visible columns' source pixels only.
void DrawPlacedPicture(const Bitmap& picture, int64_t placedWidth, int64_t placedHeight,
                       const PixelRect& part, uint32_t* target, size_t stride)
{
    if (!isWellFormed(picture) || !IsPartOf(part, placedWidth, placedHeight))
        return;
    if (placedWidth == picture.width && placedHeight == picture.height) {
        copyPart(picture, part, target, stride);
        return;
    }
    std::vector<AverageSpan> columns =
        AverageSpans(picture.width, placedWidth, part.left, part.width);
    const std::vector<AverageSpan> rows =
        AverageSpans(picture.height, placedHeight, part.top, part.height);
    // front and back need at least one span; IsPartOf has already refused a part without width.
    const int firstColumn = columns.front().begin;
    const int lastColumn = columns.back().end;
    // Rows are handed over starting at firstColumn, so the spans must count from there too: spans
    // 100 to 103 and 103 to 106 become 0 to 3 and 3 to 6, with a row length of 6.
    for (AverageSpan& column : columns) {
        column.begin -= firstColumn;
        column.end -= firstColumn;
    }
    RowAccumulator accumulator(std::move(columns), lastColumn - firstColumn, 4);
    for (size_t ty = 0; ty < rows.size(); ++ty) {
        // Each target row adds up its whole span afresh, so in an enlarged picture the same source
        // row is added again for every target row that reads it.
        for (int y = rows[ty].begin; y < rows[ty].end; ++y)
            accumulator.addPixelRow(
                &picture.pixels[size_t(y) * size_t(picture.width) + size_t(firstColumn)]);
        accumulator.writeRow(target + ty * stride);
    }
}

std::optional<Bitmap> PlacedPart(const Bitmap& picture, int64_t placedWidth, int64_t placedHeight,
                                 const PixelRect& part)
{
    // Tested here as well because DrawPlacedPicture returns silently on refusal, and because the
    // sizes must be known to be positive and within the limit before the allocation.
    if (!isWellFormed(picture) || !IsPartOf(part, placedWidth, placedHeight))
        return std::nullopt;
    Bitmap drawn{int(part.width), int(part.height),
                 std::vector<uint32_t>(size_t(part.width) * size_t(part.height))};
    DrawPlacedPicture(picture, placedWidth, placedHeight, part, drawn.pixels.data(),
                      size_t(part.width));
    return drawn;
}

bool IsPartOf(const PixelRect& part, int64_t placedWidth, int64_t placedHeight)
{
    // The comparisons with INT32_MAX must precede FitsBitmapLimit, or the casts could turn a huge
    // side into a small one. The far edge may touch the placed side: left 90 with width 10 fits in
    // 100, left 91 does not.
    return part.width > 0 && part.height > 0 && part.left >= 0 && part.top >= 0 &&
        part.left + part.width <= placedWidth && part.top + part.height <= placedHeight &&
        part.width <= INT32_MAX && part.height <= INT32_MAX &&
        FitsBitmapLimit(int(part.width), int(part.height));
}
