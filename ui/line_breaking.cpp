#include "ui/line_breaking.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cstddef>

namespace {

// Characters that may not begin a line: a blank, closing brackets and quotes, the Japanese and
// Western stops and commas, the middle dot, the long-vowel marks, the small kana, the iteration
// marks.
constexpr std::u32string_view kNoLineStart =
    U" )]}〕〉》」』】〙〗〟’”｠»）］｝｣"
    U"、。，．､｡,.:;?!：；？！‼⁇⁈⁉・･"
    U"ーｰ‐゠–〜～"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
    U"ｧｨｩｪｫｬｭｮｯ"
    U"ヽヾゝゞ々〻゛゜ﾞﾟ";

// Characters that may not end a line: opening brackets and quotes.
constexpr std::u32string_view kNoLineEnd = U"([{〔〈《「『【〘〖〝‘“｟«（［｛｢";

// Letters, digits and signs of the scripts written with blanks between words (Latin, Greek,
// Cyrillic, ...) and the apostrophe: a line never breaks between two of them, inside a word.
bool inWord(char32_t c)
{
    return (c > U' ' && c < 0x2000) || c == U'\u2019';
}

struct Piece {
    char32_t code;
    std::size_t offset;
};

std::vector<Piece> characters(std::string_view text)
{
    std::vector<Piece> pieces;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = DecodeUtf8(text, pos);
        const std::size_t length = c.length == 0 ? 1 : c.length;
        pieces.push_back({c.length == 0 ? char32_t(0xFFFD) : c.code, pos});
        pos += length;
    }
    return pieces;
}

}  // namespace

bool MayStartLine(char32_t c)
{
    return kNoLineStart.find(c) == std::u32string_view::npos;
}

bool MayEndLine(char32_t c)
{
    return kNoLineEnd.find(c) == std::u32string_view::npos;
}

// Fills each line as far as it fits, then moves the break back over the characters the rules
// keep together.
std::vector<std::string> BreakLines(std::string_view text, int width,
                                    const std::function<int(std::string_view)>& measure)
{
    const std::vector<Piece> pieces = characters(text);
    const std::size_t count = pieces.size();
    const auto offsetOf = [&](std::size_t i) { return i < count ? pieces[i].offset : text.size(); };
    const auto piece = [&](std::size_t from, std::size_t to) {
        return text.substr(offsetOf(from), offsetOf(to) - offsetOf(from));
    };
    const auto breakable = [&](std::size_t at) {
        const char32_t before = pieces[at - 1].code, after = pieces[at].code;
        return MayEndLine(before) && MayStartLine(after) && !(inWord(before) && inWord(after));
    };

    std::vector<std::string> lines;
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start + 1;
        while (end < count && measure(piece(start, end + 1)) <= width)
            ++end;
        if (end < count) {
            std::size_t at = end;
            while (at > start + 1 && !breakable(at))
                --at;
            if (breakable(at))
                end = at;
        }
        // Blanks end the line they follow, whatever its width: they show nothing there.
        while (end < count && pieces[end].code == U' ')
            ++end;
        lines.emplace_back(piece(start, end));
        start = end;
    }
    return lines;
}
