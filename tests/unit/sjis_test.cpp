/*
 * Checks ShiftJisLength, which takes UTF-8 text and gives a byte count, against a table of texts
 * with known lengths. The rows cover plain and mixed text, both edges of the half-width katakana
 * range, and malformed UTF-8, where each bad byte counts one.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LengthCase {
    const char* name;
    std::string text;
    int length;
};

// The mixed caption is 4 full-width characters (8), 5 half-width (5) and 1 more full-width (2), so
// 15.
const LengthCase kLengthCases[] = {
    {"empty", "", 0},
    {"ASCII", "abc 9", 5},
    {"DEL is ASCII", "\x7F", 1},
    {"caption with half-width katakana", "表示するｲﾒｰｼﾞ数", 15},
    {"full-width letters and a blank", "ＭＵＲＡＬＯ ", 13},
    {"first half-width katakana", "\uFF61", 1},
    {"last half-width katakana", "\uFF9F", 1},
    {"just before the half-width range", "\uFF60", 2},
    {"just after the half-width range", "\uFFA0", 2},
    {"Latin-1 letter", "\u00E4", 2},
    {"character beyond the BMP", "\U0001F600", 2},
    {"stray continuation byte",
     "a\x80"
     "b",
     3},
    {"invalid lead byte", "\xFF", 1},
    {"cut sequence", "\xE3\x81", 2},
    {"overlong slash", "\xC0\xAF", 2},
    {"surrogate", "\xED\xA0\x80", 3},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
};

TEST(ShiftJisLengthTest, CountsOneByteForASCIIAndHalfWidthKatakana)
{
    for (const LengthCase& c : kLengthCases)
        EXPECT_EQ(ShiftJisLength(c.text), c.length) << c.name;
}

}  // namespace
