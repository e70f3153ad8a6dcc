// The length a text would have in Shift-JIS, for the width rules that count its bytes.

#include "platform/runtime.h"
#include "platform/utf8.h"

namespace {

// ASCII and the half-width katakana take one byte in Shift-JIS, every other character two.
int shiftJisBytes(char32_t code)
{
    const bool halfWidthKatakana = code >= 0xFF61 && code <= 0xFF9F;
    return code <= 0x7F || halfWidthKatakana ? 1 : 2;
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
