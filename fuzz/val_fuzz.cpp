// Val and Str on arbitrary text and numbers. Val is checked against the C library reading
// the same prefix (blanks, a sign, digits, a point, digits: no exponent, no hexadecimal),
// which rounds correctly, so the two must agree exactly; the rounding conversions must stay
// within their types; and Str of a number in the range it writes without an exponent reads
// back through Val as the same number.

#include "fuzz/fuzz_support.h"
#include "platform/runtime.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

using fuzzsupport::require;

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number Val should read: the longest prefix of the accepted form, read by strtod.
double referenceVal(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    const size_t start = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    size_t digits = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos)
        ++digits;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        for (; pos < text.size() && isDigit(text[pos]); ++pos)
            ++digits;
    }
    if (digits == 0)
        return 0;
    const std::string prefix(text.substr(start, pos - start));
    return std::strtod(prefix.c_str(), nullptr);
}

void checkRounding(double value)
{
    const int16_t small = CInt(value);
    const int32_t large = CLng(value);
    if (std::isnan(value)) {
        require(small == 0 && large == 0, "NaN rounds to 0");
        return;
    }
    const double rounded = RoundHalfEven(value);
    require(std::isinf(value) || std::fabs(rounded - value) <= 0.5,
            "rounding moves at most a half");
    if (FitsInt16(value))
        require(double(small) == rounded, "CInt is the rounded value where it fits");
    if (FitsInt32(value))
        require(double(large) == rounded, "CLng is the rounded value where it fits");
}

void checkStrRoundTrip(double value)
{
    const std::string text = Str(value);
    require(!text.empty(), "Str gives text");
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude < 1e-4 || magnitude >= 1e15)
        return;
    require(text[0] == (value < 0 ? '-' : ' '), "Str leads with the sign or a blank");
    require(Val(text) == value, "Val reads back what Str wrote");
}

}  // namespace

// One input: the text for Val, and its first eight bytes as a double for Str.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = Val(text);
    const double expected = referenceVal(text);
    require(value == expected, "Val agrees with strtod on the same prefix");
    require(!std::isnan(value), "Val never gives NaN");
    checkRounding(value);

    if (size >= sizeof(double)) {
        double bits;
        std::memcpy(&bits, data, sizeof bits);
        checkStrRoundTrip(bits);
        checkRounding(bits);
    }
    return 0;
}
