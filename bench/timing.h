#pragma once
// Times of repeated runs. A contender and the floor it is compared with run beside each other
// within each round, so that a change in the machine's load falls on both alike; and each
// runs twice in a row, the second run timed, so that none is measured in the caches its
// predecessor left behind. That is the steady state of a person paging: one page after another.

#include <cstdint>
#include <functional>
#include <vector>

// Nanoseconds of the monotonic clock, the clock the program's first-paint mark uses too.
int64_t MonotonicNanoseconds();

double MedianOf(std::vector<double> values);
double MinOf(const std::vector<double>& values);

// Milliseconds of one run of work.
double TimeOnce(const std::function<void()>& work);

// Per round: the contender's time and the time of the floor run just before it.
struct Paired {
    std::vector<double> times;
    std::vector<double> floors;

    std::vector<double> ratios() const;  // time ÷ floor, round by round
};

// Per round: the floor twice, the second timed, then the contender twice, the second timed
// (once only with warm false).
Paired RunPaired(const std::function<void()>& floor, const std::function<void()>& contender,
                 int rounds, bool warm = true);

// Medians of several contenders run in turn within each round, each twice, the second timed.
std::vector<double> RoundRobinMedians(const std::vector<std::function<void()>>& contenders,
                                      int rounds);
