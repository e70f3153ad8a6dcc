// Medians of repeated runs, measured on the monotonic clock.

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

// Each round runs the contenders in order, each once untimed and once timed.
std::vector<double> RoundRobinMedians(const std::vector<std::function<void()>>& contenders,
                                      int rounds)
{
    std::vector<std::vector<double>> times(contenders.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            contenders[i]();
            const int64_t start = MonotonicNanoseconds();
            contenders[i]();
            times[i].push_back(double(MonotonicNanoseconds() - start) / 1e6);
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& series : times)
        medians.push_back(MedianOf(series));
    return medians;
}
