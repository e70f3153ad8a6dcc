// Thumbnails decoded straight into the averaging: each row of the file is added into the
// sums of the target row it belongs to as soon as it is read, so neither the file nor the
// decoded picture is ever held whole. The sums are exact, only added in another order than
// StretchAverage adds them, so the result is the same to the bit.
//
// A page of thumbnails reads each file once; adding up its rows must cost less than reading
// them. Two ways of adding, by what a row holds:
// - Blue, green, red bytes (24- and 32-bit files, and the pixels 16-bit and masked files
//   convert to) go byte by byte into 16-bit lanes, one per byte of a row, four rows a pass
//   where the file's rows lie together: a loop the compiler vectorises, compiled for each
//   width of vector unit the processor may have. The lanes are spread over the target
//   columns once per target row.
// - Palette indexes (1-, 4- and 8-bit files) go along each target column's span through a
//   palette of packed channels, one 64-bit addition a pixel and no lanes at all.
// - Run-length rows are not drawn: a run goes into the columns it covers as one multiple
//   of its packed colour each, a literal's pixels into theirs, read straight from the file.
//   Where the processor has AVX2, RLE4 rows are drawn instead, an index a byte and a
//   command a fixed piece, and each column's span summed 32 pixels a step, four rows at once.

#include "platform/image/bitmap.h"
#include "platform/image/bmp_format.h"
#include "platform/image/bmp_run_length.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define AVX2_STEPS __attribute__((target("avx2")))
#define AVX512_STEPS __attribute__((target("avx2,avx512f,avx512bw")))
#endif

namespace {

thread_local uint64_t columnSteps = 0;
thread_local bool wideVectorsAllowed = true;
thread_local bool avx512Allowed = true;

// Whether the steps written for AVX2 may run: the processor has it and the test seam allows it.
bool avx2StepsUsable()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return wideVectorsAllowed && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Whether the steps written for AVX-512 may run, as for AVX2.
bool avx512StepsUsable()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return avx2StepsUsable() && avx512Allowed && __builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

// On x86-64 the loader picks the widest vector unit the processor has (AVX-512, AVX2, or the
// SSE2 every such processor has) for the one loop where that counts. Not under
// ThreadSanitizer, whose instrumented resolver would run before its runtime is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define WIDEST_VECTORS __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#else
#define WIDEST_VECTORS
#endif

// GCC would spread some sums over vector registers where they take longer than in plain ones.
#if defined(__GNUC__) && !defined(__clang__)
#define PLAIN_REGISTERS __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define PLAIN_REGISTERS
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
        columnSteps += columns_.size();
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

// Where blue, green and red lie among the bytes of one pixel.
struct ByteOrder {
    int bytesPerPixel;
    int blue;
    int green;
    int red;
};

constexpr ByteOrder kBgr24{3, 0, 1, 2};
constexpr ByteOrder kBgrx32{4, 0, 1, 2};
// A pixel word 0xFFRRGGBB as memory holds it.
constexpr ByteOrder kPixelWord =
    std::endian::native == std::endian::little ? ByteOrder{4, 0, 1, 2} : ByteOrder{4, 3, 2, 1};

#if defined(__x86_64__) && defined(__GNUC__)
AVX2_STEPS __m256i weights256(const std::array<uint16_t, 16>& w)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(w.data()));
}

// Each column's span of a strip's lanes of 3-byte pixels into its sums, 16 lanes a step: a
// channel's lanes picked by weights of 1 and added in pairs by vpmaddwd. That multiplies signed
// words, so each lane goes in less 32768 and the span's pixels times 32768 are added back: the
// sums wrap as 32-bit words do and come out exact, since a narrow span's sums fit 32 bits. The
// lanes are readable 15 past the last span's end.
AVX2_STEPS void addAcrossBgrLanesWide(const uint16_t* lanes, const AverageSpan* columns,
                                      size_t count, size_t offset, const int slots[3],
                                      ChannelSums* sums)
{
    // weights[phase][slot]: lane i of a step whose first lane is phase lanes into its pixel
    // belongs to slot (i + phase) % 3. kFirst: 16 ones and 16 zeros, a window of which masks a
    // span's last step.
    alignas(32) static const auto weights = [] {
        std::array<std::array<std::array<uint16_t, 16>, 3>, 3> w{};
        for (int phase = 0; phase < 3; ++phase)
            for (int slot = 0; slot < 3; ++slot)
                for (int i = 0; i < 16; ++i)
                    w[size_t(phase)][size_t(slot)][size_t(i)] = uint16_t((i + phase) % 3 == slot);
        return w;
    }();
    alignas(32) static const std::array<uint16_t, 32> kFirst = [] {
        std::array<uint16_t, 32> m{};
        for (size_t i = 0; i < 16; ++i)
            m[i] = 0xFFFF;
        return m;
    }();
    const __m256i flip = _mm256_set1_epi16(int16_t(0x8000));
    for (size_t c = 0; c < count; ++c) {
        const size_t begin = size_t(columns[c].begin) * 3 - offset;
        const int lanesOfSpan = (columns[c].end - columns[c].begin) * 3;
        __m256i sum0 = _mm256_setzero_si256(), sum1 = sum0, sum2 = sum0;
        for (int at = 0, phase = 0; at < lanesOfSpan;
             at += 16, phase = phase == 2 ? 0 : phase + 1) {
            const __m256i v = _mm256_xor_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + begin + size_t(at))),
                flip);
            const int inside = std::min(lanesOfSpan - at, 16);
            const __m256i mask =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kFirst.data() + 16 - inside));
            sum0 = _mm256_add_epi32(
                sum0,
                _mm256_madd_epi16(v,
                                  _mm256_and_si256(mask, weights256(weights[size_t(phase)][0]))));
            sum1 = _mm256_add_epi32(
                sum1,
                _mm256_madd_epi16(v,
                                  _mm256_and_si256(mask, weights256(weights[size_t(phase)][1]))));
            sum2 = _mm256_add_epi32(
                sum2,
                _mm256_madd_epi16(v,
                                  _mm256_and_si256(mask, weights256(weights[size_t(phase)][2]))));
        }
        const uint32_t back = uint32_t(columns[c].end - columns[c].begin) * 32768u;
        // The three sums' words added pairwise together, then the two halves: one reduction
        // for the three, which cost more than the span's steps where spans are narrow.
        const __m256i pairs =
            _mm256_hadd_epi32(_mm256_hadd_epi32(sum0, sum1), _mm256_hadd_epi32(sum2, sum2));
        const __m128i totals =
            _mm_add_epi32(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
        const uint32_t bySlot[3] = {uint32_t(_mm_cvtsi128_si32(totals)) + back,
                                    uint32_t(_mm_extract_epi32(totals, 1)) + back,
                                    uint32_t(_mm_extract_epi32(totals, 2)) + back};
        sums[c].blue += bySlot[slots[0]];
        sums[c].green += bySlot[slots[1]];
        sums[c].red += bySlot[slots[2]];
    }
}
#endif

// Rows of pixel bytes added up down the columns. A 16-bit lane holds 257 rows of 255 before
// it could wrap, so the lanes go into the column sums at that count at the latest.
//
// Rows that come several at a time (blue, green, red files) are added a strip of columns at a
// time: every row of the strip into lanes of some 12 KiB at most (more only for one column
// wider than a strip), which then go into the strip's column sums. So the lanes stay small
// whatever the picture's width, and each page worker holds a strip's lanes, not a whole row's. Rows that come one at a time (the formats converted
// first) keep lanes as long as a row, which go into the sums once per target row; rows too
// long for a bounded set of them are added straight into the column sums instead.
class ByteLanes {
public:
    ByteLanes(int sourceWidth, ByteOrder order, const ColumnSums& sums)
        : order_(order), rowBytes_(size_t(sourceWidth) * size_t(order.bytesPerPixel)),
          wideSteps_(avx2StepsUsable())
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

    // One row, into lanes as long as the row (made at the first such row).
    void add(const uint8_t* bytes, ColumnSums& sums)
    {
        sums.rowAdded();
        if (rowBytes_ > kMaxLanes) {
            addAcross(bytes, 0, sums.columns().size(), 0, sums);
            return;
        }
        if (lanes_.empty())
            lanes_.resize(rowBytes_);
        addToLanes(lanes_.data(), bytes, rowBytes_);
        if (++laneRows_ == kRowsPerLane)
            flush(sums);
    }

    // Adds count rows that lie stride bytes apart, strip by strip, four rows at a time where
    // they can, each strip's lanes into its column sums at the end.
    void addRows(const uint8_t* bytes, size_t stride, int count, ColumnSums& sums)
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

    // Spreads the row-long lanes over the columns. Columns may share source pixels (a
    // picture narrower than its target), so the lanes are cleared only after all are read.
    void flush(ColumnSums& sums)
    {
        if (laneRows_ == 0)
            return;
        addAcross(lanes_.data(), 0, sums.columns().size(), 0, sums);
        std::fill(lanes_.begin(), lanes_.end(), uint16_t(0));
        laneRows_ = 0;
    }

private:
    static constexpr uint32_t kRowsPerLane = 65535 / 255;
    static constexpr size_t kMaxLanes = size_t(1) << 20;
    // A strip's bytes of one row: its lanes (twice as many bytes) and four rows of it stay in
    // the core's first cache, and a row of 1920 pixels of 24 bits is one strip, summed in as
    // few passes as a row-long set of lanes takes. A strip holds one column at least, however
    // wide.
    static constexpr size_t kStripBytes = 6144;

    // The columns [first, end), whose source pixels lie in the bytes [begin, begin + bytes)
    // of a row.
    struct Strip {
        size_t first;
        size_t end;
        size_t begin;
        size_t bytes;
    };

    size_t byteOf(int pixel) const { return size_t(pixel) * size_t(order_.bytesPerPixel); }

    // The strip's lanes into its columns' sums, and cleared.
    void spill(const Strip& strip, ColumnSums& sums)
    {
        addAcross(stripLanes_.data(), strip.first, strip.end, strip.begin, sums);
        std::fill_n(stripLanes_.begin(), strip.bytes, uint16_t(0));
    }

    // Adds the span of each column from first to end of a row of bytes or of lanes into its
    // sums, values holding the row from its byte at offset on. Within a span the sums are
    // 32-bit, which costs less than 64, unless a span is too wide for them.
    template <typename Value>
    void addAcross(const Value* values, size_t first, size_t end, size_t offset,
                   ColumnSums& sums) const
    {
        const bool narrow = sums.widestSpan() <= kWidestFor32BitSums;
#if defined(__x86_64__) && defined(__GNUC__)
        if constexpr (std::is_same_v<Value, uint16_t>) {
            if (narrow && order_.bytesPerPixel == 3 && wideSteps_ &&
                sums.widestSpan() > kWidestSpanAddedByPixel) {
                const int slots[3] = {order_.blue, order_.green, order_.red};
                columnSteps += end - first;
                addAcrossBgrLanesWide(values, sums.columns().data() + first, end - first, offset,
                                      slots, &sums[first]);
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
    void addAcrossPixels(const Value* values, size_t first, size_t end, size_t offset,
                         ColumnSums& sums) const
    {
        const std::vector<AverageSpan>& columns = sums.columns();
        columnSteps += end - first;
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
            for (int x = columns[c].begin + shortest; x < columns[c].end;
                 ++x, p += kBytesPerPixel) {
                b += p[blue];
                g += p[green];
                r += p[red];
            }
            sums[c].red += r;
            sums[c].green += g;
            sums[c].blue += b;
        }
    }

    // 65537 lanes of 65535 still fit 32 bits.
    static constexpr int kWidestFor32BitSums = 65537;
    // Spans of up to 8 pixels are added a pixel at a time: a step of 16 lanes then costs
    // more in its masks and sums than the pixels' own additions (a page of 120 x 90 pictures
    // took a fifth less time so, of 808 x 520 a twentieth; of 1212 x 780, 12-pixel spans, a
    // twentieth more).
    static constexpr int kWidestSpanAddedByPixel = 8;

    ByteOrder order_;
    size_t rowBytes_;
    bool wideSteps_;  // the lanes of 3-byte pixels spread 16 a step
    std::vector<Strip> strips_;
    std::vector<uint16_t> stripLanes_;  // as many as the widest strip has bytes
    std::vector<uint16_t> lanes_;       // a row's, for rows that come one at a time
    uint32_t laneRows_ = 0;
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

// Where the command's pixels come from: the literal's bytes after its code, or the pattern
// row of a run's code byte, chosen without a branch.
const uint8_t* nibbleSource(const NibbleRow& r, const uint8_t* code, uint32_t literalMask)
{
    const uintptr_t run = uintptr_t(r.patterns + code[1] * kNibblePatternStride);
    const uintptr_t literal = uintptr_t(code + 2);
    return reinterpret_cast<const uint8_t*>(
        run ^ ((run ^ literal) & uintptr_t(int64_t(int32_t(literalMask)))));
}

#if defined(__x86_64__) && defined(__GNUC__)

// The plain runs and literals from code on, while code <= end, that fit a piece; x is where
// the row stands. Gives where they stop. A piece is three steps of 16 bytes, each widened to
// 32 pixels: the high nibble first, then the low.
AVX2_STEPS const uint8_t* drawNibbleCommandsWide(const NibbleRow& row, const uint8_t* code,
                                                 const uint8_t* end, uint32_t& xInOut)
{
    const NibbleRow r = row;
    static_assert(kNibblePiecePixels == 3 * 32 && kNibblePatternStride >= 48);
    const __m256i second = _mm256_set1_epi16(0x0F00);
    uint32_t x = xInOut;
    while (code <= end) {
        const uint32_t count = code[0], value = code[1];
        if ((count << 8 | value) < 3)
            break;
        const uint32_t literalMask = 0u - uint32_t(count == 0);
        const uint32_t n = count | (value & literalMask);
        if (n > kNibblePiecePixels) [[unlikely]]
            break;
        const uint8_t* src = nibbleSource(r, code, literalMask);
        uint8_t* dst = r.row + x;
        for (int k = 0; k < 3; ++k) {
            const __m256i bytes =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
            const __m256i pixels = _mm256_or_si256(
                _mm256_srli_epi16(bytes, 4), _mm256_and_si256(_mm256_slli_epi16(bytes, 8), second));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), pixels);
            src += 16;
            dst += 32;
        }
        // A command past the row's end draws into the room after it; the row ends there.
        x = std::min(x + n, r.width);
        code += 2 + (((value + 3) >> 2 << 1) & literalMask);
    }
    xInOut = x;
    return code;
}

AVX2_STEPS __m256i load(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// sum plus one channel of the colours of 32 indexes, each lane adding 8 of them.
AVX2_STEPS __m256i addLookedUp(__m256i sum, __m256i table, __m256i indexes)
{
    return _mm256_add_epi64(
        sum, _mm256_sad_epu8(_mm256_shuffle_epi8(table, indexes), _mm256_setzero_si256()));
}

// The lanes' sums of blue, green and red as one packed word.
AVX2_STEPS uint64_t packedTotal(__m256i blue, __m256i green, __m256i red)
{
    const __m256i packed =
        _mm256_add_epi64(blue,
                         _mm256_add_epi64(_mm256_slli_epi64(green, kNibbleFieldBits),
                                          _mm256_slli_epi64(red, 2 * kNibbleFieldBits)));
    const __m128i halves =
        _mm_add_epi64(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
    return uint64_t(_mm_cvtsi128_si64(halves)) +
        uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
}

// Indexes from 0x80 on look up nothing; a window of this gives such a mask.
alignas(32) constexpr uint8_t kOutsideSpan[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// What of 32 indexes from begin on lies in a span of pixels: the mask for them.
AVX2_STEPS __m256i outsideOf(int pixels, int begin)
{
    return load(kOutsideSpan + 32 - std::clamp(pixels - begin, 0, 32));
}

// Spans of kSteps * 32 pixels at most (about 40 on the page): kRows drawn rows summed at
// once, each column's masks made and its sums packed once for all of them.
template <int kSteps, int kRows>
AVX2_STEPS void sumNarrowNibbleColumns(const uint8_t* const* rows, const AverageSpan* columns,
                                       size_t count, const NibbleTables& t, uint64_t* words)
{
    const __m256i blue = load(t.channels[0]), green = load(t.channels[1]),
                  red = load(t.channels[2]);
    const __m256i zero = _mm256_setzero_si256();
    for (size_t c = 0; c < count; ++c) {
        const int b = columns[c].begin, pixels = columns[c].end - b;
        __m256i outside[kSteps];
        for (int s = 0; s < kSteps; ++s)
            outside[s] = outsideOf(pixels, 32 * s);
        __m256i sumBlue = zero, sumGreen = zero, sumRed = zero;
        for (int r = 0; r < kRows; ++r) {
            for (int s = 0; s < kSteps; ++s) {
                const __m256i v = _mm256_or_si256(load(rows[r] + b + 32 * s), outside[s]);
                sumBlue = addLookedUp(sumBlue, blue, v);
                sumGreen = addLookedUp(sumGreen, green, v);
                sumRed = addLookedUp(sumRed, red, v);
            }
        }
        words[c] += packedTotal(sumBlue, sumGreen, sumRed);
    }
}

// Wider spans, a drawn row at a time, 32 pixels a step.
AVX2_STEPS void sumWideNibbleColumns(const uint8_t* row, const AverageSpan* columns, size_t count,
                                     const NibbleTables& t, uint64_t* words)
{
    const __m256i blue = load(t.channels[0]), green = load(t.channels[1]),
                  red = load(t.channels[2]);
    const __m256i zero = _mm256_setzero_si256();
    for (size_t c = 0; c < count; ++c) {
        const int b = columns[c].begin, pixels = columns[c].end - b;
        __m256i sumBlue = zero, sumGreen = zero, sumRed = zero;
        for (int k = 0; k < pixels; k += 32) {
            const __m256i v = _mm256_or_si256(load(row + b + k), outsideOf(pixels, k));
            sumBlue = addLookedUp(sumBlue, blue, v);
            sumGreen = addLookedUp(sumGreen, green, v);
            sumRed = addLookedUp(sumRed, red, v);
        }
        words[c] += packedTotal(sumBlue, sumGreen, sumRed);
    }
}

// Calls sum with the count of rows, one to kNibbleRowsAtOnce, as a constant.
template <typename Sum>
void withRowCount(int rowCount, const Sum& sum)
{
    static_assert(kNibbleRowsAtOnce == 4);
    switch (rowCount) {
    case 1:
        return sum(std::integral_constant<int, 1>());
    case 2:
        return sum(std::integral_constant<int, 2>());
    case 3:
        return sum(std::integral_constant<int, 3>());
    default:
        return sum(std::integral_constant<int, 4>());
    }
}

// Adds each column's span of one to kNibbleRowsAtOnce drawn rows into its word, the pixels
// outside it masked, each channel looked up 32 indexes a step and added up 8 a lane.
AVX2_STEPS void sumNibbleColumnsWide(const uint8_t* const* rows, int rowCount,
                                     const AverageSpan* columns, size_t count,
                                     const NibbleTables& t, uint64_t* words)
{
    if (t.widestSpan <= 32)
        return withRowCount(rowCount, [&](auto kRows) {
            sumNarrowNibbleColumns<1, kRows>(rows, columns, count, t, words);
        });
    if (t.widestSpan <= 64)
        return withRowCount(rowCount, [&](auto kRows) {
            sumNarrowNibbleColumns<2, kRows>(rows, columns, count, t, words);
        });
    for (int r = 0; r < rowCount; ++r)
        sumWideNibbleColumns(rows[r], columns, count, t, words);
}

// A channel's table in each of the four 16-byte lanes.
AVX512_STEPS __m512i table512(const uint8_t* channel)
{
    return _mm512_loadu_si512(channel);
}

// The four 64-bit lanes of each half added.
AVX512_STEPS __m256i halvesAdded(__m512i v)
{
    // The zero-masked forms: GCC 12 warns of the plain ones' undefined source.
    return _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xF, v, 0),
                            _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
}

// sum plus one channel of the colours of 64 indexes, each lane adding 8 of them.
AVX512_STEPS __m512i addLookedUp512(__m512i sum, __m512i table, __m512i indexes)
{
    return _mm512_add_epi64(
        sum, _mm512_sad_epu8(_mm512_shuffle_epi8(table, indexes), _mm512_setzero_si512()));
}

// With AVX-512, a span of 64 pixels at most (about 40 on the page) is one step: the pixels
// outside it are not loaded but taken as 0x80, which looks up nothing.
template <int kRows>
AVX512_STEPS void sumNibbleColumns512(const uint8_t* const* rows, const AverageSpan* columns,
                                      size_t count, const NibbleTables& t, uint64_t* words)
{
    const __m512i blue = table512(t.channels[0]), green = table512(t.channels[1]),
                  red = table512(t.channels[2]);
    const __m512i outside = _mm512_set1_epi8(char(0x80)), zero = _mm512_setzero_si512();
    for (size_t c = 0; c < count; ++c) {
        const int b = columns[c].begin, pixels = columns[c].end - b;
        const __mmask64 inside = pixels >= 64 ? ~__mmask64(0) : (__mmask64(1) << pixels) - 1;
        __m512i sumBlue = zero, sumGreen = zero, sumRed = zero;
        for (int r = 0; r < kRows; ++r) {
            const __m512i v = _mm512_mask_loadu_epi8(outside, inside, rows[r] + b);
            sumBlue = addLookedUp512(sumBlue, blue, v);
            sumGreen = addLookedUp512(sumGreen, green, v);
            sumRed = addLookedUp512(sumRed, red, v);
        }
        words[c] += packedTotal(halvesAdded(sumBlue), halvesAdded(sumGreen), halvesAdded(sumRed));
    }
}

// As sumNibbleColumnsWide, a span one step where it can be.
AVX512_STEPS void sumNibbleColumnsWidest(const uint8_t* const* rows, int rowCount,
                                         const AverageSpan* columns, size_t count,
                                         const NibbleTables& t, uint64_t* words)
{
    if (t.widestSpan > 64)
        return sumNibbleColumnsWide(rows, rowCount, columns, count, t, words);
    withRowCount(rowCount,
                 [&](auto kRows) { sumNibbleColumns512<kRows>(rows, columns, count, t, words); });
}

#endif

// How drawn RLE4 rows are drawn and summed.
struct NibbleRowWays {
    const uint8_t* (*draw)(const NibbleRow&, const uint8_t*, const uint8_t*, uint32_t&) = nullptr;
    void (*sum)(const uint8_t* const*, int, const AverageSpan*, size_t, const NibbleTables&,
                uint64_t*) = nullptr;
};

// Drawing and summing RLE4 rows pays only with AVX2's 32-byte steps; without it, RLE4 rows
// are summed by their edges as RLE8 rows are, which is then the faster.
NibbleRowWays nibbleRowWays()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (avx512StepsUsable())
        return {drawNibbleCommandsWide, sumNibbleColumnsWidest};
    if (avx2StepsUsable())
        return {drawNibbleCommandsWide, sumNibbleColumnsWide};
#endif
    return {};
}

// Rows of palette indexes added along the columns' spans. Each palette entry holds its blue,
// green and red in 21-bit fields of one word, so that a word adds up 8224 pixels before a
// field could run into the next; the words go into the column sums before that.
class PackedColumns {
public:
    PackedColumns(const std::array<uint32_t, 256>& palette, const ColumnSums& sums)
        : words_(sums.columns().size())
    {
        for (size_t i = 0; i < palette.size(); ++i)
            palette_[i] = pack(palette[i]);
        const int widest = std::max(sums.widestSpan(), 1);
        rowsPerWord_ = std::max<uint32_t>(kPixelsPerWord / uint32_t(widest), 1);
        wide_ = uint32_t(widest) > kPixelsPerWord;
    }

    void addIndexes(const uint8_t* indexes, ColumnSums& sums)
    {
        sums.rowAdded();
        const std::vector<AverageSpan>& columns = sums.columns();
        columnSteps += columns.size();
        if (wide_) {
            addWide(indexes, sums);
            return;
        }
        for (size_t c = 0; c < columns.size(); ++c)
            words_[c] += spanWord(indexes, columns[c].begin, columns[c].end);
        rowDone(sums);
    }

    // rows rows whose every pixel has the palette's first colour, in one step.
    void addFirstColour(ColumnSums& sums, int rows)
    {
        sums.rowAdded(rows);
        const std::vector<AverageSpan>& columns = sums.columns();
        columnSteps += columns.size();
        for (size_t c = 0; c < columns.size(); ++c)
            addUnpacked(palette_[0], uint64_t(columns[c].end - columns[c].begin) * uint64_t(rows),
                        sums[c]);
    }

    // Run-length rows summed run by run need each source pixel's column; that holds where
    // every pixel belongs to one column, i.e. the picture is at least as wide as its target.
    bool takesRuns(const ColumnSums& sums, int sourceWidth) const
    {
        return !wide_ && sourceWidth >= int(sums.columns().size());
    }

    // A run-length row is summed without drawing it. What the walk knows of a row is its
    // sum from the left edge up to where the commands stand, and a column's sum is the
    // difference of that sum at the column's two edges. So a command only sets the sum at
    // the edges it reaches, as far as it goes: an edge it stops short of is set again by
    // whatever comes later, and the pixels nothing draws add nothing. No sum is read back
    // from memory command by command, so one command never waits on the last one's store.
    // Literal pixels go into one stream a row, summed once at its end; an edge holds the
    // runs' sum and its place in that stream. The palette is taken less its first colour, so
    // that the pixels no command draws (index 0) add nothing, and the first colour goes into
    // every pixel of the row once, at its end. The differences wrap where the first colour
    // is the brighter; the sum of a row comes out exact all the same.
    //
    // Where the processor has AVX2, an RLE4 row is drawn instead, an index a byte, and
    // summed when it ends (prepareNibbleRows).
    void prepareRuns(const ColumnSums& sums, int sourceWidth, bool nibbles)
    {
        const std::vector<AverageSpan>& columns = sums.columns();
        const size_t count = columns.size();
        nibbles_ = nibbles;
        width_ = sourceWidth;
        nibbleWays_ = nibbles ? nibbleRowWays() : NibbleRowWays{};
        drawn_ = nibbleWays_.draw != nullptr;
        if (drawn_) {
            prepareNibbleRows(sums);
            return;
        }
        lessFirst_.resize(palette_.size());
        for (size_t i = 0; i < palette_.size(); ++i)
            lessFirst_[i] = palette_[i] - palette_[0];
        if (nibbles) {
            highs_.resize(256);
            pairs_.resize(256);
        }
        // Past the last column, edges that nothing reaches.
        slots_.assign(kEdgeSlots + count + kEdgesPast, Slot{});
        for (size_t i = 0; i < 256; ++i) {
            if (nibbles) {
                highs_[i] = lessFirst_[i >> 4];
                pairs_[i] = lessFirst_[i >> 4] + lessFirst_[i & 15];
            }
            slots_[i] = nibbles ? Slot{lessFirst_[i >> 4], lessFirst_[i & 15] - lessFirst_[i >> 4]}
                                : Slot{lessFirst_[i], 0};
        }
        edges_.assign(count + kEdgesPast, std::numeric_limits<int>::max());
        firstColourRow_.resize(count);
        for (size_t c = 0; c < count; ++c) {
            edges_[c] = columns[c].end;
            firstColourRow_[c] = palette_[0] * uint64_t(columns[c].end - columns[c].begin);
        }
        // A command covers at most 255 pixels, so any distance from 255 on is as far.
        const auto upTo255 = [](int64_t distance) {
            return uint8_t(std::min<int64_t>(distance, kLongestCommand));
        };
        edgesAfter_.resize(size_t(sourceWidth) + 1);
        for (size_t c = 0, x = 0; x <= size_t(sourceWidth); ++x) {
            while (c < count && edges_[c] <= int(x))
                ++c;
            const int64_t at = int64_t(x);
            // A command from x shorter than limit reaches two edges at most and stays in the row.
            const int64_t limit = std::min<int64_t>(edges_[c + 2] - at, sourceWidth - at + 1);
            edgesAfter_[x] =
                EdgesAfter{uint32_t((kEdgeSlots + c) * sizeof(Slot)), upTo255(edges_[c] - at),
                           upTo255(edges_[c + 1] - at), upTo255(limit)};
        }
        stream_.assign(size_t(sourceWidth) + kLiteralReadable, 0);
        prefix_.assign(size_t(sourceWidth) / kPrefixStep + 3, 0);
    }

    // count pixels of one index from x, or in RLE4 alternating between the high and the low
    // nibble of value, high first.
    void addRun(int x, int count, uint8_t value)
    {
        if (drawn_) {
            drawRun(x, count, value);
            return;
        }
        reach(x);
        const Slot colours = slots_[value];
        setEdges(edgeAt(x), x, count, colours, runSum_, streamPlace(), 0);
        runSum_ += upTo(colours, uint32_t(count));
        reached_ = x + count;
    }

    // count literal pixels from x. bytes holds kLiteralReadable bytes, so that the pixels
    // are copied in pieces of one size.
    void addLiteral(int x, const uint8_t* bytes, int count)
    {
        if (drawn_) {
            drawLiteral(x, bytes, count);
            return;
        }
        reach(x);
        uint8_t* out = stream_.data() + streamBytes_;
        if (nibbles_) {
            copyLiteral<true>(bytes, out, count);
            out[count >> 1] = uint8_t(bytes[count >> 1] & 0xF0);
        } else {
            copyLiteral<false>(bytes, out, count);
        }
        setEdges(edgeAt(x), x, count, Slot{}, runSum_, streamPlace(), ~0);
        streamBytes_ += nibbles_ ? (count + 1) / 2 : count;
        reached_ = x + count;
    }

    // The plain runs and literals of a row from bytes + at on, while at <= last, up to any
    // other command; gives where they end. x is where the row stands, and the row must
    // have a pixel drawn already. bytes must hold a code and kLiteralReadable bytes from
    // every such at. Each command is taken as a run and as a literal, the one it is not
    // left empty, so that no branch tells them apart: which they are follows no pattern
    // a processor could predict.
    uint64_t plainCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& x)
    {
        if (drawn_)
            return plainCommandsOf<Walk::kDrawnNibbles>(bytes, at, last, x);
        return nibbles_ ? plainCommandsOf<Walk::kNibbles>(bytes, at, last, x)
                        : plainCommandsOf<Walk::kBytes>(bytes, at, last, x);
    }

    // Each column gets the difference of the sums at its edges, and every pixel of the row
    // the first colour (when the words are flushed).
    void finishRunRow(ColumnSums& sums)
    {
        if (drawn_) {
            finishNibbleRow(sums);
            return;
        }
        reach(width_);
        if (nibbles_)
            finishColumns<true>(sums.columns().size());
        else
            finishColumns<false>(sums.columns().size());
        runSum_ = 0;
        streamBytes_ = 0;
        reached_ = 0;
        ++runRows_;
        sums.rowAdded();
        rowDone(sums);
    }

    // The run-length rows' first colour goes in here, once for all the rows since the last.
    void flush(ColumnSums& sums)
    {
        if (rowsPending_ > 0) {
            sumNibbleRows(rowsPending_, sums);
            rowsPending_ = 0;
        }
        for (size_t c = 0; c < sums.columns().size(); ++c) {
            const uint64_t firstColour = runRows_ ? firstColourRow_[c] * runRows_ : 0;
            addUnpacked(words_[c] + firstColour, 1, sums[c]);
        }
        std::fill(words_.begin(), words_.end(), uint64_t(0));
        wordRows_ = 0;
        runRows_ = 0;
    }

private:
    static constexpr int kFieldBits = kNibbleFieldBits;
    static constexpr uint64_t kFieldMask = (uint64_t(1) << kFieldBits) - 1;
    static constexpr uint32_t kPixelsPerWord = uint32_t(kFieldMask / 255);

    static uint64_t pack(uint32_t colour)
    {
        return uint64_t(colour & 0xFF) | uint64_t((colour >> 8) & 0xFF) << kFieldBits |
            uint64_t((colour >> 16) & 0xFF) << (2 * kFieldBits);
    }

    static void addUnpacked(uint64_t word, uint64_t times, ChannelSums& sums)
    {
        sums.blue += (word & kFieldMask) * times;
        sums.green += ((word >> kFieldBits) & kFieldMask) * times;
        sums.red += ((word >> (2 * kFieldBits)) & kFieldMask) * times;
    }

    // The packed sum of the pixels from begin to end, in four independent additions so that
    // they overlap in the processor.
    uint64_t spanWord(const uint8_t* indexes, int begin, int end) const
    {
        uint64_t words[4] = {0, 0, 0, 0};
        int x = begin;
        for (; x + 4 <= end; x += 4) {
            words[0] += palette_[indexes[x]];
            words[1] += palette_[indexes[x + 1]];
            words[2] += palette_[indexes[x + 2]];
            words[3] += palette_[indexes[x + 3]];
        }
        for (; x < end; ++x)
            words[0] += palette_[indexes[x]];
        return words[0] + words[1] + words[2] + words[3];
    }

    void rowDone(ColumnSums& sums)
    {
        if (++wordRows_ == rowsPerWord_)
            flush(sums);
    }

    // Spans wider than a word holds: each piece of a span goes into the sums at once.
    void addWide(const uint8_t* indexes, ColumnSums& sums)
    {
        const std::vector<AverageSpan>& columns = sums.columns();
        for (size_t c = 0; c < columns.size(); ++c) {
            for (int x = columns[c].begin; x < columns[c].end;) {
                const int end = int(std::min<int64_t>(columns[c].end, int64_t(x) + kPixelsPerWord));
                addUnpacked(spanWord(indexes, x, end), 1, sums[c]);
                x = end;
            }
        }
    }

    // Literals are copied this many pixels at a time.
    static constexpr int kPiece = 64;
    // The literals' stream keeps its running sum every this many bytes.
    static constexpr int kPrefixStep = 2;
    // Edges kept past the last column: the one right of the row's end and the two after it.
    static constexpr size_t kEdgesPast = 3;
    static constexpr int kLongestCommand = 255;

    // Two words: the colours of a run (see upTo), or the sums at an edge: the runs' sum and
    // the place in the stream. The runs' colours come first, by the code's second byte, and
    // from kLiteral on those of a literal taken as a run (none); the edges' sums follow.
    // One array for both costs the walk one register for a pointer, not two.
    struct Slot {
        uint64_t first = 0;
        uint64_t second = 0;
    };
    static constexpr uint32_t kLiteral = 256;
    static constexpr size_t kEdgeSlots = 2 * kLiteral;

    // The packed sums of the first k pixels of a run of two alternating colours: the first
    // on every pixel, and on every second one the change to the other (none in RLE8).
    static uint64_t upTo(const Slot& colours, uint32_t k)
    {
        return k * colours.first + (k >> 1) * colours.second;
    }

    // For a pixel: where the sums of the first edge right of it lie (in bytes from the first
    // slot, so that no step scales it), how far that edge and the next lie, and the length
    // from which a command reaches a third edge or passes the row's end; all cut to the
    // longest command.
    struct EdgesAfter {
        uint32_t sums;
        uint8_t first;
        uint8_t second;
        uint8_t limit;
    };

    uint32_t edgeAt(int x) const
    {
        return edgesAfter_[size_t(x)].sums / uint32_t(sizeof(Slot)) - uint32_t(kEdgeSlots);
    }
    Slot& edgeSums(uint32_t edge) { return slots_[kEdgeSlots + edge]; }

    // The place in the stream where the next literal starts, in pixels; in RLE4 the last
    // half of an odd literal's last byte is cleared, so its place counts too.
    uint64_t streamPlace() const { return uint64_t(nibbles_ ? 2 * streamBytes_ : streamBytes_); }

    // The edges from edge on that a command from x of count pixels reaches: the runs' sum
    // there and the place in the stream, for a run (literal 0) or for a literal (literal
    // all ones) whose pixels start at start.
    void setEdges(uint32_t edge, int x, int count, const Slot& colours, uint64_t runSum,
                  uint64_t start, uint32_t literal)
    {
        for (; edges_[edge] - x <= count; ++edge) {
            const uint32_t k = uint32_t(edges_[edge] - x);
            edgeSums(edge) = Slot{runSum + upTo(colours, k), start + (k & literal)};
        }
    }

    // The edges passed over since the last command (by a delta, or by the row's end) have
    // the sums as they stand.
    void reach(int x)
    {
        for (uint32_t edge = edgeAt(reached_); edges_[edge] <= x; ++edge)
            edgeSums(edge) = Slot{runSum_, streamPlace()};
    }

    // RLE8 and RLE4 rows summed by their edges, and RLE4 rows drawn.
    enum class Walk { kBytes, kNibbles, kDrawnNibbles };

    // The commands that reach a third edge or pass the row's end (for drawn rows: that do not
    // fit a piece), and literals longer than one piece, are taken one by one;
    // the loop over the others then calls nothing, and keeps what it carries from command to
    // command in registers.
    template <Walk kWalk>
    uint64_t plainCommandsOf(const uint8_t* bytes, uint64_t at, uint64_t last, int& x)
    {
        constexpr bool kNibbles = kWalk != Walk::kBytes;
        if constexpr (kWalk == Walk::kDrawnNibbles)
            clearTo(x);
        else
            reach(x);
        for (;;) {
            if constexpr (kWalk == Walk::kDrawnNibbles)
                at = drawnShortCommands(bytes, at, last, x);
            else
                at = shortCommands<kNibbles>(bytes, at, last, x);
            reached_ = x;
            if (at > last)
                break;
            const uint8_t* code = bytes + at;
            const uint32_t count = code[0], value = code[1];
            if ((count << 8 | value) < 3)
                break;
            if (count != 0) {
                const int n = std::min(int(count), width_ - x);
                addRun(x, n, uint8_t(value));
                at += 2;
                x += n;
            } else {
                const int n = std::min(int(value), width_ - x);
                addLiteral(x, code + 2, n);
                at += 2 + ((kNibbles ? (value + 3) >> 2 << 1 : (value + 1) & ~1u));
                x += n;
            }
        }
        reached_ = x;
        return at;
    }

    // The plain runs and literals from bytes + at on, while at <= last, up to any other
    // command or one that plainCommandsOf takes by itself; gives where they end.
    template <bool kNibbles>
    uint64_t shortCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& xInOut)
    {
        uint8_t* const slots = reinterpret_cast<uint8_t*>(slots_.data());
        uint8_t* const stream = stream_.data();
        // Where the row stands.
        const EdgesAfter* const row = edgesAfter_.data();
        const EdgesAfter* here = row + xInOut;
        uint64_t runSum = runSum_;
        uint32_t streamBytes = uint32_t(streamBytes_);
        const uint8_t* code = bytes + at;
        const uint8_t* const end = bytes + last;
        constexpr uint32_t kPieceBytes = kNibbles ? kPiece / 2 : kPiece;
        while (code <= end) {
            const uint32_t count = code[0], value = code[1];
            // End of line, of the bitmap, and deltas: 0 then 0, 1 or 2.
            if ((count << 8 | value) < 3)
                break;
            const EdgesAfter after = *here;
            const uint32_t literalMask = 0u - uint32_t(count == 0);  // all ones for a literal
            const uint32_t n = count | (value & literalMask);
            const uint32_t literal = n & literalMask;  // the literal's pixels, none for a run
            const uint32_t literalBytes = kNibbles ? literal - (literal >> 1) : literal;
            // The first two edges right of x, reached or not; a third edge, or the row's end
            // passed, only by itself.
            if ((n >= after.limit) | (literalBytes > kPieceBytes)) [[unlikely]]
                break;
            const uint32_t skip = kNibbles ? (value + 3) >> 2 << 1 : (value + 1) & ~1u;
            const Slot colours =
                reinterpret_cast<const Slot*>(slots)[value | (literalMask & kLiteral)];
            const auto runUpTo = [colours](uint32_t k) {
                return kNibbles ? upTo(colours, k) : k * colours.first;
            };
            const uint64_t start = kNibbles ? 2 * streamBytes : streamBytes;
            const uint32_t first = std::min(uint32_t(after.first), n);
            const uint32_t second = std::min(uint32_t(after.second), n);
            Slot* sums = reinterpret_cast<Slot*>(slots + after.sums);
            sums[0] = Slot{runSum + runUpTo(first), start + (first & literalMask)};
            sums[1] = Slot{runSum + runUpTo(second), start + (second & literalMask)};

            // The literal into the stream, a piece of it for a run. In RLE4 the low nibble
            // of an odd literal's last byte is no pixel: it is cleared, so that the stream
            // sums whole bytes.
            std::memcpy(stream + streamBytes, code + 2, kPieceBytes);
            if constexpr (kNibbles) {
                const uint32_t half = literal >> 1;
                stream[streamBytes + half] = uint8_t(code[2 + half] & 0xF0);
            }
            runSum += runUpTo(n);
            streamBytes += literalBytes;
            here += n;
            code += 2 + (skip & literalMask);
        }
        runSum_ = runSum;
        streamBytes_ = int(streamBytes);
        xInOut = int(here - row);
        return uint64_t(code - bytes);
    }

    // The bytes of count literal pixels into the stream, in pieces of kPiece pixels.
    template <bool kNibbles>
    static void copyLiteral(const uint8_t* bytes, uint8_t* stream, int count)
    {
        constexpr int kPieceBytes = kNibbles ? kPiece / 2 : kPiece;
        int i = 0;
        do
            std::memcpy(stream + i, bytes + i, kPieceBytes);
        while ((i += kPieceBytes) < (kNibbles ? (count + 1) / 2 : count));
    }

    // The sums before every kPrefixStep-th of count pixels and after the last, the step's
    // pixels added with the sum carried once; past the end lie pixels of no literal, whose
    // sums none reads. One sum a step, not one a pixel: the places the edges ask for add the
    // few pixels between (see sumAt). Kept to plain registers: spread over vector ones the
    // sums took longer.
    PLAIN_REGISTERS static void sumsBefore(const uint8_t* stream, int count, const uint64_t* words,
                                           uint64_t* prefix)
    {
        static_assert(kPrefixStep == 2);
        uint64_t sum = 0;
        for (int i = 0; i <= count; i += 2 * kPrefixStep) {
            const uint64_t a = words[stream[i]], b = words[stream[i + 1]];
            const uint64_t c = words[stream[i + 2]], d = words[stream[i + 3]];
            prefix[i / kPrefixStep] = sum;
            prefix[i / kPrefixStep + 1] = sum + (a + b);
            sum += (a + b) + (c + d);
        }
    }

    // The sum of the stream's first place pixels (bytes in RLE4): the step's sum before
    // them, and without a branch those of the step that lie before place.
    static uint64_t sumAt(const uint8_t* stream, const uint64_t* prefix, const uint64_t* words,
                          uint64_t place)
    {
        const uint8_t* step = stream + (place & ~uint64_t(kPrefixStep - 1));
        const uint64_t within = place & (kPrefixStep - 1);
        uint64_t sum = prefix[place / kPrefixStep];
        for (uint64_t i = 0; i + 1 < kPrefixStep; ++i)
            sum += words[step[i]] & (uint64_t(0) - uint64_t(i < within));
        return sum;
    }

    // The row's sums at the columns' edges, their differences into the columns. In RLE4 the
    // stream holds the literals' bytes, summed a byte (two pixels) a step, and a place that
    // ends on a high nibble adds it.
    template <bool kNibbles>
    void finishColumns(size_t count)
    {
        const uint8_t* stream = stream_.data();
        uint64_t* const prefix = prefix_.data();
        const uint64_t* const lessFirst = lessFirst_.data();
        const uint64_t* const highs = highs_.data();
        const uint64_t* const pairs = pairs_.data();
        uint64_t* const words = words_.data();
        sumsBefore(stream, streamBytes_, kNibbles ? pairs : lessFirst, prefix);
        const Slot* edges = slots_.data() + kEdgeSlots;
        uint64_t before = 0;
        for (size_t c = 0; c < count; ++c) {
            const uint64_t place = edges[c].second;
            uint64_t at = edges[c].first;
            if constexpr (kNibbles)
                at += sumAt(stream, prefix, pairs, place >> 1) +
                    (highs[stream[place >> 1]] & (uint64_t(0) - (place & 1)));
            else
                at += sumAt(stream, prefix, lessFirst, place);
            words[c] += at - before;
            before = at;
        }
        columnSteps += count;
    }

    // RLE4: the row drawn so far, and per code byte a pattern row of it.
    void prepareNibbleRows(const ColumnSums& sums)
    {
        nibbleTables_ = std::make_unique<NibbleTables>();
        NibbleTables& tables = *nibbleTables_;
        for (size_t i = 0; i < 16; ++i)
            for (size_t channel = 0; channel < 3; ++channel)
                for (size_t lane = 0; lane < 4; ++lane)
                    tables.channels[channel][i + 16 * lane] =
                        uint8_t(palette_[i] >> (kFieldBits * channel) & 0xFF);
        patterns_.resize(256 * kNibblePatternStride);
        for (size_t v = 0; v < 256; ++v)
            std::memset(patterns_.data() + v * kNibblePatternStride, int(v), kNibblePatternStride);
        nibbleRow_.assign(size_t(width_) + kNibbleSlack, 0);
        for (std::vector<uint8_t>& row : nibbleRows_)
            row.assign(nibbleRow_.size(), 0);
        rowsPending_ = 0;
        uint32_t widest = 0;
        for (const AverageSpan& span : sums.columns())
            widest = std::max(widest, uint32_t(span.end - span.begin));
        tables.widestSpan = widest;
        reached_ = 0;
    }

    // The pixels from reached_ to x take index 0: a delta passed over them, or the row
    // ended before them. What lies there was drawn past the end of a command.
    void clearTo(int x)
    {
        if (x <= reached_)
            return;
        std::memset(nibbleRow_.data() + reached_, 0, size_t(x - reached_));
        reached_ = x;
    }

    // A run taken by itself: the high and the low nibble of its code byte in turn. An odd
    // count draws one pixel more, which the next command or clearTo draws again.
    void drawRun(int x, int count, uint8_t value)
    {
        clearTo(x);
        uint8_t* dst = nibbleRow_.data() + x;
        const uint8_t first = uint8_t(value >> 4), second = uint8_t(value & 0x0F);
        for (int i = 0; i < count; i += 2) {
            dst[i] = first;
            dst[i + 1] = second;
        }
        reached_ = x + count;
    }

    // A literal taken by itself: each byte's high nibble, then its low one.
    void drawLiteral(int x, const uint8_t* bytes, int count)
    {
        clearTo(x);
        uint8_t* dst = nibbleRow_.data() + x;
        for (int i = 0; i < (count + 1) / 2; ++i) {
            dst[2 * i] = uint8_t(bytes[i] >> 4);
            dst[2 * i + 1] = uint8_t(bytes[i] & 0x0F);
        }
        reached_ = x + count;
    }

    // The plain runs and literals from bytes + at on, up to any other command or one that
    // plainCommands draws by itself; gives where they end.
    uint64_t drawnShortCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& x)
    {
        const NibbleRow row{nibbleRow_.data(), patterns_.data(), uint32_t(width_)};
        uint32_t reached = uint32_t(x);
        const uint8_t* stop = nibbleWays_.draw(row, bytes + at, bytes + last, reached);
        x = int(reached);
        return uint64_t(stop - bytes);
    }

    // The pixels no command drew take index 0. Rows are summed kNibbleRowsAtOnce at a time,
    // the others kept until the last of them is drawn or the sums are flushed.
    void finishNibbleRow(ColumnSums& sums)
    {
        clearTo(width_);
        std::swap(nibbleRow_, nibbleRows_[size_t(rowsPending_++)]);
        if (rowsPending_ == kNibbleRowsAtOnce) {
            sumNibbleRows(rowsPending_, sums);
            rowsPending_ = 0;
        }
        columnSteps += sums.columns().size();
        reached_ = 0;
        sums.rowAdded();
        rowDone(sums);
    }

    // Every column its span's sum in the first rowCount rows kept.
    void sumNibbleRows(int rowCount, ColumnSums& sums)
    {
        const std::vector<AverageSpan>& columns = sums.columns();
        const uint8_t* rows[kNibbleRowsAtOnce];
        for (size_t r = 0; r < kNibbleRowsAtOnce; ++r)
            rows[r] = nibbleRows_[r].data();
        nibbleWays_.sum(rows, rowCount, columns.data(), columns.size(), *nibbleTables_,
                        words_.data());
    }

    // RLE4: the summing tables, the row being drawn with room for a piece past its end and the
    // rows drawn before it, the first rowsPending_ of them not summed yet, and the pattern rows
    // of the 256 code bytes (16 KiB).
    std::unique_ptr<NibbleTables> nibbleTables_;
    std::vector<uint8_t> nibbleRow_;
    std::array<std::vector<uint8_t>, kNibbleRowsAtOnce> nibbleRows_;
    int rowsPending_ = 0;
    std::vector<uint8_t> patterns_;
    NibbleRowWays nibbleWays_;
    bool drawn_ = false;

    std::array<uint64_t, 256> palette_{};
    std::vector<uint64_t> words_;
    // For run-length rows: the palette less its first colour; the runs' colours and the
    // edges' sums; per pixel the edges right of it, and where each edge lies (a column's
    // end); the first colour over each column's span of a row; the row's literal pixels in
    // one stream, with their sums before every second byte; the runs' sum, the stream's
    // bytes and the pixel reached so far.
    std::vector<uint64_t> lessFirst_;
    std::vector<uint64_t> highs_;  // RLE4: a byte's high nibble's colour
    std::vector<uint64_t> pairs_;  // RLE4: both of a byte's colours
    std::vector<Slot> slots_;
    std::vector<EdgesAfter> edgesAfter_;
    std::vector<int> edges_;
    std::vector<uint64_t> firstColourRow_;
    std::vector<uint8_t> stream_;
    std::vector<uint64_t> prefix_;
    uint64_t runSum_ = 0;
    int streamBytes_ = 0;
    int reached_ = 0;
    int width_ = 0;
    bool nibbles_ = false;
    uint32_t rowsPerWord_ = 1;
    uint32_t wordRows_ = 0;
    uint32_t runRows_ = 0;  // of the rows in words_, those summed run by run
    bool wide_ = false;
};

bool isIndexed(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Indexed1:
    case PixelFormat::Indexed4:
    case PixelFormat::Indexed8:
    case PixelFormat::Rle4:
    case PixelFormat::Rle8:
        return true;
    default:
        return false;
    }
}

ByteOrder byteOrderOf(PixelFormat format)
{
    if (format == PixelFormat::Bgr24)
        return kBgr24;
    return format == PixelFormat::Bgrx32 ? kBgrx32 : kPixelWord;
}

// One index byte a pixel from the packed 1- and 4-bit rows.
void unpackIndexes(const BmpLayout& layout, const uint8_t* bytes, uint8_t* indexes)
{
    if (layout.format == PixelFormat::Indexed1) {
        for (int x = 0; x < layout.width; ++x)
            indexes[x] = (bytes[x >> 3] >> (7 - (x & 7))) & 1;
    } else {
        for (int x = 0; x < layout.width; ++x)
            indexes[x] = (bytes[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    }
}

class ThumbnailSink final : public RowSink {
public:
    ThumbnailSink(const BmpLayout& layout, Bitmap& target)
        : layout_(layout), target_(target), rows_(AverageSpans(layout.height, target.height)),
          sums_(layout.width, target.width), indexed_(isIndexed(layout.format)),
          lanes_(indexed_ ? 0 : layout.width, byteOrderOf(layout.format), sums_),
          packed_(indexed_ ? std::make_unique<PackedColumns>(layout.palette, sums_) : nullptr),
          step_(layout.order == RowOrder::TopDown ? 1 : -1),
          targetRow_(step_ > 0 ? 0 : target.height - 1)
    {
        if ((layout.format == PixelFormat::Rle8 || layout.format == PixelFormat::Rle4) &&
            packed_->takesRuns(sums_, layout.width)) {
            runs_ = true;
            packed_->prepareRuns(sums_, layout.width, layout.format == PixelFormat::Rle4);
        }
        if (layout.format == PixelFormat::Indexed1 || layout.format == PixelFormat::Indexed4)
            indexes_.resize(size_t(layout.width));
        else if (!indexed_ && layout.format != PixelFormat::Bgr24 &&
                 layout.format != PixelFormat::Bgrx32)
            pixels_.resize(size_t(layout.width));
    }

    // Blue, green, red bytes and 8-bit indexes are added as they stand; other formats are
    // converted first.
    void packedRow(int y, const uint8_t* bytes) override
    {
        if (!indexes_.empty()) {
            unpackIndexes(layout_, bytes, indexes_.data());
            packed_->addIndexes(indexes_.data(), sums_);
        } else if (indexed_) {
            packed_->addIndexes(bytes, sums_);
        } else if (!pixels_.empty()) {
            ConvertRow(layout_, bytes, pixels_.data());
            lanes_.add(reinterpret_cast<const uint8_t*>(pixels_.data()), sums_);
        } else {
            lanes_.add(bytes, sums_);
        }
        rowDone(y);
    }

    void indexRow(int y, const uint8_t* indexes) override
    {
        packed_->addIndexes(indexes, sums_);
        rowDone(y);
    }

    bool takesRuns() const override { return runs_; }
    void runPixels(int x, int count, uint8_t value) override { packed_->addRun(x, count, value); }
    void literalPixels(int x, const uint8_t* bytes, int count) override
    {
        packed_->addLiteral(x, bytes, count);
    }
    uint64_t plainCommands(const uint8_t* bytes, uint64_t at, uint64_t last, int& x) override
    {
        return packed_->plainCommands(bytes, at, last, x);
    }
    void runRowDone(int y) override
    {
        packed_->finishRunRow(sums_);
        rowDone(y);
    }

    void blankRow(int y) override { blankRows(y, 1); }

    // A run of blank rows costs a step per target row it touches, not per row.
    void blankRows(int y, int count) override
    {
        while (count > 0) {
            const int n = std::min(count, rowsToEndOfTargetRow(y));
            packed_->addFirstColour(sums_, n);
            y += step_ * (n - 1);
            rowDone(y);
            y += step_;
            count -= n;
        }
    }

    // count blue, green, red rows from y on, in file order, stride bytes apart.
    void bgrRows(int y, const uint8_t* bytes, size_t stride, int count)
    {
        while (count > 0) {
            const int n = std::min(count, rowsToEndOfTargetRow(y));
            lanes_.addRows(bytes, stride, n, sums_);
            y += step_ * (n - 1);
            rowDone(y);
            y += step_;
            bytes += size_t(n) * stride;
            count -= n;
        }
    }

    // Of count rows from y on, in file order, the most that end where a target row ends;
    // all count where none ends among them.
    int wholeTargetRows(int y, int count) const
    {
        int whole = 0;
        for (int t = targetRow_; t >= 0 && t < target_.height; t += step_) {
            const AverageSpan span = rows_[size_t(t)];
            const int toEnd = step_ > 0 ? span.end - y : y - span.begin + 1;
            if (toEnd > count)
                break;
            whole = std::max(whole, toEnd);
        }
        return whole > 0 ? whole : count;
    }

private:
    uint32_t* targetRow(int ty) { return &target_.pixels[size_t(ty) * size_t(target_.width)]; }

    // The rows from y on, in file order, up to the one that completes the target row.
    int rowsToEndOfTargetRow(int y) const
    {
        if (targetRow_ < 0 || targetRow_ >= target_.height)
            return std::numeric_limits<int>::max();
        const AverageSpan span = rows_[size_t(targetRow_)];
        return step_ > 0 ? span.end - y : y - span.begin + 1;
    }

    // Rows come in file order, so a target row is complete at the last of its source rows
    // in that order. Where the picture is shorter than the target, neighbouring target rows
    // share one source row and get the same pixels.
    void rowDone(int y)
    {
        if (targetRow_ < 0 || targetRow_ >= target_.height)
            return;
        const AverageSpan span = rows_[size_t(targetRow_)];
        if (y != (step_ > 0 ? span.end - 1 : span.begin))
            return;
        if (indexed_)
            packed_->flush(sums_);
        else
            lanes_.flush(sums_);
        const uint32_t* written = targetRow(targetRow_);
        sums_.write(targetRow(targetRow_));
        for (targetRow_ += step_; targetRow_ >= 0 && targetRow_ < target_.height &&
             rows_[size_t(targetRow_)].begin == span.begin;
             targetRow_ += step_)
            std::copy(written, written + target_.width, targetRow(targetRow_));
    }

    const BmpLayout& layout_;
    Bitmap& target_;
    std::vector<AverageSpan> rows_;
    ColumnSums sums_;
    bool indexed_;
    ByteLanes lanes_;  // no lanes for indexed rows
    // Only for rows of indexes: its tables take 8 KiB, which on every page worker's stack would
    // stay resident for the worker's life.
    std::unique_ptr<PackedColumns> packed_;
    std::vector<uint8_t> indexes_;  // 1- and 4-bit rows unpacked
    std::vector<uint32_t> pixels_;  // 16-bit and masked rows converted
    int step_;
    int targetRow_;
    bool runs_ = false;  // run-length rows summed run by run
};

// Blue, green, red rows go to the lanes several at once, so they are read in chunks of whole
// rows, each at most as large as the decoder's read window. A chunk ends where a target row
// ends, wherever one does within it, so that each target row's strips go into its sums once;
// a chunk is read as it stands, so that no byte is read twice.
bool walkBgrRows(ByteSource& source, const BmpLayout& layout, ThumbnailSink& sink)
{
    const int height = layout.height;
    const int perChunk =
        int(std::clamp<uint64_t>(source.windowBytes() / layout.stride, 1, uint64_t(height)));
    for (int i = 0, rows = 0; i < height; i += rows) {
        const int y = layout.order == RowOrder::TopDown ? i : height - 1 - i;
        rows = sink.wholeTargetRows(y, std::min(perChunk, height - i));
        const uint8_t* bytes =
            source.piece(layout.pixelOffset + uint64_t(i) * layout.stride,
                         size_t(uint64_t(rows - 1) * layout.stride + layout.rowBytes));
        if (!bytes)
            return false;
        sink.bgrRows(y, bytes, size_t(layout.stride), rows);
    }
    return true;
}

std::optional<Bitmap> thumbnailFrom(ByteSource& source, int targetWidth, int targetHeight)
{
    if (!FitsBitmapLimit(targetWidth, targetHeight))
        return std::nullopt;
    const std::optional<BmpLayout> layout = ReadBmpLayout(source);
    if (!layout)
        return std::nullopt;
    Bitmap target;
    target.width = targetWidth;
    target.height = targetHeight;
    target.pixels.resize(size_t(targetWidth) * size_t(targetHeight));
    ThumbnailSink sink(*layout, target);
    switch (layout->format) {
    case PixelFormat::Bgr24:
    case PixelFormat::Bgrx32:
        if (!walkBgrRows(source, *layout, sink))
            return std::nullopt;
        break;
    case PixelFormat::Rle4:
    case PixelFormat::Rle8:
        // The sink's own type, so that its runs are called straight from the walk.
        RunLengthWalk<ThumbnailSink>(source, *layout, sink).walk();
        break;
    default:
        if (!WalkRows(source, *layout, sink))
            return std::nullopt;
    }
    return target;
}

}  // namespace

// The column sums added on this thread.
uint64_t ThumbnailColumnSteps()
{
    return columnSteps;
}

bool UseWideVectorsForThumbnails(bool allowed)
{
    return std::exchange(wideVectorsAllowed, allowed);
}

bool UseAvx512ForThumbnails(bool allowed)
{
    return std::exchange(avx512Allowed, allowed);
}

// Decodes bitmap bytes held in memory into a thumbnail.
std::optional<Bitmap> DecodeBmpThumbnail(std::span<const uint8_t> data, int targetWidth,
                                         int targetHeight)
{
    ByteSource source(data);
    return thumbnailFrom(source, targetWidth, targetHeight);
}

// Decodes a bitmap file into a thumbnail, reading it through a bounded window.
std::optional<Bitmap> LoadBmpThumbnail(const std::string& linuxPath, int targetWidth,
                                       int targetHeight)
{
    return BmpFileThumbnail(BmpFile(linuxPath), targetWidth, targetHeight);
}

std::optional<Bitmap> BmpFileThumbnail(const BmpFile& file, int targetWidth, int targetHeight)
{
    if (!file.isOpen())
        return std::nullopt;
    ByteSource source(file.fd(), file.size());
    return thumbnailFrom(source, targetWidth, targetHeight);
}
