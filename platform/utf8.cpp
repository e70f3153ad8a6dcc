// UTF-8 decoding and case folding without a locale of the process: the folding uses the
// C.UTF-8 character tables of the C library, and ASCII alone where they are missing.

#include "platform/utf8.h"

#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace {

constexpr char32_t kInvalidByteBase = 0x110000;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The C.UTF-8 tables, loaded once; null when the C library has none.
locale_t utf8Locale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

char32_t foldAscii(char32_t code)
{
    return code >= U'a' && code <= U'z' ? code - U'a' + U'A' : code;
}

}  // namespace

// Decodes the character starting at pos, rejecting every malformed sequence.
Utf8Char DecodeUtf8(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length;
    char32_t code;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return {lead, 0};
    }
    if (text.size() - pos < length)
        return {lead, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(byte))
            return {lead, 0};
        code = (code << 6) | (byte & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {lead, 0};
    return {code, length};
}

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = DecodeUtf8(text, pos);
        if (c.length == 0)
            return false;
        pos += c.length;
    }
    return true;
}

// Folds one character to the upper case of its lower case.
char32_t FoldCase(char32_t code)
{
    const locale_t locale = utf8Locale();
    if (locale == locale_t(nullptr) || code > 0x10FFFF)
        return foldAscii(code);
    const wint_t lower = towlower_l(static_cast<wint_t>(code), locale);
    return static_cast<char32_t>(towupper_l(lower, locale));
}

// The folded characters of a text, invalid bytes kept apart above all characters.
std::u32string FoldedKey(std::string_view text)
{
    std::u32string key;
    key.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = DecodeUtf8(text, pos);
        if (c.length == 0) {
            key.push_back(kInvalidByteBase + static_cast<unsigned char>(text[pos]));
            ++pos;
        } else {
            key.push_back(c.code < 0x80 ? foldAscii(c.code) : FoldCase(c.code));
            pos += c.length;
        }
    }
    return key;
}

// Compares two texts without regard to letter case.
bool EqualsCaseBlind(std::string_view a, std::string_view b)
{
    return FoldedKey(a) == FoldedKey(b);
}
