// What the decoders of the other formats share: alpha over the background, rows added into a
// thumbnail, and the size check of every header.

#include "platform/image/codecs.h"

#include "platform/image/placed_picture.h"

#include <algorithm>
#include <utility>

// Sides beyond what a 32-bit size holds are refused with the rest.
bool IsDecodableSize(uint64_t width, uint64_t height)
{
    // The bounds are tested before the casts, and && stops at the first failure: a width of 2^32 +
    // 1 cast to int would become 1 and pass the limit.
    return width > 0 && height > 0 && width <= uint64_t(INT32_MAX) &&
        height <= uint64_t(INT32_MAX) && FitsBitmapLimit(int(width), int(height));
}

// Each pixel's four bytes are read before its word is written, so out may be the same memory as
// rgba.
void RgbaRowOver(const uint8_t* rgba, int width, uint32_t background, uint32_t* out)
{
    for (int x = 0; x < width; ++x, rgba += 4)
        out[x] = OverBackground(rgba[0], rgba[1], rgba[2], rgba[3], background);
}

void ArgbRowOver(const uint32_t* argb, int width, uint32_t background, uint32_t* out)
{
    for (int x = 0; x < width; ++x) {
        const uint32_t p = argb[x];
        out[x] = OverBackground((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24, background);
    }
}

namespace {

// The spans made relative to the first column they read.
std::vector<AverageSpan> fromFirst(std::vector<AverageSpan> columns)
{
    const int first = columns.empty() ? 0 : columns.front().begin;
    for (AverageSpan& column : columns) {
        column.begin -= first;
        column.end -= first;
    }
    return columns;
}

int spansEnd(const std::vector<AverageSpan>& spans)
{
    return spans.empty() ? 0 : spans.back().end;
}

}  // namespace

RowThumbnail::RowThumbnail(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
    : RowThumbnail(sourceWidth, sourceHeight, targetWidth, targetHeight,
                   PixelRect{0, 0, targetWidth, targetHeight})
{
}

RowThumbnail::RowThumbnail(int sourceWidth, int sourceHeight, int64_t targetWidth,
                           int64_t targetHeight, const PixelRect& part, RowOrder order)
    : RowThumbnail(sourceHeight, targetHeight, part,
                   AverageSpans(sourceWidth, targetWidth, part.left, part.width), order)
{
    if (bottomUp_)
        sourceRow_ = sourceHeight - 1;
}

RowThumbnail::RowThumbnail(int sourceHeight, int64_t targetHeight, const PixelRect& part,
                           std::vector<AverageSpan> columns, RowOrder order)
    : rows_(AverageSpans(sourceHeight, targetHeight, part.top, part.height)),
      firstColumn_(columns.empty() ? 0 : columns.front().begin), endColumn_(spansEnd(columns)),
      accumulator_(fromFirst(std::move(columns)), endColumn_ - firstColumn_, 4),
      bottomUp_(order == RowOrder::BottomUp), targetRow_(bottomUp_ ? int(part.height) - 1 : 0)
{
    target_.width = int(part.width);
    target_.height = int(part.height);
    target_.pixels.resize(size_t(part.width) * size_t(part.height));
}

void RowThumbnail::addRow(const uint32_t* pixels)
{
    addColumns(pixels + firstColumn_);
}

void RowThumbnail::write()
{
    accumulator_.writeRow(&target_.pixels[size_t(targetRow_) * size_t(target_.width)]);
}

// A source row counts for every target row whose span holds it: several when the picture is
// shorter than its thumbnail.
void RowThumbnail::addColumns(const uint32_t* pixels)
{
    if (bottomUp_) {
        addFromTheBottom(pixels);
        return;
    }
    const int y = sourceRow_++;
    while (targetRow_ < target_.height) {
        const AverageSpan span = rows_[size_t(targetRow_)];
        if (y < span.begin)
            return;
        accumulator_.addPixelRow(pixels);
        if (y < span.end - 1)
            return;
        write();
        ++targetRow_;
    }
}

// The same from the last row up: a target row is written once its first source row has come.
void RowThumbnail::addFromTheBottom(const uint32_t* pixels)
{
    const int y = sourceRow_--;
    while (targetRow_ >= 0) {
        const AverageSpan span = rows_[size_t(targetRow_)];
        if (y >= span.end)
            return;
        accumulator_.addPixelRow(pixels);
        if (y > span.begin)
            return;
        write();
        --targetRow_;
    }
}

std::optional<Bitmap> FinishDecode(Bitmap picture, const DecodeGoal& goal)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != size_t(picture.width) * size_t(picture.height))
        return std::nullopt;
    if (goal.partOnly())
        return PlacedPart(picture, goal.placedWidth, goal.placedHeight, goal.part);
    if (!goal.thumbnail())
        return picture;
    if (picture.width == goal.width && picture.height == goal.height)
        return picture;
    return StretchAverage(picture, goal.width, goal.height);
}

namespace {

// For each source pixel along an axis, the target pixels whose spans hold it: one while the
// picture is at least as large as its target, several where a smaller picture's pixel stands for
// more than one.
template <typename Range>
std::vector<Range> targetsOf(const std::vector<AverageSpan>& spans, int sourceLength)
{
    std::vector<Range> ranges(static_cast<size_t>(sourceLength));
    for (int t = 0; t < int(spans.size()); ++t)
        for (int s = spans[size_t(t)].begin; s < spans[size_t(t)].end; ++s) {
            Range& r = ranges[size_t(s)];
            if (r.last < r.first)
                r.first = t;
            r.last = t;
        }
    return ranges;
}

}  // namespace

GridThumbnail::GridThumbnail(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight,
                             int orientation)
    : GridThumbnail(sourceWidth, sourceHeight, targetWidth, targetHeight,
                    PixelRect{0, 0, targetWidth, targetHeight}, orientation)
{
}

GridThumbnail::GridThumbnail(int sourceWidth, int sourceHeight, int64_t placedWidth,
                             int64_t placedHeight, const PixelRect& part, int orientation)
    : storedWidth_(sourceWidth), storedHeight_(sourceHeight), orientation_(orientation),
      targetWidth_(int(part.width)), targetHeight_(int(part.height))
{
    const int shownWidth = SwapsSides(orientation) ? sourceHeight : sourceWidth;
    const int shownHeight = SwapsSides(orientation) ? sourceWidth : sourceHeight;
    columnSpans_ = AverageSpans(shownWidth, placedWidth, part.left, part.width);
    rowSpans_ = AverageSpans(shownHeight, placedHeight, part.top, part.height);
    columnsOf_ = targetsOf<Range>(columnSpans_, shownWidth);
    rowsOf_ = targetsOf<Range>(rowSpans_, shownHeight);
    sums_.resize(size_t(targetWidth_) * size_t(targetHeight_));
}

void GridThumbnail::add(int shownX, int shownY, uint32_t pixel)
{
    const Range columns = columnsOf_[size_t(shownX)], rows = rowsOf_[size_t(shownY)];
    for (int ty = rows.first; ty <= rows.last; ++ty)
        for (int tx = columns.first; tx <= columns.last; ++tx) {
            Sums& s = sums_[size_t(ty) * size_t(targetWidth_) + size_t(tx)];
            s.red += (pixel >> 16) & 0xFF;
            s.green += (pixel >> 8) & 0xFF;
            s.blue += pixel & 0xFF;
        }
}

void GridThumbnail::addPixels(int x, int y, const uint32_t* pixels, int count)
{
    // Where a stored pixel is shown: the shown picture seen through the opposite turn.
    const int inverse = InverseOrientation(orientation_);
    const int shownWidth = SwapsSides(orientation_) ? storedHeight_ : storedWidth_;
    const int shownHeight = SwapsSides(orientation_) ? storedWidth_ : storedHeight_;
    for (int i = 0; i < count; ++i) {
        const auto [ox, oy] = StoredPixelOf(inverse, x + i, y, shownWidth, shownHeight);
        add(int(ox), int(oy), pixels[i]);
    }
}

// The means, halves rounded up, as StretchAverage writes them.
Bitmap GridThumbnail::take()
{
    Bitmap target;
    target.width = targetWidth_;
    target.height = targetHeight_;
    target.pixels.resize(sums_.size());
    for (int ty = 0; ty < targetHeight_; ++ty)
        for (int tx = 0; tx < targetWidth_; ++tx) {
            const AverageSpan c = columnSpans_[size_t(tx)], r = rowSpans_[size_t(ty)];
            const uint64_t n = uint64_t(c.end - c.begin) * uint64_t(r.end - r.begin);
            const Sums& s = sums_[size_t(ty) * size_t(targetWidth_) + size_t(tx)];
            target.pixels[size_t(ty) * size_t(targetWidth_) + size_t(tx)] = 0xFF000000u |
                uint32_t((s.red + n / 2) / n) << 16 | uint32_t((s.green + n / 2) / n) << 8 |
                uint32_t((s.blue + n / 2) / n);
        }
    return target;
}

bool SwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

int InverseOrientation(int orientation)
{
    return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

// The stored pixel a shown one comes from; the other views are their own inverses but the two
// quarter turns, each the other's.
std::pair<int64_t, int64_t> StoredPixelOf(int orientation, int64_t x, int64_t y, int64_t width,
                                          int64_t height)
{
    switch (orientation) {
    case 2:
        return {width - 1 - x, y};
    case 3:
        return {width - 1 - x, height - 1 - y};
    case 4:
        return {x, height - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {y, height - 1 - x};
    case 7:
        return {width - 1 - y, height - 1 - x};
    case 8:
        return {width - 1 - y, x};
    default:
        return {x, y};
    }
}

// Each turn and mirror maps a rectangle onto one: its opposite corners onto opposite corners.
PixelRect StoredPartOf(int orientation, const PixelRect& shown, int64_t width, int64_t height)
{
    const auto [x0, y0] = StoredPixelOf(orientation, shown.left, shown.top, width, height);
    const auto [x1, y1] = StoredPixelOf(orientation, shown.left + shown.width - 1,
                                        shown.top + shown.height - 1, width, height);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) - std::min(x0, x1) + 1,
            std::max(y0, y1) - std::min(y0, y1) + 1};
}

// For each pixel shown, the stored pixel it comes from.
Bitmap Oriented(Bitmap stored, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return stored;
    const int w = stored.width, h = stored.height;
    Bitmap shown;
    shown.width = SwapsSides(orientation) ? h : w;
    shown.height = SwapsSides(orientation) ? w : h;
    shown.pixels.resize(stored.pixels.size());
    for (int oy = 0; oy < shown.height; ++oy)
        for (int ox = 0; ox < shown.width; ++ox) {
            const auto [sx, sy] = StoredPixelOf(orientation, ox, oy, w, h);
            shown.pixels[size_t(oy) * size_t(shown.width) + size_t(ox)] =
                stored.pixel(int(sx), int(sy));
        }
    return shown;
}
