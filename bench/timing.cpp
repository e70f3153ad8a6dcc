// Times of repeated runs, measured on the monotonic clock.

#include "bench/timing.h"

#include <algorithm>
#include <ctime>

// The monotonic clock in nanoseconds.
int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The middle value; the mean of the two middle ones for an even count; 0 for none.
double MedianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2;
}

double MinOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double TimeOnce(const std::function<void()>& work)
{
    const int64_t start = MonotonicNanoseconds();
    work();
    return double(MonotonicNanoseconds() - start) / 1e6;
}

std::vector<double> Paired::ratios() const
{
    std::vector<double> r;
    for (size_t i = 0; i < times.size() && i < floors.size(); ++i)
        r.push_back(floors[i] > 0 ? times[i] / floors[i] : 0);
    return r;
}

// The floor and the contender side by side, round after round.
Paired RunPaired(const std::function<void()>& floor, const std::function<void()>& contender,
                 int rounds, bool warm)
{
    Paired paired;
    for (int round = 0; round < rounds; ++round) {
        floor();
        paired.floors.push_back(TimeOnce(floor));
        if (warm)
            contender();
        paired.times.push_back(TimeOnce(contender));
    }
    return paired;
}

// Each round runs the contenders in order, each once untimed and once timed.
std::vector<double> RoundRobinMedians(const std::vector<std::function<void()>>& contenders,
                                      int rounds)
{
    std::vector<std::vector<double>> times(contenders.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            contenders[i]();
            times[i].push_back(TimeOnce(contenders[i]));
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& series : times)
        medians.push_back(MedianOf(series));
    return medians;
}
