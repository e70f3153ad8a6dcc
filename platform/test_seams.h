#pragma once
// Seams for the program itself when a test starts it: values the test puts in the environment.

#include <chrono>
#include <optional>

// Milliseconds, 0 or more, from the environment variable; nothing where it is unset or not a
// whole number.
std::optional<std::chrono::milliseconds> MillisecondsFromEnvironment(const char* variable);
