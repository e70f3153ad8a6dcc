// The thumbnail steps written for AVX2, in a file compiled for it: 3-byte pixels' lanes spread
// over their columns 16 a step, and RLE4 rows drawn a piece a command and summed 32 pixels a
// step. Called only where the processor has AVX2 (Avx2StepsUsable). Only code of its own and
// the intrinsics are compiled here: an inline function of a shared header (a std::min, say)
// compiled for AVX2 here could be the copy the linker keeps for the whole program.

#include "platform/image/bmp_thumbnail_sums.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include "platform/image/bmp_thumbnail_x86.h"

namespace {

int atMost(int value, int most)
{
    return value < most ? value : most;
}

uint32_t atMost(uint32_t value, uint32_t most)
{
    return value < most ? value : most;
}

int clampTo(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// weights[phase][slot]: lane i of a step whose first lane is phase lanes into its pixel
// belongs to slot (i + phase) % 3.
struct LaneWeights {
    alignas(32) uint16_t w[3][3][16];
};

constexpr LaneWeights laneWeights()
{
    LaneWeights weights{};
    for (int phase = 0; phase < 3; ++phase)
        for (int slot = 0; slot < 3; ++slot)
            for (int i = 0; i < 16; ++i)
                weights.w[phase][slot][i] = uint16_t((i + phase) % 3 == slot);
    return weights;
}

constexpr LaneWeights kWeights = laneWeights();

// 16 ones and 16 zeros, a window of which masks a span's last step.
alignas(32) constexpr uint16_t kFirst[32] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                             0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                             0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

__m256i weights256(const uint16_t (&w)[16])
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(w));
}

// Where the command's pixels come from: the literal's bytes after its code, or the pattern
// row of a run's code byte, chosen without a branch.
const uint8_t* nibbleSource(const NibbleRow& r, const uint8_t* code, uint32_t literalMask)
{
    const uintptr_t run = uintptr_t(r.patterns + code[1] * kNibblePatternStride);
    const uintptr_t literal = uintptr_t(code + 2);
    return reinterpret_cast<const uint8_t*>(
        run ^ ((run ^ literal) & uintptr_t(int64_t(int32_t(literalMask)))));
}

__m256i load(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// sum plus one channel of the colours of 32 indexes, each lane adding 8 of them.
__m256i addLookedUp(__m256i sum, __m256i table, __m256i indexes)
{
    return _mm256_add_epi64(
        sum, _mm256_sad_epu8(_mm256_shuffle_epi8(table, indexes), _mm256_setzero_si256()));
}

// Indexes from 0x80 on look up nothing; a window of this gives such a mask.
alignas(32) constexpr uint8_t kOutsideSpan[64] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// What of 32 indexes from begin on lies in a span of pixels: the mask for them.
__m256i outsideOf(int pixels, int begin)
{
    return load(kOutsideSpan + 32 - clampTo(pixels - begin, 0, 32));
}

// Spans of kSteps * 32 pixels at most (about 40 on the page): kRows drawn rows summed at
// once, each column's masks made and its sums packed once for all of them.
template <int kSteps, int kRows>
void sumNarrowNibbleColumns(const uint8_t* const* rows, const AverageSpan* columns, size_t count,
                            const NibbleTables& t, uint64_t* words)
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
void sumWideNibbleColumns(const uint8_t* row, const AverageSpan* columns, size_t count,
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

}  // namespace

// Each column's span of a strip's lanes of 3-byte pixels into its sums, 16 lanes a step: a
// channel's lanes picked by weights of 1 and added in pairs by vpmaddwd. That multiplies signed
// words, so each lane goes in less 32768 and the span's pixels times 32768 are added back: the
// sums wrap as 32-bit words do and come out exact, since a narrow span's sums fit 32 bits. The
// lanes are readable 15 past the last span's end.
void addAcrossBgrLanesWide(const uint16_t* lanes, const AverageSpan* columns, size_t count,
                           size_t offset, const int slots[3], ChannelSums* sums)
{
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
            const int inside = atMost(lanesOfSpan - at, 16);
            const __m256i mask =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kFirst + 16 - inside));
            sum0 = _mm256_add_epi32(
                sum0,
                _mm256_madd_epi16(v, _mm256_and_si256(mask, weights256(kWeights.w[phase][0]))));
            sum1 = _mm256_add_epi32(
                sum1,
                _mm256_madd_epi16(v, _mm256_and_si256(mask, weights256(kWeights.w[phase][1]))));
            sum2 = _mm256_add_epi32(
                sum2,
                _mm256_madd_epi16(v, _mm256_and_si256(mask, weights256(kWeights.w[phase][2]))));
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

// The plain runs and literals from code on, while code <= end, that fit a piece; x is where
// the row stands. Gives where they stop. A piece is three steps of 16 bytes, each widened to
// 32 pixels: the high nibble first, then the low.
const uint8_t* drawNibbleCommandsWide(const NibbleRow& row, const uint8_t* code, const uint8_t* end,
                                      uint32_t& xInOut)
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
        x = atMost(x + n, r.width);
        code += 2 + (((value + 3) >> 2 << 1) & literalMask);
    }
    xInOut = x;
    return code;
}

// Adds each column's span of one to kNibbleRowsAtOnce drawn rows into its word, the pixels
// outside it masked, each channel looked up 32 indexes a step and added up 8 a lane.
void sumNibbleColumnsWide(const uint8_t* const* rows, int rowCount, const AverageSpan* columns,
                          size_t count, const NibbleTables& t, uint64_t* words)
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

#endif
