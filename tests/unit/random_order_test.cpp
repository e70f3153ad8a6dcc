#include "gallery/random_order.h"

#include "core/state.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A value MakeRandomOrder never writes, so that untouched entries can be told apart.
constexpr int16_t kUntouched = -7;

class RandomOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        SlideOrder.fill(kUntouched);
    }
    void TearDown() override { ResetSharedState(); }

    std::vector<int16_t> order() const
    {
        return {SlideOrder.begin() + 1, SlideOrder.begin() + 1 + FileCount};
    }
};

// Pearson's statistic of observed counts against equal expected counts.
double chiSquare(const std::vector<int>& counts, int draws)
{
    const double expected = double(draws) / double(counts.size());
    double sum = 0;
    for (int observed : counts)
        sum += (observed - expected) * (observed - expected) / expected;
    return sum;
}

struct PermutationCase {
    const char* name;
    int16_t fileCount;
};

// Names the row in failure messages.
void PrintTo(const PermutationCase& row, std::ostream* out)
{
    *out << row.name;
}

class RandomOrderPermutation : public RandomOrderTest,
                               public ::testing::WithParamInterface<PermutationCase> {};

}  // namespace

TEST_P(RandomOrderPermutation, FillsOnlyTheListedPositionsWithEveryNumberOnce)
{
    FileCount = GetParam().fileCount;
    MakeRandomOrder();

    std::vector<int> seen(FileCount + 1, 0);
    for (int i = 1; i <= FileCount; ++i) {
        const int16_t number = SlideOrder[i];
        ASSERT_GE(number, 1) << "position " << i;
        ASSERT_LE(number, FileCount) << "position " << i;
        ++seen[number];
    }
    for (int n = 1; n <= FileCount; ++n)
        EXPECT_EQ(seen[n], 1) << "file number " << n;

    // With no files only the first entry is written, and it names file 1.
    const int firstUntouched = FileCount == 0 ? 2 : FileCount + 1;
    if (FileCount == 0) {
        EXPECT_EQ(SlideOrder[1], 1);
    }
    EXPECT_EQ(SlideOrder[0], kUntouched);
    for (int i = firstUntouched; i <= FileBufferSize; ++i)
        ASSERT_EQ(SlideOrder[i], kUntouched) << "position " << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, RandomOrderPermutation,
                         ::testing::Values(PermutationCase{"Empty", 0}, PermutationCase{"One", 1},
                                           PermutationCase{"Two", 2}, PermutationCase{"Seven", 7},
                                           PermutationCase{"FullBuffer", FileBufferSize}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RandomOrderTest, ConsecutiveCallsGiveDifferentOrders)
{
    // Two equal orders of 20 files by chance: about 1 in 2.4e18.
    FileCount = 20;
    MakeRandomOrder();
    for (int pass = 1; pass <= 10; ++pass) {
        const std::vector<int16_t> previous = order();
        MakeRandomOrder();
        EXPECT_NE(order(), previous) << "pass " << pass;
    }
}

TEST_F(RandomOrderTest, FirstSlideIsUniformOverTheFiles)
{
    FileCount = 10;
    constexpr int kCalls = 20000;
    std::vector<int> counts(FileCount, 0);
    for (int call = 0; call < kCalls; ++call) {
        MakeRandomOrder();
        ++counts[SlideOrder[1] - 1];
    }
    // Upper 1e-6 quantile of chi-square with 9 degrees of freedom.
    EXPECT_LT(chiSquare(counts, kCalls), 44.81);
}

TEST_F(RandomOrderTest, EveryPermutationOfThreeFilesIsEquallyLikely)
{
    FileCount = 3;
    constexpr int kCalls = 12000;
    std::map<std::vector<int16_t>, int> seen;
    for (int call = 0; call < kCalls; ++call) {
        MakeRandomOrder();
        ++seen[order()];
    }
    ASSERT_EQ(seen.size(), 6u);
    std::vector<int> counts;
    for (const auto& [permutation, count] : seen)
        counts.push_back(count);
    // Upper 1e-6 quantile of chi-square with 5 degrees of freedom.
    EXPECT_LT(chiSquare(counts, kCalls), 35.89);
}
