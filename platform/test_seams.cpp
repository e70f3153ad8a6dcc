/*
 * Turns an environment variable's text into a duration with one decimal parse.
 */
#include "platform/test_seams.h"

#include <cstdlib>

std::optional<std::chrono::milliseconds> MillisecondsFromEnvironment(const char* variable)
{
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // For "250ms" end stops at 'm', so trailing text refuses the whole value.
    if (*end != '\0' || value < 0)
        return std::nullopt;
    return std::chrono::milliseconds(value);
}
