#pragma once
// What the files of the AVX2 and AVX-512 thumbnail steps share. Included by those files alone,
// each compiled for its own instruction set: the functions here are in an unnamed namespace,
// so that each file keeps its own copy, compiled as it is, and the linker never takes the
// AVX-512 one for the AVX2 steps.

#include "platform/image/bmp_thumbnail_sums.h"

#include <immintrin.h>

#include <type_traits>

namespace {

// The lanes' sums of blue, green and red as one packed word.
uint64_t packedTotal(__m256i blue, __m256i green, __m256i red)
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

}  // namespace
