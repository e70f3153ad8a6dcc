// Japanese line breaking: as many characters as fit, the break moved back over characters that
// may not begin a line or end one.

#include "ui/line_breaking.h"

#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Widths as the program's half-width and full-width characters have them: one or two units.
int bytesWide(std::string_view text)
{
    // Makes a kanji or kana two units and a half-width katakana one, its voicing mark counting as
    // one more.
    return ShiftJisLength(text);
}

struct BreakCase {
    const char* name;
    const char* text;
    // In the units of bytesWide, not in characters: 10 holds five kana.
    int width;
    // Joined together they give the text back: a blank at a break stays at the end of its line and
    // is not dropped.
    std::vector<std::string> lines;
};

// In "あいうえお。かき" at 10 the five kana fill the line, but "。" would begin the next, so "お" moves down
// with it. A blank counts towards the width: "This program " is 13 units, so at 12 the line ends
// after "This ". Where no break is allowed the width decides, and a line takes at least one
// character even if that is too wide, as "字" at 1, or the text would never be used up.
const BreakCase kCases[] = {
    {"fits on one line", "壁紙を選ぶ", 10, {"壁紙を選ぶ"}},
    {"breaks where the width ends", "あいうえおかきくけこ", 10, {"あいうえお", "かきくけこ"}},
    {"the long-vowel mark keeps the kana before it",
     "このプログラムは壁紙ファイルをイメージから選択することができます",
     34,
     {"このプログラムは壁紙ファイルをイ", "メージから選択することができます"}},
    {"the full stop never starts a line", "あいうえお。かき", 10, {"あいうえ", "お。かき"}},
    {"the comma never starts a line", "あいうえお、かき", 10, {"あいうえ", "お、かき"}},
    {"a small kana never starts a line", "あいうえおっと", 10, {"あいうえ", "おっと"}},
    {"a small katakana never starts a line", "アイウエオャユ", 10, {"アイウエ", "オャユ"}},
    {"a closing bracket never starts a line", "あいうえお」か", 10, {"あいうえ", "お」か"}},
    {"two that may not start move with the one before",
     "あいうえ」。か",
     8,
     {"あいう", "え」。か"}},
    {"an opening bracket never ends a line", "あいう「えお」", 8, {"あいう", "「えお」"}},
    {"half-width characters count one, their marks stay",
     "ｽﾗｲﾄﾞｼｮｰ表示",
     6,
     {"ｽﾗｲﾄﾞ", "ｼｮｰ表", "示"}},
    {"no place to keep the rules: breaks at the width", "ーーーーーー", 6, {"ーーー", "ーーー"}},
    {"one character wider than the line stands alone", "字字", 1, {"字", "字"}},
    {"empty text has no line", "", 10, {}},
    {"a word is never broken: the line ends after a blank",
     "This program lets you choose",
     12,
     {"This ", "program ", "lets you ", "choose"}},
    {"a blank never starts a line, also where a word is cut", "ab cd", 2, {"ab ", "cd"}},
    {"accented letters and the apostrophe keep their word together",
     "fond d\u2019\u00E9cran",
     8,
     {"fond ", "d\u2019\u00E9cran"}},
    {"a word wider than the line breaks at the width",
     "Hintergrundbild",
     6,
     {"Hinter", "grundb", "ild"}},
    {"Latin letters among Japanese stay together", "壁紙WIN.INIを", 9, {"壁紙", "WIN.INIを"}},
};

TEST(LineBreaking, BreaksByTheJapaneseRules)
{
    // The measure is handed in as a function, so the expected breaks depend on no font.
    for (const BreakCase& c : kCases)
        EXPECT_EQ(BreakLines(c.text, c.width, bytesWide), c.lines) << c.name;
}

// Checks the two rules on single characters, apart from widths and from moving a break back.
TEST(LineBreaking, CharactersThatMayNotBeginOrEndALine)
{
    struct Row {
        const char* name;
        // One whole code point, not a byte of its UTF-8 form.
        char32_t c;
        bool mayStart;
        bool mayEnd;
    };
    // A break needs both answers: the character before it may end a line and the one after it may
    // start one. Closing marks, small kana and the long-vowel mark fail only the second, opening
    // brackets only the first. The ideographic space may do both, unlike the plain blank, which
    // kCases keeps off the start of a line.
    const Row rows[] = {
        {"kanji", U'壁', true, true},
        {"hiragana", U'あ', true, true},
        {"long-vowel mark", U'ー', false, true},
        {"half-width long-vowel mark", U'ｰ', false, true},
        {"full stop", U'。', false, true},
        {"comma", U'、', false, true},
        {"small tsu", U'っ', false, true},
        {"small katakana ya", U'ャ', false, true},
        {"closing corner bracket", U'」', false, true},
        {"opening corner bracket", U'「', true, false},
        {"opening parenthesis", U'（', true, false},
        {"iteration mark", U'々', false, true},
        {"ideographic space", U'　', true, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MayStartLine(row.c), row.mayStart) << row.name;
        EXPECT_EQ(MayEndLine(row.c), row.mayEnd) << row.name;
    }
}

}  // namespace
