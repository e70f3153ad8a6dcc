// The byte lanes of the bitmap thumbnails: rows added a byte a lane, the lanes spread over the
// target columns once per target row or strip.

#include "platform/image/bmp_byte_lanes.h"

#include <algorithm>
#include <type_traits>

namespace {

// On x86-64 the loader picks the widest vector unit the processor has (AVX-512, AVX2, or the
// SSE2 every such processor has) for the one loop where that counts. Not under
// ThreadSanitizer, whose instrumented resolver would run before its runtime is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define WIDEST_VECTORS __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#else
#define WIDEST_VECTORS
#endif

// Adds a row of bytes into its lanes, one lane a byte.
WIDEST_VECTORS void addToLanes(uint16_t* __restrict lanes, const uint8_t* __restrict bytes,
                               size_t count)
{
    for (size_t i = 0; i < count; ++i)
        lanes[i] = uint16_t(lanes[i] + bytes[i]);
}

// Adds four rows, stride bytes apart, at once: each lane is loaded and stored once for four.
WIDEST_VECTORS void addFourToLanes(uint16_t* __restrict lanes, const uint8_t* __restrict first,
                                   size_t stride, size_t count)
{
    const uint8_t* __restrict second = first + stride;
    const uint8_t* __restrict third = second + stride;
    const uint8_t* __restrict fourth = third + stride;
    for (size_t i = 0; i < count; ++i)
        lanes[i] = uint16_t(lanes[i] + (first[i] + second[i]) + (third[i] + fourth[i]));
}

}  // namespace

ByteLanes::ByteLanes(int sourceWidth, ByteOrder order, const ColumnSums& sums)
    : order_(order), rowBytes_(size_t(sourceWidth) * size_t(order.bytesPerPixel)),
      wideSteps_(Avx2StepsUsable())
{
    if (sourceWidth <= 0)
        return;
    const std::vector<AverageSpan>& columns = sums.columns();
    size_t widest = 0;
    for (size_t first = 0; first < columns.size();) {
        const size_t begin = byteOf(columns[first].begin);
        size_t end = first + 1;
        while (end < columns.size() && byteOf(columns[end].end) - begin <= kStripBytes)
            ++end;
        strips_.push_back({first, end, begin, byteOf(columns[end - 1].end) - begin});
        widest = std::max(widest, strips_.back().bytes);
        first = end;
    }
    // Room past the widest strip for a last 16-lane step.
    stripLanes_.resize(widest + 16);
}

void ByteLanes::add(const uint8_t* bytes, ColumnSums& sums)
{
    sums.rowAdded();
    if (rowBytes_ > kMaxLanes) {
        addAcross(bytes, 0, sums.columns().size(), 0, sums);
        return;
    }
    // Room past the row for a last 16-lane step, as the strips have.
    if (lanes_.empty())
        lanes_.resize(rowBytes_ + 16);
    addToLanes(lanes_.data(), bytes, rowBytes_);
    if (++laneRows_ == kRowsPerLane)
        flush(sums);
}

void ByteLanes::addRows(const uint8_t* bytes, size_t stride, int count, ColumnSums& sums)
{
    sums.rowAdded(count);
    uint16_t* lanes = stripLanes_.data();
    for (const Strip& strip : strips_) {
        const uint8_t* row = bytes + strip.begin;
        uint32_t rows = 0;
        int left = count;
        for (; left >= 4; left -= 4, row += 4 * stride) {
            if (rows + 4 > kRowsPerLane) {
                spill(strip, sums);
                rows = 0;
            }
            addFourToLanes(lanes, row, stride, strip.bytes);
            rows += 4;
        }
        for (; left > 0; --left, row += stride) {
            if (rows == kRowsPerLane) {
                spill(strip, sums);
                rows = 0;
            }
            addToLanes(lanes, row, strip.bytes);
            ++rows;
        }
        spill(strip, sums);
    }
}

void ByteLanes::flush(ColumnSums& sums)
{
    if (laneRows_ == 0)
        return;
    addAcross(lanes_.data(), 0, sums.columns().size(), 0, sums);
    std::fill(lanes_.begin(), lanes_.end(), uint16_t(0));
    laneRows_ = 0;
}

inline size_t ByteLanes::byteOf(int pixel) const
{
    return size_t(pixel) * size_t(order_.bytesPerPixel);
}

// The strip's lanes into its columns' sums, and cleared.
inline void ByteLanes::spill(const Strip& strip, ColumnSums& sums)
{
    addAcross(stripLanes_.data(), strip.first, strip.end, strip.begin, sums);
    std::fill_n(stripLanes_.begin(), strip.bytes, uint16_t(0));
}

// Adds the span of each column from first to end of a row of bytes or of lanes into its
// sums, values holding the row from its byte at offset on. Within a span the sums are
// 32-bit, which costs less than 64, unless a span is too wide for them.
template <typename Value>
inline void ByteLanes::addAcross(const Value* values, size_t first, size_t end, size_t offset,
                                 ColumnSums& sums) const
{
    const bool narrow = sums.widestSpan() <= kWidestFor32BitSums;
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (std::is_same_v<Value, uint16_t>) {
        if (narrow && order_.bytesPerPixel == 3 && wideSteps_ &&
            sums.widestSpan() > kWidestSpanAddedByPixel) {
            const int slots[3] = {order_.blue, order_.green, order_.red};
            thumbnailColumnSteps += end - first;
            addAcrossBgrLanesWide(values, sums.columns().data() + first, end - first, offset, slots,
                                  &sums[first]);
            return;
        }
    }
#endif
    if (order_.bytesPerPixel == 3)
        narrow ? addAcrossPixels<3, uint32_t>(values, first, end, offset, sums)
               : addAcrossPixels<3, uint64_t>(values, first, end, offset, sums);
    else
        narrow ? addAcrossPixels<4, uint32_t>(values, first, end, offset, sums)
               : addAcrossPixels<4, uint64_t>(values, first, end, offset, sums);
}

// Every span begins with as many pixels as the shortest has, a count the processor then
// predicts; the pixel or two more of the others follow.
template <int kBytesPerPixel, typename Sum, typename Value>
inline void ByteLanes::addAcrossPixels(const Value* values, size_t first, size_t end, size_t offset,
                                       ColumnSums& sums) const
{
    const std::vector<AverageSpan>& columns = sums.columns();
    thumbnailColumnSteps += end - first;
    const int shortest = sums.shortestSpan();
    const int blue = order_.blue, green = order_.green, red = order_.red;
    for (size_t c = first; c < end; ++c) {
        const Value* p = values + (size_t(columns[c].begin) * kBytesPerPixel - offset);
        Sum r = 0, g = 0, b = 0;
        for (int i = 0; i < shortest; ++i, p += kBytesPerPixel) {
            b += p[blue];
            g += p[green];
            r += p[red];
        }
        for (int x = columns[c].begin + shortest; x < columns[c].end; ++x, p += kBytesPerPixel) {
            b += p[blue];
            g += p[green];
            r += p[red];
        }
        sums[c].red += r;
        sums[c].green += g;
        sums[c].blue += b;
    }
}
