// Stretching by averaging, against cases worked out by hand.

#include "platform/image/bitmap.h"
#include "tests/unit/bmp_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using bmpfix::Difference;

// v must be 0 to 255: a larger value would spill into the next channel. 35 gives 0xFF232323.
uint32_t grey(uint32_t v)
{
    return 0xFF000000u | v << 16 | v << 8 | v;
}

// Values run row by row from the top. Their count is not checked against width x height, so each
// case must supply the right number.
Bitmap greys(int width, int height, std::vector<uint32_t> values)
{
    Bitmap b{width, height, {}};
    for (uint32_t v : values)
        b.pixels.push_back(grey(v));
    return b;
}

// Unlike greys, keeps each pixel exactly as given, alpha included, so a case can pass a source
// whose alpha is 0.
Bitmap colours(int width, int height, std::vector<uint32_t> pixels)
{
    return Bitmap{width, height, std::move(pixels)};
}

struct StretchCase {
    const char* name;
    Bitmap source;
    int targetWidth;
    int targetHeight;
    Bitmap expected;
};

// The three differ in every channel, so a pixel copied from the wrong place cannot pass for the
// right one.
const uint32_t kA = 0xFF123456, kB = 0xFFABCDEF, kC = 0xFF0F1E2D;

// Worked by hand from: target pixel t covers source pixels ⌊t·s/T⌋ to ⌊(t+1)·s/T⌋ − 1, or
// the single pixel ⌊t·s/T⌋; means round halves up.
const StretchCase kCases[] = {
    {"4x2_to_2x1_block_means", greys(4, 2, {10, 20, 30, 40, 50, 60, 70, 82}), 2, 1,
     greys(2, 1, {35, 56})},  // 140/4; 222/4 = 55.5 -> 56
    {"mean_below_a_half_rounds_down", greys(4, 1, {0, 0, 0, 1}), 1, 1, greys(1, 1, {0})},
    {"mean_of_a_half_rounds_up", greys(2, 1, {0, 1}), 1, 1, greys(1, 1, {1})},
    {"1x1_to_3x3_copies", colours(1, 1, {kA}), 3, 3,
     colours(3, 3, {kA, kA, kA, kA, kA, kA, kA, kA, kA})},
    {"3x1_to_2x1_uneven_spans", greys(3, 1, {0, 100, 201}), 2, 1, greys(2, 1, {0, 151})},
    {"2x1_to_3x1_nearest_pixels", colours(2, 1, {kA, kB}), 3, 1, colours(3, 1, {kA, kA, kB})},
    {"1x3_to_1x5_nearest_rows", colours(1, 3, {kA, kB, kC}), 1, 5,
     colours(1, 5, {kA, kA, kB, kB, kC})},
    {"channels_average_separately", colours(2, 1, {0xFF102030, 0xFF305071}), 1, 1,
     colours(1, 1, {0xFF203851})},
    {"alpha_of_the_source_is_ignored", colours(1, 1, {0x00102030}), 2, 1,
     colours(2, 1, {0xFF102030, 0xFF102030})},
    {"5x3_to_2x2_mixed_spans", greys(5, 3, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}),
     2, 2, greys(2, 2, {1, 3, 16, 18})},  // 1/2, 9/3, 62/4 = 15.5, 108/6
    {"wider_and_shorter", greys(2, 4, {0, 100, 10, 110, 20, 120, 30, 132}), 3, 1,
     greys(3, 1, {15, 15, 116})},  // columns 0, 0, 1; rows all four: 60/4, 462/4 = 115.5
    {"same_size_is_a_copy", colours(2, 2, {kA, kB, kC, kA}), 2, 2, colours(2, 2, {kA, kB, kC, kA})},
};

TEST(StretchAverage, WorkedCases)
{
    for (const StretchCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // An empty string from Difference means that the two bitmaps match.
        EXPECT_EQ(Difference(c.expected, StretchAverage(c.source, c.targetWidth, c.targetHeight)),
                  "");
    }
}

// The definition, pixel by pixel, with nothing shared with the real code.
Bitmap referenceStretch(const Bitmap& source, int targetWidth, int targetHeight)
{
    Bitmap target{targetWidth, targetHeight, {}};
    // 64-bit, so that products such as (tx + 1) * w cannot overflow whatever int sizes are passed.
    const int64_t w = source.width, h = source.height;
    for (int64_t ty = 0; ty < targetHeight; ++ty)
        for (int64_t tx = 0; tx < targetWidth; ++tx) {
            // Spans are half-open, x0 up to but not including x1. From 5x3 to 2x2, target (1, 0)
            // takes columns 2 to 4 of row 0: (2 + 3 + 4) / 3 = 3.
            const int64_t x0 = tx * w / targetWidth, y0 = ty * h / targetHeight;
            // When enlarging, a span can come out empty: from 2 columns to 3, tx = 0 gives 0 to 0.
            // Taking at least one pixel repeats the nearest one and keeps n below from being zero.
            const int64_t x1 = std::max(x0 + 1, (tx + 1) * w / targetWidth);
            const int64_t y1 = std::max(y0 + 1, (ty + 1) * h / targetHeight);
            // Blue, green and red, from the low byte up; alpha is never summed.
            uint64_t sum[3] = {0, 0, 0};
            for (int64_t y = y0; y < y1; ++y)
                for (int64_t x = x0; x < x1; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += (source.pixel(int(x), int(y)) >> (8 * c)) & 0xFF;
            const uint64_t n = uint64_t((x1 - x0) * (y1 - y0));
            uint32_t pixel = 0xFF000000u;
            // Adding n / 2 before dividing rounds halves up: (462 + 2) / 4 = 116. A mean of bytes
            // stays within 255, so it cannot run into the next channel.
            for (int c = 0; c < 3; ++c)
                pixel |= uint32_t((sum[c] + n / 2) / n) << (8 * c);
            target.pixels.push_back(pixel);
        }
    return target;
}

// The seed is fixed and unsigned arithmetic wraps, so each run gets the same pixels and a failure
// can be repeated.
Bitmap noisePicture(int width, int height)
{
    Bitmap b{width, height, {}};
    uint32_t state = 12345;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        state = state * 1664525u + 1013904223u;
        b.pixels.push_back(state);  // the top byte is noise too: alpha must not matter
    }
    return b;
}

struct SizePair {
    const char* name;
    int width, height, targetWidth, targetHeight;
};

// Between them the sizes shrink both ways, enlarge both ways, and average along one axis while
// repeating along the other. Where sides do not divide evenly, neighbouring spans differ: 97
// columns into 13 gives spans of 7 or 8.
const SizePair kReferenceSizes[] = {
    {"gallery_from_640x480", 640, 480, 101, 65},
    {"gallery_from_odd_257x131", 257, 131, 101, 65},
    {"gallery_from_smaller_50x30", 50, 30, 101, 65},
    {"wider_but_shorter", 300, 20, 101, 65},
    {"narrower_but_taller", 40, 500, 101, 65},
    {"prime_sizes", 97, 89, 13, 7},
    {"one_target_pixel", 123, 45, 1, 1},
    {"one_source_row_to_many", 17, 1, 5, 9},
    {"rows_too_wide_for_the_lanes", 300000, 2, 7, 1},
};

TEST(StretchAverage, MatchesTheDefinitionPixelByPixel)
{
    for (const SizePair& s : kReferenceSizes) {
        SCOPED_TRACE(s.name);
        const Bitmap source = noisePicture(s.width, s.height);
        EXPECT_EQ(Difference(referenceStretch(source, s.targetWidth, s.targetHeight),
                             StretchAverage(source, s.targetWidth, s.targetHeight)),
                  "");
    }
}

struct HugeSpan {
    const char* name;
    int width;
    int height;
};

// Each over 2^32 / 255 pixels: their sums need more than 32 bits, the first across many
// columns of few rows, the second down one column of rows enough to fill 32-bit lanes.
const HugeSpan kHugeSpans[] = {
    {"4200x4200", 4200, 4200},
    {"1x17000000", 1, 17000000},
};

// White makes a lost carry obvious: 4200 x 4200 x 255 is 4,498,200,000, which cut to 32 bits would
// average to about 12 instead of 255.
TEST(StretchAverage, SumsOfHugeSpansDoNotOverflow)
{
    for (const HugeSpan& h : kHugeSpans) {
        SCOPED_TRACE(h.name);
        // Built inside the loop, so that only one of these sources, about 70 MB each, is held at a
        // time.
        const Bitmap white{h.width, h.height,
                           std::vector<uint32_t>(size_t(h.width) * size_t(h.height), 0xFFFFFFFF)};
        EXPECT_EQ(Difference(colours(1, 1, {0xFFFFFFFF}), StretchAverage(white, 1, 1)), "");
    }
}

struct EmptyCase {
    const char* name;
    Bitmap source;
    int targetWidth;
    int targetHeight;
};

// The last source claims 2x2 but holds three pixels, so reading it by its stated size would run
// past the end.
const EmptyCase kEmptyCases[] = {
    {"zero_target_width", colours(1, 1, {kA}), 0, 5},
    {"zero_target_height", colours(1, 1, {kA}), 5, 0},
    {"negative_target", colours(1, 1, {kA}), -1, -1},
    {"target_over_the_limit", colours(1, 1, {kA}), 65536, 1025},
    {"empty_source", Bitmap{}, 3, 3},
    {"source_missing_pixels", Bitmap{2, 2, {kA, kB, kC}}, 1, 1},
};

// Unusable sizes and sources are reported through the result alone: width, height and pixels must
// all be empty together, so that a caller can test any of them.
TEST(StretchAverage, NothingToStretchGivesAnEmptyBitmap)
{
    for (const EmptyCase& c : kEmptyCases) {
        SCOPED_TRACE(c.name);
        const Bitmap b = StretchAverage(c.source, c.targetWidth, c.targetHeight);
        EXPECT_EQ(b.width, 0);
        EXPECT_EQ(b.height, 0);
        EXPECT_TRUE(b.pixels.empty());
    }
}

}  // namespace
