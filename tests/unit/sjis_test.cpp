/*
 * Checks ShiftJisLength against a table of UTF-8 strings, some malformed on purpose, and the
 * length expected for each. A single test walks the table, so a new case needs only a new row.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LengthCase {
    const char* name;
    std::string text;
    // Counted in Shift-JIS bytes, not in characters or UTF-8 bytes.
    int length;
};

// The caption row adds up as 4 full-width characters (8), 5 half-width katakana with the voicing
// mark counted apart (5) and a last kanji (2), 15 in all. Bytes that form no valid UTF-8 count one
// each, so the three-byte surrogate gives 3. The stray byte's literal is split because "\x80b"
// would read b as another hex digit.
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
    {"Latin-1 letter, narrow as the Latin alphabet", "\u00E4", 1},
    {"a German word with a sharp s", "Gr\u00FC\u00DFe", 5},
    {"a French caption", "R\u00E9p\u00E9ter le diaporama ", 21},
    {"Latin Extended-A letter", "\u0142", 1},
    {"capital sharp s of Latin Extended Additional", "\u1E9E", 1},
    {"no-break space", "\u00A0", 1},
    {"guillemets", "\u00AB\u00BB", 2},
    {"multiplication sign, full-width in Shift-JIS", "\u00D7", 2},
    {"degree and section signs, full-width in Shift-JIS", "\u00B0\u00A7", 4},
    {"Greek letter, full-width in Shift-JIS", "\u03B1", 2},
    {"Cyrillic letter, full-width in Shift-JIS", "\u0416", 2},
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

TEST(ShiftJisLengthTest, CountsOneByteForASCIIHalfWidthKatakanaAndLatinLetters)
{
    // EXPECT_EQ lets the loop go on after a mismatch, so one run names every failing row.
    for (const LengthCase& c : kLengthCases)
        EXPECT_EQ(ShiftJisLength(c.text), c.length) << c.name;
}

}  // namespace
