// The runtime's conversions between numbers and text, and its rounding to 16/32-bit integers.

#include "platform/runtime.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Magnitudes in this range are written in plain decimals, others with an exponent, as the
// runtime prints a double; plain decimals are what Val reads back.
constexpr double kPlainLow = 1e-4;
constexpr double kPlainHigh = 1e15;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The shortest text of a positive finite magnitude that reads back as the same double.
std::string shortestMagnitude(double magnitude)
{
    char text[64];
    const bool plain = magnitude >= kPlainLow && magnitude < kPlainHigh;
    const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
    const auto result = std::to_chars(text, text + sizeof text, magnitude, format);
    std::string out(text, result.ptr);
    if (!plain) {
        out[out.find('e')] = 'E';
    } else if (out.size() > 1 && out[0] == '0' && out[1] == '.') {
        // The runtime writes fractions without the zero before the point: " .5".
        out.erase(0, 1);
    }
    return out;
}

template <typename Int>
bool fitsRounded(double value)
{
    const double rounded = RoundHalfEven(value);
    return rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<Int>::max());
}

template <typename Int>
Int saturatingRound(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = RoundHalfEven(value);
    if (rounded <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(rounded);
}

}  // namespace

// Number to text with a leading blank for 0 and above.
std::string Str(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? " Infinity" : "-Infinity";
    if (value == 0)
        return " 0";
    std::string text(1, value < 0 ? '-' : ' ');
    text += shortestMagnitude(std::fabs(value));
    return text;
}

// Text to number as far as a sign, digits and a decimal fraction go; no exponent is read.
double Val(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t start = pos;
    bool wholePartNonZero = false;
    while (pos < text.size() && isDigit(text[pos])) {
        wholePartNonZero = wholePartNonZero || text[pos] != '0';
        ++pos;
    }
    std::size_t digits = pos - start;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++digits;
            ++pos;
        }
    }
    if (digits == 0)
        return 0;
    double magnitude = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + pos, magnitude,
                                        std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range)
        magnitude = wholePartNonZero ? std::numeric_limits<double>::infinity() : 0.0;
    if (magnitude == 0)
        return 0;
    return negative ? -magnitude : magnitude;
}

// Rounds to the nearest integer, a half to the even neighbour.
double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction < 0.5)
        return floor;
    if (fraction > 0.5)
        return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// Whether the rounded value is within -32768 to 32767.
bool FitsInt16(double value)
{
    return fitsRounded<int16_t>(value);
}

// Whether the rounded value is within the 32-bit signed range.
bool FitsInt32(double value)
{
    return fitsRounded<int32_t>(value);
}

// Rounds to a 16-bit integer, saturating at its limits.
int16_t CInt(double value)
{
    return saturatingRound<int16_t>(value);
}

// Rounds to a 32-bit integer, saturating at its limits.
int32_t CLng(double value)
{
    return saturatingRound<int32_t>(value);
}
