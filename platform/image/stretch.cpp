// Stretching by averaging: every target pixel is the mean of the source pixels it covers,
// or the nearest single pixel when it covers none (a picture smaller than its target).
// Sums are 64-bit: a 256 MiB picture averaged into one pixel adds 2^26 values per channel.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"

#include <algorithm>
#include <bit>

namespace {

// Lanes are 32-bit: folding them into the 64-bit sums this often keeps them from wrapping.
constexpr uint32_t kFoldRows = 1u << 24;

// Beyond this many bytes in a row, rows are summed straight into the columns.
constexpr size_t kMaxLanes = size_t(1) << 20;

uint32_t roundedMean(uint64_t sum, uint64_t count)
{
    return uint32_t((sum + count / 2) / count);
}

bool isWellFormed(const Bitmap& bitmap)
{
    return bitmap.width > 0 && bitmap.height > 0 &&
        bitmap.pixels.size() == size_t(bitmap.width) * size_t(bitmap.height);
}

}  // namespace

// Where each target pixel starts and ends along one axis.
std::vector<AverageSpan> AverageSpans(int sourceLength, int targetLength)
{
    std::vector<AverageSpan> spans(static_cast<size_t>(targetLength));
    const uint64_t source = uint64_t(sourceLength), target = uint64_t(targetLength);
    for (uint64_t t = 0; t < target; ++t) {
        const int begin = int(t * source / target);
        const int end = int((t + 1) * source / target);
        spans[t] = {begin, end > begin ? end : begin + 1};
    }
    return spans;
}

// Products of lengths beyond 64 bits are worked out in 128.
std::vector<AverageSpan> AverageSpans(int sourceLength, int64_t targetLength, int64_t from,
                                      int64_t count)
{
    using Wide = unsigned __int128;
    std::vector<AverageSpan> spans(static_cast<size_t>(std::max<int64_t>(count, 0)));
    for (int64_t i = 0; i < count; ++i) {
        const Wide t = Wide(from + i);
        const int begin = int(t * Wide(sourceLength) / Wide(targetLength));
        const int end = int((t + 1) * Wide(sourceLength) / Wide(targetLength));
        spans[size_t(i)] = {begin, end > begin ? end : begin + 1};
    }
    return spans;
}

// Sets up the column spans and the lanes.
RowAccumulator::RowAccumulator(int sourceWidth, int targetWidth, int bytesPerPixel)
    : RowAccumulator(AverageSpans(sourceWidth, targetWidth), sourceWidth, bytesPerPixel)
{
}

// Sets up the lanes for the spans given.
RowAccumulator::RowAccumulator(std::vector<AverageSpan> columns, int sourceWidth, int bytesPerPixel)
    : columns_(std::move(columns)), bytesPerPixel_(bytesPerPixel),
      rowBytes_(size_t(sourceWidth) * size_t(bytesPerPixel)), sums_(columns_.size())
{
    if (rowBytes_ <= kMaxLanes)
        lanes_.resize(rowBytes_);
}

template <int kBytesPerPixel>
void RowAccumulator::addDirect(const uint8_t* bytes)
{
    Sums* sums = sums_.data();
    for (const AverageSpan& column : columns_) {
        const uint8_t* p = bytes + size_t(column.begin) * kBytesPerPixel;
        uint64_t r = 0, g = 0, b = 0;
        for (int x = column.begin; x < column.end; ++x, p += kBytesPerPixel) {
            b += p[0];
            g += p[1];
            r += p[2];
        }
        sums->red += r;
        sums->green += g;
        sums->blue += b;
        ++sums;
    }
}

template <int kBytesPerPixel>
void RowAccumulator::foldLanes()
{
    const uint32_t* lanes = lanes_.data();
    Sums* sums = sums_.data();
    for (const AverageSpan& column : columns_) {
        uint64_t r = 0, g = 0, b = 0;
        for (int x = column.begin; x < column.end; ++x) {
            const uint32_t* p = lanes + size_t(x) * kBytesPerPixel;
            b += p[0];
            g += p[1];
            r += p[2];
        }
        sums->red += r;
        sums->green += g;
        sums->blue += b;
        ++sums;
    }
}

// Moves the lanes into the column sums. Columns may share source pixels (a picture
// narrower than its target), so the lanes are cleared only after all are read.
void RowAccumulator::fold()
{
    if (bytesPerPixel_ == 3)
        foldLanes<3>();
    else
        foldLanes<4>();
    std::fill(lanes_.begin(), lanes_.end(), 0u);
    laneRows_ = 0;
}

// Adds one row of bytes.
void RowAccumulator::addRow(const uint8_t* bytes)
{
    ++rows_;
    if (lanes_.empty()) {
        if (bytesPerPixel_ == 3)
            addDirect<3>(bytes);
        else
            addDirect<4>(bytes);
        return;
    }
    uint32_t* lanes = lanes_.data();
    const size_t n = rowBytes_;
    for (size_t i = 0; i < n; ++i)
        lanes[i] += bytes[i];
    if (++laneRows_ == kFoldRows)
        fold();
}

// Adds one row of pixels: in memory they already are blue, green, red bytes on a
// little-endian machine.
void RowAccumulator::addPixelRow(const uint32_t* pixels)
{
    if constexpr (std::endian::native == std::endian::little) {
        addRow(reinterpret_cast<const uint8_t*>(pixels));
    } else {
        reordered_.resize(rowBytes_);
        for (size_t x = 0; x < rowBytes_ / 4; ++x) {
            reordered_[4 * x] = uint8_t(pixels[x]);
            reordered_[4 * x + 1] = uint8_t(pixels[x] >> 8);
            reordered_[4 * x + 2] = uint8_t(pixels[x] >> 16);
        }
        addRow(reordered_.data());
    }
}

// Adds a row of one colour without touching the lanes.
void RowAccumulator::addUniformRow(uint32_t colour)
{
    ++rows_;
    uniform_.red += (colour >> 16) & 0xFF;
    uniform_.green += (colour >> 8) & 0xFF;
    uniform_.blue += colour & 0xFF;
}

// Writes the means and starts the next target row.
void RowAccumulator::writeRow(uint32_t* target)
{
    if (laneRows_ > 0)
        fold();
    const Sums* sums = sums_.data();
    for (const AverageSpan& column : columns_) {
        const uint64_t width = uint64_t(column.end - column.begin);
        const uint64_t count = std::max<uint64_t>(width * rows_, 1);
        *target++ = 0xFF000000u | roundedMean(sums->red + width * uniform_.red, count) << 16 |
            roundedMean(sums->green + width * uniform_.green, count) << 8 |
            roundedMean(sums->blue + width * uniform_.blue, count);
        ++sums;
    }
    std::fill(sums_.begin(), sums_.end(), Sums{});
    uniform_ = {};
    rows_ = 0;
}

// Stretches a whole decoded picture; an empty bitmap for an empty source or target.
Bitmap StretchAverage(const Bitmap& source, int targetWidth, int targetHeight)
{
    if (!isWellFormed(source) || !FitsBitmapLimit(targetWidth, targetHeight))
        return {};
    const std::vector<AverageSpan> rows = AverageSpans(source.height, targetHeight);
    Bitmap target;
    target.width = targetWidth;
    target.height = targetHeight;
    target.pixels.resize(size_t(targetWidth) * size_t(targetHeight));
    RowAccumulator accumulator(source.width, targetWidth, 4);
    for (int ty = 0; ty < targetHeight; ++ty) {
        const AverageSpan span = rows[size_t(ty)];
        for (int y = span.begin; y < span.end; ++y)
            accumulator.addPixelRow(&source.pixels[size_t(y) * size_t(source.width)]);
        accumulator.writeRow(&target.pixels[size_t(ty) * size_t(targetWidth)]);
    }
    return target;
}
