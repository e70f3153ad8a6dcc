// The thumbnail steps written for AVX-512, in a file compiled for it: a drawn RLE4 row's column
// span of up to 64 pixels summed in one masked step. Called only where the processor has
// AVX-512 (Avx512StepsUsable); as in the AVX2 file, only code of its own is compiled here.

#include "platform/image/bmp_thumbnail_sums.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include "platform/image/bmp_thumbnail_x86.h"

namespace {

// A channel's table in each of the four 16-byte lanes.
__m512i table512(const uint8_t* channel)
{
    return _mm512_loadu_si512(channel);
}

// The four 64-bit lanes of each half added.
__m256i halvesAdded(__m512i v)
{
    // The zero-masked forms: GCC 12 warns of the plain ones' undefined source.
    return _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xF, v, 0),
                            _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
}

// sum plus one channel of the colours of 64 indexes, each lane adding 8 of them.
__m512i addLookedUp512(__m512i sum, __m512i table, __m512i indexes)
{
    return _mm512_add_epi64(
        sum, _mm512_sad_epu8(_mm512_shuffle_epi8(table, indexes), _mm512_setzero_si512()));
}

// With AVX-512, a span of 64 pixels at most (about 40 on the page) is one step: the pixels
// outside it are not loaded but taken as 0x80, which looks up nothing.
template <int kRows>
void sumNibbleColumns512(const uint8_t* const* rows, const AverageSpan* columns, size_t count,
                         const NibbleTables& t, uint64_t* words)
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

}  // namespace

// As sumNibbleColumnsWide, a span one step where it can be.
void sumNibbleColumnsWidest(const uint8_t* const* rows, int rowCount, const AverageSpan* columns,
                            size_t count, const NibbleTables& t, uint64_t* words)
{
    if (t.widestSpan > 64)
        return sumNibbleColumnsWide(rows, rowCount, columns, count, t, words);
    withRowCount(rowCount,
                 [&](auto kRows) { sumNibbleColumns512<kRows>(rows, columns, count, t, words); });
}

#endif
