#pragma once
// The program's environment variables: the session's, and the seams a test that starts the
// program puts there.

#include <chrono>
#include <optional>
#include <string>

// The variable's value, or "" where it is unset.
std::string EnvironmentValue(const char* name);

// Milliseconds, 0 or more, from the environment variable; nothing where it is unset or not a
// whole number.
std::optional<std::chrono::milliseconds> MillisecondsFromEnvironment(const char* variable);
