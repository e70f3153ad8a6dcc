/*
 * Checks Rnd for range, even spread, fine resolution and repeats, and Randomize for giving a new
 * sequence on each call. No exact draws are expected, only properties that hold for nearly any
 * seed.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace {

constexpr int kDraws = 100000;
constexpr int kBuckets = 10;

TEST(RndTest, DrawsUniformlyFromZeroToOne)
{
    Randomize();
    std::array<int, kBuckets> counts{};
    double sum = 0;
    for (int i = 0; i < kDraws; ++i) {
        const double x = Rnd();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        sum += x;
        // The assertion that x is below 1 keeps this index in range: 0.37 lands in bucket 3.
        ++counts[static_cast<std::size_t>(x * kBuckets)];
    }
    // Bounds of about ten standard deviations: a fair generator never misses them.
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
    for (int bucket = 0; bucket < kBuckets; ++bucket)
        EXPECT_NEAR(counts[bucket], kDraws / kBuckets, 1000) << "bucket " << bucket;
}

TEST(RndTest, UsesAll53BitsOfTheFraction)
{
    bool lowBitsSeen = false;
    for (int i = 0; i < 1000; ++i) {
        const double scaled = std::ldexp(Rnd(), 53);
        ASSERT_EQ(scaled, std::floor(scaled)) << "a draw is a multiple of 2^-53";
        // A draw with only 32 random bits would scale to a multiple of 2^21 and leave no
        // remainder.
        lowBitsSeen = lowBitsSeen || std::fmod(scaled, 1 << 21) != 0;
    }
    EXPECT_TRUE(lowBitsSeen) << "draws carry more than 32 random bits";
}

TEST(RandomizeTest, TwoSeedsInTheSameSecondDiffer)
{
    Randomize();
    const std::array<double, 4> first = {Rnd(), Rnd(), Rnd(), Rnd()};
    // Reseeding without a pause makes a seed based on whole seconds repeat the first four draws.
    Randomize();
    const std::array<double, 4> second = {Rnd(), Rnd(), Rnd(), Rnd()};
    EXPECT_NE(first, second);
}

TEST(RandomizeTest, DrawsDoNotRepeat)
{
    Randomize();
    std::set<double> seen;
    for (int i = 0; i < 10000; ++i)
        seen.insert(Rnd());
    // Among 2^53 values, a chance repeat has odds near 5.5e-9.
    EXPECT_EQ(seen.size(), 10000u);
}

}  // namespace
