#pragma once
// UTF-8 decoding and the case-blind comparison of names, shared by the path mapping, the
// directory enumeration, the profile files and the Shift-JIS length.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// One character decoded at a position of a text; length 0 marks a byte that does not start a
// valid UTF-8 sequence (overlong forms, surrogates and values beyond U+10FFFF included).
struct Utf8Char {
    char32_t code;
    std::size_t length;
};

Utf8Char DecodeUtf8(std::string_view text, std::size_t pos);
bool IsValidUtf8(std::string_view text);

// The form a character is compared in: its upper case after its lower case, so that every
// case variant of a letter (K, k and the Kelvin sign; s and the long s) meets in one value.
char32_t FoldCase(char32_t code);

// The folded characters of a text; an invalid byte stands for itself, above every character.
std::u32string FoldedKey(std::string_view text);

bool EqualsCaseBlind(std::string_view a, std::string_view b);

// ASCII letters alone, whatever the process's locale, for names that are ASCII by nature: drive
// letters, the desktops' names, the record "(None)". Other bytes stand for themselves.
constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
constexpr char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
constexpr bool IsAsciiLetter(char c)
{
    return LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z';
}
constexpr bool EqualsAsciiCaseBlind(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, {}, LowerAscii, LowerAscii);
}
// Nothing is contained in a text: an empty part is never found. (std::search rather than
// its ranges form, whose result clang 14, which builds the fuzz targets, cannot take.)
constexpr bool ContainsAsciiCaseBlind(std::string_view text, std::string_view part)
{
    const auto same = [](char x, char y) { return LowerAscii(x) == LowerAscii(y); };
    return !part.empty() &&
        std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}
