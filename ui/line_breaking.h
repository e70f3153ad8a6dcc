#pragma once
// Breaking a Japanese text into lines as Japanese text drawing does: as many characters as fit
// on a line, except that no line may start with a character that closes (a closing bracket,
// "。", "、", the long-vowel mark "ー", a small kana, an iteration mark) and none may end with
// an opening bracket; such a character moves to the next line with the one it keeps company.
// A text written with blanks between its words (a translation) breaks after a blank only.
// Pure logic: the width of a piece of text is measured by the caller.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

bool MayStartLine(char32_t c);
bool MayEndLine(char32_t c);

// The lines of a UTF-8 text, each no wider than `width` as `measure` gives it unless one
// character alone is wider; where the rules cannot be kept in a line, it breaks at the width.
std::vector<std::string> BreakLines(std::string_view text, int width,
                                    const std::function<int(std::string_view)>& measure);
