// The visible part of a scaled picture: the spans of the visible target pixels only, so that a
// photo filled on a screen never makes the whole scaled picture, however far it overhangs.

#include "platform/image/placed_picture.h"

#include <algorithm>
#include <vector>

#include "platform/image/bmp_format.h"

namespace {

// AverageSpans' span of target pixel t, for lengths whose products need more than 64 bits
// (a panorama filled on a tall monitor is placed far wider than any picture).
AverageSpan spanOf(int64_t t, int sourceLength, int64_t targetLength)
{
    using Wide = unsigned __int128;
    const int begin = int(Wide(t) * Wide(sourceLength) / Wide(targetLength));
    const int end = int(Wide(t + 1) * Wide(sourceLength) / Wide(targetLength));
    return {begin, end > begin ? end : begin + 1};
}

std::vector<AverageSpan> spans(int sourceLength, int64_t targetLength, int64_t from, int64_t count)
{
    std::vector<AverageSpan> result(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        result[size_t(i)] = spanOf(from + i, sourceLength, targetLength);
    return result;
}

bool isWellFormed(const Bitmap& picture)
{
    return picture.width > 0 && picture.height > 0 &&
        picture.pixels.size() >= size_t(picture.width) * size_t(picture.height);
}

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
    if (!isWellFormed(picture) || part.width <= 0 || part.height <= 0 || part.left < 0 ||
        part.top < 0 || part.left + part.width > placedWidth ||
        part.top + part.height > placedHeight)
        return;
    if (placedWidth == picture.width && placedHeight == picture.height) {
        copyPart(picture, part, target, stride);
        return;
    }
    std::vector<AverageSpan> columns = spans(picture.width, placedWidth, part.left, part.width);
    const std::vector<AverageSpan> rows =
        spans(picture.height, placedHeight, part.top, part.height);
    const int firstColumn = columns.front().begin;
    const int lastColumn = columns.back().end;
    for (AverageSpan& column : columns) {
        column.begin -= firstColumn;
        column.end -= firstColumn;
    }
    RowAccumulator accumulator(std::move(columns), lastColumn - firstColumn, 4);
    for (size_t ty = 0; ty < rows.size(); ++ty) {
        for (int y = rows[ty].begin; y < rows[ty].end; ++y)
            accumulator.addPixelRow(
                &picture.pixels[size_t(y) * size_t(picture.width) + size_t(firstColumn)]);
        accumulator.writeRow(target + ty * stride);
    }
}
