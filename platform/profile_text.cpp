// The text of a profile: lines read one at a time, whatever their line ends, the first section
// and key of a name found case-blind, and the edit of one key that keeps every other byte.

#include "platform/profile_text.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

enum class LineKind { Other, Comment, Section, Key };

// One line of a profile, as offsets into the file's bytes.
struct ProfileLine {
    std::size_t begin;  // its first byte
    std::size_t end;    // the end of its text, where its line end starts
    std::size_t next;   // the first byte after its line end
    LineKind kind;
    std::string_view name;   // section or key name, blanks around it dropped
    std::string_view value;  // a key's value, blanks around it dropped
};

namespace {

using Line = ProfileLine;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultLineEnd = "\n";

// Where a section and a key stand: the first of each name counts.
struct Location {
    std::optional<Line> section;
    std::optional<Line> key;
    Line lastEntry{};  // the section's last key line, or its header
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view withoutTrailingBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view withoutLeadingBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// A value in matching single or double quotes is read without them.
std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// What a value written as it stands would read back as.
std::string_view readsBackAs(std::string_view value)
{
    return unquoted(trimmed(value));
}

std::size_t bodyStart(std::string_view content)
{
    return content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

Line classify(std::string_view content, std::size_t begin, std::size_t end, std::size_t next)
{
    Line line{begin, end, next, LineKind::Other, {}, {}};
    const std::string_view text = trimmed(content.substr(begin, end - begin));
    if (text.empty())
        return line;
    if (text.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (text.front() == '[') {
        const std::size_t close = text.find(']');
        line.kind = LineKind::Section;
        line.name = trimmed(text.substr(1, close == std::string_view::npos ? close : close - 1));
    } else if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = trimmed(text.substr(0, equals));
        line.value = trimmed(text.substr(equals + 1));
    }
    return line;
}

// The lines of a file whose lines end in CR LF, LF or CR alone, in any mixture, one at a
// time: no reader or writer holds a table of every line, so that a file of millions of empty
// lines costs no more than its bytes.
class LineReader {
public:
    explicit LineReader(std::string_view content) : content_(content), pos_(bodyStart(content)) {}

    bool next(Line& line)
    {
        if (pos_ >= content_.size())
            return false;
        const char* const data = content_.data();
        std::size_t end = pos_;
        while (end < content_.size() && !isLineEnd(data[end]))
            ++end;
        std::size_t next = end;
        if (next < content_.size())
            next += content_.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        line = classify(content_, pos_, end, next);
        pos_ = next;
        return true;
    }

private:
    std::string_view content_;
    std::size_t pos_;
};

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Case-blind equality, without the folded copies where both names are plain ASCII.
bool sameName(std::string_view a, std::string_view b)
{
    if (isAscii(a) && isAscii(b))
        return EqualsAsciiCaseBlind(a, b);
    return EqualsCaseBlind(a, b);
}

// A hash of the folded name, equal for names that are equal case-blind.
uint64_t nameHash(std::string_view name)
{
    uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](char32_t code) {
        hash ^= code;
        hash *= 1099511628211ull;
    };
    if (isAscii(name)) {
        for (const char c : name)
            add(static_cast<char32_t>(UpperAscii(c)));
    } else {
        for (const char32_t code : FoldedKey(name))
            add(code);
    }
    return hash;
}

// One pass over the file: the first section of the name, its first key of the name, and the
// section's last key line (where a new key goes). The pass ends with the section.
Location locate(std::string_view content, std::string_view section, std::string_view key)
{
    Location location;
    LineReader lines(content);
    Line line;
    while (lines.next(line)) {
        if (!location.section) {
            if (line.kind == LineKind::Section && sameName(line.name, section)) {
                location.section = line;
                location.lastEntry = line;
            }
            continue;
        }
        if (line.kind == LineKind::Section)
            break;
        if (line.kind != LineKind::Key)
            continue;
        location.lastEntry = line;
        if (!location.key && sameName(line.name, key))
            location.key = line;
    }
    return location;
}

// The line end the file already uses, for the lines a write adds.
std::string_view lineEndOf(std::string_view content)
{
    const std::size_t pos = content.find_first_of("\r\n");
    if (pos == std::string_view::npos)
        return kDefaultLineEnd;
    if (content[pos] == '\n')
        return "\n";
    return content.compare(pos, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

// The line end of a key line added after the anchor. A lone CR written just before a line
// that starts with LF (an empty line in a file of mixed line ends) would join it into one
// CR LF and swallow that line, so there the line takes the anchor's own line end instead.
std::string_view lineEndBefore(std::string_view content, const Line& anchor,
                               std::string_view lineEnd)
{
    if (lineEnd == "\r" && content.substr(anchor.next).starts_with('\n'))
        return content.substr(anchor.end, anchor.next - anchor.end);
    return lineEnd;
}

}  // namespace

// Names and values that would not read back as written (they would split or end the line, the
// section name or the key name) are refused.
bool IsStorableProfileEntry(std::string_view section, std::string_view key, std::string_view value)
{
    const auto hasLineEnd = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasLineEnd(section) || hasLineEnd(key) || hasLineEnd(value))
        return false;
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
        !key.starts_with(';') && !key.starts_with('[');
}

// The text stored for a value. One that would lose more than its leading blanks when read
// (a trailing blank, as in a directory named "blank ", or quotes of its own) is written in
// double quotes, which the reader strips. Leading blanks alone stay unquoted: the numbers of
// the settings file carry one (" 2"), and a reader that drops it reads the same number.
std::string StoredProfileValue(std::string_view value)
{
    const bool endsInBlank = !value.empty() && isBlank(value.back());
    if (!endsInBlank && readsBackAs(value) == withoutLeadingBlanks(value))
        return std::string(value);
    std::string quoted = "\"";
    quoted.append(value).append("\"");
    return quoted;
}

// The file with one key set: its value replaced in place, or the key added after the last key
// of its section, or the section added at the end. Every other byte stays as it was.
std::string WithProfileValue(std::string_view content, std::string_view section,
                             std::string_view key, std::string_view value)
{
    const Location location = locate(content, section, key);
    const std::string_view lineEnd = lineEndOf(content);
    std::string result;
    result.reserve(content.size() + section.size() + key.size() + value.size() + 8);
    if (location.key) {
        // The key keeps its spelling and indentation; the rest of the line becomes =value.
        const Line& line = *location.key;
        const auto nameEnd =
            static_cast<std::size_t>(line.name.data() - content.data()) + line.name.size();
        result.append(content.substr(0, nameEnd)).append("=").append(value);
        result.append(content.substr(line.end));
    } else if (location.section) {
        const Line& anchor = location.lastEntry;
        const std::string keyLine = std::string(key) + "=" + std::string(value);
        result.append(content.substr(0, anchor.next));
        if (anchor.next == anchor.end)
            result.append(lineEnd).append(keyLine);
        else
            result.append(keyLine).append(lineEndBefore(content, anchor, lineEnd));
        result.append(content.substr(anchor.next));
    } else {
        result.append(content);
        if (result.size() > bodyStart(content) && !isLineEnd(result.back()))
            result.append(lineEnd);
        result.append("[").append(section).append("]").append(lineEnd);
        result.append(key).append("=").append(value).append(lineEnd);
    }
    return result;
}

// Blanks around a name are dropped.
std::string_view TrimmedProfileName(std::string_view name)
{
    return trimmed(name);
}

std::string_view WithoutTrailingBlanks(std::string_view text)
{
    return withoutTrailingBlanks(text);
}

// One pass to the key; its value without quotes.
std::optional<std::string> FindProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key)
{
    const Location location = locate(content, section, key);
    if (!location.key)
        return std::nullopt;
    return std::string(unquoted(location.key->value));
}

// Indexes every key line of the first section of each name.
IndexedProfile::IndexedProfile(std::string content) : content_(std::move(content))
{
    std::unordered_map<uint64_t, std::vector<uint32_t>> sectionsByHash;
    LineReader lines(content_);
    Line line;
    std::optional<uint32_t> current;
    while (lines.next(line)) {
        if (line.kind == LineKind::Section) {
            current = firstOccurrence(sectionsByHash, line);
        } else if (line.kind == LineKind::Key && current) {
            keys_.push_back({nameHash(line.name), *current, static_cast<uint32_t>(line.begin)});
        }
    }
    std::stable_sort(keys_.begin(), keys_.end(), [](const KeyEntry& a, const KeyEntry& b) {
        return a.section != b.section ? a.section < b.section : a.hash < b.hash;
    });
    for (auto& [hash, ordinals] : sectionsByHash) {
        for (const uint32_t ordinal : ordinals)
            sections_.push_back({hash, ordinal});
    }
    std::sort(sections_.begin(), sections_.end(),
              [](const SectionEntry& a, const SectionEntry& b) { return a.hash < b.hash; });
}

// The section by its hash, then the key by its hash within it.
std::optional<std::string> IndexedProfile::value(std::string_view section,
                                                 std::string_view key) const
{
    const uint64_t sectionHash = nameHash(section);
    auto s = std::lower_bound(sections_.begin(), sections_.end(), sectionHash,
                              [](const SectionEntry& e, uint64_t h) { return e.hash < h; });
    for (; s != sections_.end() && s->hash == sectionHash; ++s) {
        if (sameName(lineAt(sectionLines_[s->ordinal]).name, section))
            return keyValue(s->ordinal, key);
    }
    return std::nullopt;
}

// The ordinal of a section's first header, or nothing for a later header of the same name,
// whose keys never count.
std::optional<uint32_t> IndexedProfile::firstOccurrence(
    std::unordered_map<uint64_t, std::vector<uint32_t>>& byHash, const ProfileLine& line)
{
    std::vector<uint32_t>& ordinals = byHash[nameHash(line.name)];
    for (const uint32_t ordinal : ordinals) {
        if (sameName(lineAt(sectionLines_[ordinal]).name, line.name))
            return std::nullopt;
    }
    const auto ordinal = static_cast<uint32_t>(sectionLines_.size());
    sectionLines_.push_back(static_cast<uint32_t>(line.begin));
    ordinals.push_back(ordinal);
    return ordinal;
}

std::optional<std::string> IndexedProfile::keyValue(uint32_t section, std::string_view key) const
{
    const uint64_t hash = nameHash(key);
    auto k =
        std::lower_bound(keys_.begin(), keys_.end(), std::pair(section, hash),
                         [](const KeyEntry& e, std::pair<uint32_t, uint64_t> p) {
                             return e.section != p.first ? e.section < p.first : e.hash < p.second;
                         });
    for (; k != keys_.end() && k->section == section && k->hash == hash; ++k) {
        const Line line = lineAt(k->line);
        if (sameName(line.name, key))
            return std::string(unquoted(line.value));
    }
    return std::nullopt;
}

ProfileLine IndexedProfile::lineAt(std::size_t begin) const
{
    std::size_t end = begin;
    while (end < content_.size() && !isLineEnd(content_[end]))
        ++end;
    return classify(content_, begin, end, end);
}
