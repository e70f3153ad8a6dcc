/*
 * Checks the conversions between numbers and text and the rounding to whole numbers, each against
 * a table of inputs and expected results. The loops use EXPECT rather than ASSERT, so a failing
 * row is reported by its name and the rows after it still run. The tables are constant and the
 * tests share no changing state, so their order does not matter.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Only ever an input in the tables: NaN compares unequal to itself, so EXPECT_EQ could not match
// it as an expected value. Infinity can stand on either side.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct StrCase {
    const char* name;
    double value;
    const char* text;
};

// The widened 0.1f is not the double nearest 0.1, so it takes 17 digits to tell it apart. Plain
// notation ends below 1e15 at the top and at 0.0001 at the bottom.
const StrCase kStrCases[] = {
    {"zero has a leading blank", 0, " 0"},
    {"negative zero is zero", -0.0, " 0"},
    {"small positive", 2, " 2"},
    {"negative has its sign", -120, "-120"},
    {"whole single without point", double(1440.0f), " 1440"},
    {"largest 16-bit", 32767, " 32767"},
    {"fraction without leading zero", 0.5, " .5"},
    {"negative fraction", -2.5, "-2.5"},
    {"shortest form of a double", 0.1, " .1"},
    {"single widened to double", double(0.1f), " .10000000149011612"},
    {"fifteen digits stay plain", 123456789012345.0, " 123456789012345"},
    {"1e15 takes an exponent", 1e15, " 1E+15"},
    {"huge takes an exponent", -1e30, "-1E+30"},
    {"tiny takes an exponent", 1e-5, " 1E-05"},
    {"smallest plain fraction", 0.0001, " .0001"},
    {"infinity", kInf, " Infinity"},
    {"not a number", kNaN, "NaN"},
};

TEST(StrTest, WritesTheShortestFormWithBlankOrSign)
{
    for (const StrCase& c : kStrCases)
        EXPECT_EQ(Str(c.value), c.text) << c.name;
}

struct ValCase {
    const char* name;
    // A std::string because some rows are built by concatenation; a pointer into such a temporary
    // would dangle.
    std::string text;
    double value;
};

// Reading stops at the first character that cannot continue the number, so "1e30" gives 1 and
// "0x1A" gives 0. The 400 nines exceed the largest double, about 1.8e308; the last row, 1e-401,
// lies below the smallest one.
const ValCase kValCases[] = {
    {"digits", "2", 2},
    {"leading blank", " 2", 2},
    {"leading tab and blanks", "\t  7", 7},
    {"negative", "-120", -120},
    {"plus sign", "+3", 3},
    {"negative fraction with rest", " -2.5x", -2.5},
    {"not a number", "abc", 0},
    {"empty", "", 0},
    {"sign alone", "-", 0},
    {"point alone", ".", 0},
    {"blank between sign and digits", "- 2", 0},
    {"no exponent", "1e30", 1},
    {"no upper-case exponent", "2E+5", 2},
    {"fraction without leading digit", ".5", 0.5},
    {"negative fraction without digit", "-.25", -0.25},
    {"point without fraction", "5.", 5},
    {"digits then text", "12abc", 12},
    {"comma ends the number", "1,5", 1},
    {"no hexadecimal", "0x1A", 0},
    {"blank ends the number", "1 2", 1},
    {"fraction", "3.14159", 3.14159},
    {"negative zero is zero", "-0", 0},
    {"more digits than a double holds", "12345678901234567890123", 12345678901234567890123.0},
    {"huge overflows to infinity", std::string(400, '9'), kInf},
    {"huge negative", "-" + std::string(400, '9'), -kInf},
    {"underflow is zero", "0." + std::string(400, '0') + "1", 0},
};

TEST(ValTest, ReadsAsFarAsANumberGoes)
{
    for (const ValCase& c : kValCases) {
        const double got = Val(c.text);
        EXPECT_EQ(got, c.value) << c.name;
        // -0.0 == 0 is true, so the comparison above cannot see a negative zero; the sign bit can.
        EXPECT_FALSE(std::signbit(got) && got == 0) << c.name << ": negative zero";
    }
}

TEST(ValTest, ReadsBackWhatStrWrites)
{
    // Only values that Str writes without an exponent: 1e15 becomes " 1E+15", which Val would read
    // as 1.
    const double values[] = {
        0, 2, -120, 1440, 0.5, -2.5, 0.1, double(0.1f), 123456.75, -0.0001, 999999999999999.0};
    for (double value : values)
        EXPECT_EQ(Val(Str(value)), value) << Str(value);
}

struct RoundCase {
    const char* name;
    double value;
    double rounded;
};

// Since -0.0 equals 0, the row for -0.5 accepts a zero of either sign.
const RoundCase kRoundCases[] = {
    {"half down to even zero", 0.5, 0},
    {"half up to even two", 1.5, 2},
    {"half down to even two", 2.5, 2},
    {"negative half to zero", -0.5, 0},
    {"negative half to minus two", -1.5, -2},
    {"negative half down to minus two", -2.5, -2},
    {"below half", 2.4999, 2},
    {"above half", 2.5001, 3},
    {"negative above half", -2.6, -3},
    {"whole stays", -7, -7},
    {"large whole stays", 1e300, 1e300},
    {"infinity stays", kInf, kInf},
};

TEST(RoundHalfEvenTest, RoundsHalvesToTheEvenNeighbour)
{
    for (const RoundCase& c : kRoundCases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.name;
}

struct IntegerCase {
    const char* name;
    double value;
    // Judged after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and does not.
    bool fits16;
    // Where the value does not fit, the limit on its side; for NaN, 0.
    int16_t cint;
    bool fits32;
    int32_t clng;
};

// -2147483647 - 1 is spelled so because 2147483648 does not fit a 32-bit int, and the minus
// applies only after the literal has its type.
const IntegerCase kIntegerCases[] = {
    {"small", 2.5, true, 2, true, 2},
    {"negative", -3.5, true, -4, true, -4},
    {"16-bit top", 32767.4, true, 32767, true, 32767},
    {"rounds past 16-bit top", 32767.5, false, 32767, true, 32768},
    {"16-bit bottom by even rounding", -32768.5, true, -32768, true, -32768},
    {"below 16-bit bottom", -32768.51, false, -32768, true, -32769},
    {"32-bit top by even rounding", 2147483646.5, false, 32767, true, 2147483646},
    {"rounds past 32-bit top", 2147483647.5, false, 32767, false, 2147483647},
    {"32-bit bottom by even rounding", -2147483648.5, false, -32768, true, -2147483647 - 1},
    {"huge", 1e30, false, 32767, false, 2147483647},
    {"huge negative", -1e30, false, -32768, false, -2147483647 - 1},
    {"infinity", kInf, false, 32767, false, 2147483647},
    {"not a number", kNaN, false, 0, false, 0},
};

TEST(IntegerConversionTest, RoundsAndSaturates)
{
    for (const IntegerCase& c : kIntegerCases) {
        EXPECT_EQ(FitsInt16(c.value), c.fits16) << c.name;
        EXPECT_EQ(CInt(c.value), c.cint) << c.name;
        EXPECT_EQ(FitsInt32(c.value), c.fits32) << c.name;
        EXPECT_EQ(CLng(c.value), c.clng) << c.name;
    }
}

}  // namespace
