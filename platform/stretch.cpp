// Stretching by averaging: every target pixel is the mean of the source pixels it covers,
// or the nearest single pixel when it covers none (a picture smaller than its target).
// Sums are 64-bit: a 256 MiB picture averaged into one pixel adds 2^26 values per channel.

#include "platform/bitmap.h"
#include "platform/bmp_format.h"

#include <algorithm>

namespace {

uint32_t red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
uint32_t green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
uint32_t blue(uint32_t pixel) { return pixel & 0xFF; }

uint32_t roundedMean(uint64_t sum, uint64_t count) { return uint32_t((sum + count / 2) / count); }

bool isWellFormed(const Bitmap& bitmap)
{
    return bitmap.width > 0 && bitmap.height > 0 &&
           bitmap.pixels.size() == size_t(bitmap.width) * size_t(bitmap.height);
}

} // namespace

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

// Adds one source row into the column sums.
void AddPixelRow(const uint32_t* pixels, std::span<const AverageSpan> columns, ChannelSums* sums)
{
    for (const AverageSpan& column : columns) {
        uint64_t r = 0, g = 0, b = 0;
        for (int x = column.begin; x < column.end; ++x) {
            const uint32_t pixel = pixels[x];
            r += red(pixel);
            g += green(pixel);
            b += blue(pixel);
        }
        sums->red += r;
        sums->green += g;
        sums->blue += b;
        ++sums;
    }
}

// Turns the sums of one target row into its pixels.
void WriteMeans(const ChannelSums* sums, std::span<const AverageSpan> columns, int rowCount,
                uint32_t* target)
{
    for (const AverageSpan& column : columns) {
        const uint64_t count = uint64_t(column.end - column.begin) * uint64_t(rowCount);
        *target++ = 0xFF000000u | roundedMean(sums->red, count) << 16 |
                    roundedMean(sums->green, count) << 8 | roundedMean(sums->blue, count);
        ++sums;
    }
}

// Stretches a whole decoded picture; an empty bitmap for an empty source or target.
Bitmap StretchAverage(const Bitmap& source, int targetWidth, int targetHeight)
{
    if (!isWellFormed(source) || !FitsBitmapLimit(targetWidth, targetHeight))
        return {};
    const std::vector<AverageSpan> columns = AverageSpans(source.width, targetWidth);
    const std::vector<AverageSpan> rows = AverageSpans(source.height, targetHeight);
    Bitmap target;
    target.width = targetWidth;
    target.height = targetHeight;
    target.pixels.resize(size_t(targetWidth) * size_t(targetHeight));
    std::vector<ChannelSums> sums(static_cast<size_t>(targetWidth));
    for (int ty = 0; ty < targetHeight; ++ty) {
        std::fill(sums.begin(), sums.end(), ChannelSums{});
        const AverageSpan span = rows[size_t(ty)];
        for (int y = span.begin; y < span.end; ++y)
            AddPixelRow(&source.pixels[size_t(y) * size_t(source.width)], columns, sums.data());
        WriteMeans(sums.data(), columns, span.end - span.begin,
                   &target.pixels[size_t(ty) * size_t(targetWidth)]);
    }
    return target;
}
