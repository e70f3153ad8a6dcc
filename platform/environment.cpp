/*
 * Reads environment variables as text and parses that text into millisecond counts, so unset and
 * empty variables look alike.
 */
#include "platform/environment.h"

#include <cstdlib>

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::optional<std::chrono::milliseconds> MillisecondsFromEnvironment(const char* variable)
{
    const std::string text = EnvironmentValue(variable);
    // Empty text would otherwise pass the check below as 0 ms.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // "250ms" stops at 'm' and is refused whole.
    if (*end != '\0' || value < 0)
        return std::nullopt;
    return std::chrono::milliseconds(value);
}
