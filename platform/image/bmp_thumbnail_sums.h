#pragma once
// What the files of the bitmap thumbnails share: the sums of a target row's columns, the count
// of their steps (a test seam), which wider vector instructions may run, and the steps written
// for them, each instruction set in a file of its own compiled for it. Private to the bitmap
// code of platform/.

#include "platform/image/bmp_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The sums of thumbnail columns added on this thread (ThumbnailColumnSteps).
inline thread_local uint64_t thumbnailColumnSteps = 0;

// Whether the steps written for AVX2 may run: the processor has it and the test seam allows it.
bool Avx2StepsUsable();
// Whether the steps written for AVX-512 may run, as for AVX2.
bool Avx512StepsUsable();

struct ChannelSums {
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
};

// The mean of sums over one count, halves rounded up: (sum + n/2) / n. Where the numbers fit
// 32 bits the division goes through the reciprocal of n, which costs a fraction of a division
// and is exact: the quotient is below 256, so the product errs by less than 2^-43, while a
// quotient that is not whole lies at least 1/n > 2^-32 from a whole number; a nudge of 2^-40
// lifts a whole quotient that came out a hair low, and lifts nothing across a whole number.
class MeanOf {
public:
    explicit MeanOf(uint64_t count) : count_(count), inverse_(1.0 / double(count)) {}

    uint32_t operator()(uint64_t sum) const
    {
        const uint64_t rounded = sum + count_ / 2;
        if ((rounded | count_) >> 32 == 0)
            return uint32_t(double(rounded) * inverse_ + kNudge);
        return uint32_t(rounded / count_);
    }

private:
    static constexpr double kNudge = 1.0 / double(uint64_t(1) << 40);

    uint64_t count_;
    double inverse_;
};

// The target row being summed: per column its span of source pixels and the sums of the
// source rows added since the last target row was written.
class ColumnSums {
public:
    ColumnSums(int sourceWidth, int targetWidth)
        : columns_(AverageSpans(sourceWidth, targetWidth)), sums_(columns_.size())
    {
        for (const AverageSpan& span : columns_) {
            shortest_ = std::min(shortest_, span.end - span.begin);
            widest_ = std::max(widest_, span.end - span.begin);
        }
    }

    const std::vector<AverageSpan>& columns() const { return columns_; }
    int shortestSpan() const { return shortest_; }
    int widestSpan() const { return widest_; }
    ChannelSums& operator[](size_t column) { return sums_[column]; }
    void rowAdded(int count = 1) { rows_ += uint64_t(count); }

    // The means per channel, as StretchAverage writes them; then the sums start again. Spans
    // that split a row evenly are of two widths at most, the shortest and the widest, so a
    // row takes two reciprocals, not one a column.
    void write(uint32_t* target)
    {
        thumbnailColumnSteps += columns_.size();
        const MeanOf shortest(std::max<uint64_t>(uint64_t(shortest_) * rows_, 1));
        const MeanOf widest(std::max<uint64_t>(uint64_t(widest_) * rows_, 1));
        for (size_t c = 0; c < columns_.size(); ++c) {
            const MeanOf& mean =
                columns_[c].end - columns_[c].begin == shortest_ ? shortest : widest;
            const ChannelSums& s = sums_[c];
            target[c] = 0xFF000000u | mean(s.red) << 16 | mean(s.green) << 8 | mean(s.blue);
        }
        std::fill(sums_.begin(), sums_.end(), ChannelSums{});
        rows_ = 0;
    }

private:
    std::vector<AverageSpan> columns_;
    std::vector<ChannelSums> sums_;
    int shortest_ = std::numeric_limits<int>::max();
    int widest_ = 0;
    uint64_t rows_ = 0;
};

// RLE4 rows drawn one index a byte (see PackedColumns). A command is drawn as one piece of
// kNibblePiecePixels, from the literal's bytes or from the pattern row of the run's code byte,
// whichever it is, so that no branch tells them apart; what lies past the command's end is
// drawn again by the next one.
constexpr uint32_t kNibblePiecePixels = 96;
constexpr size_t kNibblePatternStride = 64;
// Past the row's end: a piece, and a column's last steps.
constexpr size_t kNibbleSlack = 160;
// The packed colours' fields, as PackedColumns keeps them.
constexpr int kNibbleFieldBits = 21;
// Drawn rows summed together, sharing each column's masks and the packing of its sums.
constexpr int kNibbleRowsAtOnce = 4;

struct NibbleRow {
    uint8_t* row;
    const uint8_t* patterns;  // 48 bytes of each code byte, kNibblePatternStride apart
    uint32_t width;
};

// The tables a drawn RLE4 row is summed by.
struct NibbleTables {
    uint8_t channels[3][64];  // blue, green, red of the 16 colours, four times
    uint32_t widestSpan = 0;  // the most pixels a column's span holds
};

// How drawn RLE4 rows are drawn and summed.
struct NibbleRowWays {
    const uint8_t* (*draw)(const NibbleRow&, const uint8_t*, const uint8_t*, uint32_t&) = nullptr;
    void (*sum)(const uint8_t* const*, int, const AverageSpan*, size_t, const NibbleTables&,
                uint64_t*) = nullptr;
};

// The ways of drawing and summing RLE4 rows for this processor; none where they do not pay.
NibbleRowWays ChooseNibbleRowWays();

#if defined(__x86_64__) && defined(__GNUC__)
// AVX2 (bmp_thumbnail_avx2.cpp). Each column's span of a strip's lanes of 3-byte pixels into its
// sums, 16 lanes a step; the lanes are readable 15 past the last span's end.
void addAcrossBgrLanesWide(const uint16_t* lanes, const AverageSpan* columns, size_t count,
                           size_t offset, const int slots[3], ChannelSums* sums);
// The plain runs and literals from code on, while code <= end, that fit a piece; x is where
// the row stands. Gives where they stop.
const uint8_t* drawNibbleCommandsWide(const NibbleRow& row, const uint8_t* code, const uint8_t* end,
                                      uint32_t& xInOut);
// Adds each column's span of one to kNibbleRowsAtOnce drawn rows into its word.
void sumNibbleColumnsWide(const uint8_t* const* rows, int rowCount, const AverageSpan* columns,
                          size_t count, const NibbleTables& t, uint64_t* words);
// AVX-512 (bmp_thumbnail_avx512.cpp): as sumNibbleColumnsWide, a span one step where it can be.
void sumNibbleColumnsWidest(const uint8_t* const* rows, int rowCount, const AverageSpan* columns,
                            size_t count, const NibbleTables& t, uint64_t* words);
#endif
