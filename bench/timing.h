#pragma once
// Medians of repeated runs. Contenders that are compared run in turn within each round, so
// that a change in the machine's load falls on all of them alike; and each runs twice in a
// row, the second run timed, so that none is measured in the caches its predecessor left
// behind. That is the steady state of a person paging: one page after another.

#include <cstdint>
#include <functional>
#include <vector>

// Nanoseconds of the monotonic clock, the clock the program's first-paint mark uses too.
int64_t MonotonicNanoseconds();

double MedianOf(std::vector<double> values);

// Runs every contender twice per round, timing the second run, and gives each contender's
// median time in milliseconds.
std::vector<double> RoundRobinMedians(const std::vector<std::function<void()>>& contenders,
                                      int rounds);
