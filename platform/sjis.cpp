// The length a text would have in Shift-JIS, for the width rules that count its bytes.

#include "platform/runtime.h"
#include "platform/utf8.h"

#include <string_view>

namespace {

// The signs of Latin-1 that Shift-JIS has, all of them full-width: ¢ £ § ¨ ¬ ° ± ´ ¶ × ÷.
constexpr std::u32string_view kFullWidthLatin1 =
    U"\u00A2\u00A3\u00A7\u00A8\u00AC\u00B0\u00B1\u00B4\u00B6\u00D7\u00F7";

// A letter of the Latin alphabet that Shift-JIS does not have (é, ß, ł, ẞ) is as narrow as the
// ones it has: a translation's caption is measured as its Latin letters are drawn.
bool isNarrowLatin(char32_t code)
{
    const bool latin = (code >= 0xA0 && code <= 0x24F) || (code >= 0x1E00 && code <= 0x1EFF);
    return latin && kFullWidthLatin1.find(code) == std::u32string_view::npos;
}

// ASCII, the half-width katakana and the narrow Latin letters take one byte, every other
// character two.
int shiftJisBytes(char32_t code)
{
    const bool halfWidthKatakana = code >= 0xFF61 && code <= 0xFF9F;
    return code <= 0x7F || halfWidthKatakana || isNarrowLatin(code) ? 1 : 2;
}

}  // namespace

// Counts the Shift-JIS bytes of a UTF-8 text; a byte that is not valid UTF-8 counts as one.
int ShiftJisLength(std::string_view utf8)
{
    int length = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Char c = DecodeUtf8(utf8, pos);
        if (c.length == 0) {
            ++length;
            ++pos;
        } else {
            length += shiftJisBytes(c.code);
            pos += c.length;
        }
    }
    return length;
}
