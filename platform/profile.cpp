// Profile (INI) files: the engine that reads and edits them, and the three profile functions
// of the API folded onto one read and one write.

#include "platform/profile.h"

#include "platform/dospath.h"
#include "platform/posix_file.h"
#include "platform/profile_lock.h"
#include "platform/utf8.h"
#include "platform/winapi.h"
#include "platform/windir.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultLineEnd = "\n";
// Temporary files are .NAME.muralo-tmp-PID-RANDOM; earlier versions used .NAME.muralo-tmp.
constexpr std::string_view kTempSuffix = ".muralo-tmp";
constexpr int kMaxLinkDepth = 40;
constexpr int kTempNameAttempts = 100;
// A temporary file of a process that still runs is left alone, unless it is this old: then
// its number belongs to another process by now.
constexpr time_t kStaleTemporaryAge = 3600;

bool writeFault = false;
std::size_t fileReads = 0;

enum class LineKind { Other, Comment, Section, Key };

// One line of a profile, as offsets into the file's bytes.
struct Line {
    std::size_t begin;  // its first byte
    std::size_t end;    // the end of its text, where its line end starts
    std::size_t next;   // the first byte after its line end
    LineKind kind;
    std::string_view name;   // section or key name, blanks around it dropped
    std::string_view value;  // a key's value, blanks around it dropped
};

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

// The text stored for a value. One that would lose more than its leading blanks when read
// (a trailing blank, as in a directory named "blank ", or quotes of its own) is written in
// double quotes, which the reader strips. Leading blanks alone stay unquoted: the numbers of
// the settings file carry one (" 2"), and a reader that drops it reads the same number.
std::string storedForm(std::string_view value)
{
    const bool endsInBlank = !value.empty() && isBlank(value.back());
    if (!endsInBlank && readsBackAs(value) == withoutLeadingBlanks(value))
        return std::string(value);
    return "\"" + std::string(value) + "\"";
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

// The file with one key set: its value replaced in place, or the key added after the last key
// of its section, or the section added at the end. Every other byte stays as it was.
std::string edited(std::string_view content, std::string_view section, std::string_view key,
                   std::string_view value)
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

// Names and values that would not read back as written (they would split or end the line, the
// section name or the key name) are refused.
bool storable(std::string_view section, std::string_view key, std::string_view value)
{
    const auto hasLineEnd = [](std::string_view text) {
        return text.find_first_of("\r\n") != std::string_view::npos;
    };
    if (hasLineEnd(section) || hasLineEnd(key) || hasLineEnd(value))
        return false;
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
        !key.starts_with(';') && !key.starts_with('[');
}

enum class ReadResult { Read, Missing, Unreadable };

// The bytes of an open file, which must be a regular file within the size limit; one that
// grows past the limit while it is read is unreadable too.
ReadResult readOpened(int fd, const struct stat& st, std::string& content)
{
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxProfileFileSize)
        return ReadResult::Unreadable;
    content.clear();
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadResult::Unreadable;
        if (got == 0)
            return ReadResult::Read;
        if (content.size() + static_cast<std::size_t>(got) > kMaxProfileFileSize)
            return ReadResult::Unreadable;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

// Reads a profile for a read. Only a regular file is opened at all (a FIFO would block the
// open, a device would never end), and then without blocking, checked again on what was opened.
ReadResult readForRead(const std::string& path, std::string& content)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxProfileFileSize)
        return ReadResult::Unreadable;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    ReadResult result = ReadResult::Unreadable;
    if (fstat(fd, &st) == 0)
        result = readOpened(fd, st, content);
    close(fd);
    ++fileReads;
    return result;
}

// The file a path finally names, following symbolic links, so that a write goes through a
// link to its target and the link itself stays.
std::optional<std::string> linkTarget(std::string path)
{
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return errno == ENOENT ? std::optional(path) : std::nullopt;
        if (!S_ISLNK(st.st_mode))
            return path;
        const std::optional<std::string> text = ReadLink(path);
        if (!text)
            return std::nullopt;
        path = (*text)[0] == '/' ? *text : JoinPath(ParentOf(path), *text);
    }
    return std::nullopt;
}

void syncDirectory(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string tempPrefixOf(const std::string& target)
{
    return "." + BaseNameOf(target) + std::string(kTempSuffix);
}

// True when a temporary name carries the number of a process that no longer runs (or this
// one, which writes one file at a time), or was made long ago.
bool isStaleTemporary(int dirFd, const std::string& name, std::string_view rest)
{
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (rest.empty())
        return true;  // the one fixed name of earlier versions, which wrote over it anyway
    if (!rest.starts_with('-'))
        return false;
    rest.remove_prefix(1);
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos ||
        !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
    if (pid <= 0 || pid > INT_MAX)
        return false;
    if (pid == getpid() || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
        return true;
    return time(nullptr) - st.st_mtime > kStaleTemporaryAge;
}

// Removes the temporary files of the target that a crashed write left. Called under the
// lock, so no live write of this file is using one.
void removeStaleTemporaries(const std::string& target)
{
    const std::string prefix = tempPrefixOf(target);
    DIR* dir = opendir(ParentOf(target).c_str());
    if (dir == nullptr)
        return;
    const int dirFd = dirfd(dir);
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.starts_with(prefix) &&
            isStaleTemporary(dirFd, name, std::string_view(name).substr(prefix.size())))
            stale.push_back(name);
    }
    for (const std::string& name : stale)
        unlinkat(dirFd, name.c_str(), 0);
    closedir(dir);
}

// A new temporary file beside the target under a name of this write's own (its process and a
// random part), so that no writer ever removes or renames another's. Made with O_EXCL like
// mkstemp, but with the mode asked for, so that a new profile takes the umask.
int createTemporary(const std::string& target, mode_t mode, std::string& name)
{
    const std::string base =
        JoinPath(ParentOf(target), tempPrefixOf(target)) + "-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        uint32_t random = 0;
        if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            random = static_cast<uint32_t>(clock()) * 2654435761u + static_cast<uint32_t>(attempt);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", random);
        name = base + hex;
        const int fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Replaces the file by a complete new one: a temporary file of its own beside it, flushed to
// disk, renamed over it.
bool replaceFile(const std::string& target, std::string_view content, const struct stat* original)
{
    const mode_t createMode = original != nullptr ? 0600 : 0666;
    std::string temp;
    const int fd = createTemporary(target, createMode, temp);
    if (fd < 0)
        return false;
    bool ok = true;
    if (original != nullptr) {
        // Only root can hand the copy to the original's owner; anyone else already owns it.
        if (geteuid() == 0)
            ok = fchown(fd, original->st_uid, original->st_gid) == 0;
        ok = ok && fchmod(fd, original->st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, content) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    syncDirectory(ParentOf(target));
    return true;
}

// Sets the key under the lock: the file as it is now, checked as for a read (regular, within
// the size limit) and writable by its owner, edited and replaced.
bool writeLocked(const std::string& target, std::string_view section, std::string_view key,
                 std::string_view value)
{
    removeStaleTemporaries(target);
    const int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        return false;
    const bool existed = fd >= 0;
    struct stat st {};
    std::string content;
    if (existed) {
        ReadResult result = ReadResult::Unreadable;
        // A file without its owner's write bit is read-only, as on DOS, even for root, whose
        // rename would otherwise replace it.
        if (fstat(fd, &st) == 0 && (st.st_mode & S_IWUSR) != 0)
            result = readOpened(fd, st, content);
        close(fd);
        if (result != ReadResult::Read)
            return false;
    }
    const std::string updated = edited(content, section, key, value);
    // A file past the limit could not be read back: such a write fails instead.
    if (updated.size() > kMaxProfileFileSize)
        return false;
    if (existed && updated == content)
        return true;
    return replaceFile(target, updated, existed ? &st : nullptr);
}

int16_t copyCut(std::string_view text, char* buffer, int16_t size)
{
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}

// ---- one reading of a file shared by the reads of a ProfileReadScope ----------------------

// A file read once and indexed: the first section of each name and the first key of each name
// in it, found by the hash of the folded name. Its memory is the file's bytes and 16 bytes a
// key line.
class IndexedProfile {
public:
    explicit IndexedProfile(std::string content) : content_(std::move(content))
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

    std::optional<std::string_view> value(std::string_view section, std::string_view key) const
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

private:
    struct KeyEntry {
        uint64_t hash;
        uint32_t section;
        uint32_t line;
    };
    static_assert(sizeof(KeyEntry) == 16);
    struct SectionEntry {
        uint64_t hash;
        uint32_t ordinal;
    };

    // The ordinal of a section's first header, or nothing for a later header of the same name,
    // whose keys never count.
    std::optional<uint32_t> firstOccurrence(
        std::unordered_map<uint64_t, std::vector<uint32_t>>& byHash, const Line& line)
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

    std::optional<std::string_view> keyValue(uint32_t section, std::string_view key) const
    {
        const uint64_t hash = nameHash(key);
        auto k = std::lower_bound(keys_.begin(), keys_.end(), std::pair(section, hash),
                                  [](const KeyEntry& e, std::pair<uint32_t, uint64_t> p) {
                                      return e.section != p.first ? e.section < p.first
                                                                  : e.hash < p.second;
                                  });
        for (; k != keys_.end() && k->section == section && k->hash == hash; ++k) {
            const Line line = lineAt(k->line);
            if (sameName(line.name, key))
                return line.value;
        }
        return std::nullopt;
    }

    Line lineAt(std::size_t begin) const
    {
        std::size_t end = begin;
        while (end < content_.size() && !isLineEnd(content_[end]))
            ++end;
        return classify(content_, begin, end, end);
    }

    std::string content_;
    std::vector<uint32_t> sectionLines_;
    std::vector<SectionEntry> sections_;
    std::vector<KeyEntry> keys_;
};

// What the open scopes have read: a file's index, or nothing for a file missing or unreadable.
int openScopes = 0;
std::map<std::string, std::shared_ptr<const IndexedProfile>>& scopeReadings()
{
    static std::map<std::string, std::shared_ptr<const IndexedProfile>> readings;
    return readings;
}

std::shared_ptr<const IndexedProfile> scopedReading(const std::string& path)
{
    auto& readings = scopeReadings();
    if (const auto found = readings.find(path); found != readings.end())
        return found->second;
    std::string content;
    std::shared_ptr<const IndexedProfile> reading;
    if (readForRead(path, content) == ReadResult::Read)
        reading = std::make_shared<const IndexedProfile>(std::move(content));
    readings.emplace(path, reading);
    return reading;
}

}  // namespace

// The value of a key; nothing when the file cannot be read or has no such section or key.
std::optional<std::string> ReadProfileValue(const std::string& linuxPath, std::string_view section,
                                            std::string_view key)
{
    section = trimmed(section);
    key = trimmed(key);
    if (openScopes > 0) {
        const std::shared_ptr<const IndexedProfile> reading = scopedReading(linuxPath);
        if (!reading)
            return std::nullopt;
        const std::optional<std::string_view> value = reading->value(section, key);
        return value ? std::optional(std::string(unquoted(*value))) : std::nullopt;
    }
    std::string content;
    if (readForRead(linuxPath, content) != ReadResult::Read)
        return std::nullopt;
    const Location location = locate(content, section, key);
    if (!location.key)
        return std::nullopt;
    return std::string(unquoted(location.key->value));
}

// Sets one key, creating the file (and the Windows directory it lives in) when missing. The
// whole read-edit-replace runs under the file's write lock.
bool WriteProfileValue(const std::string& linuxPath, std::string_view section, std::string_view key,
                       std::string_view value)
{
    section = trimmed(section);
    key = trimmed(key);
    if (writeFault || !storable(section, key, value))
        return false;
    if (ParentOf(linuxPath) == WindowsDirectoryPath() && !EnsureWindowsDirectory())
        return false;
    const std::optional<std::string> target = linkTarget(linuxPath);
    if (!target)
        return false;
    // What cannot be written is refused before the lock, so that no lock file is ever made
    // beside a device or a FIFO; the same checks hold again under the lock.
    struct stat st;
    if (stat(target->c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0 ||
         static_cast<uint64_t>(st.st_size) > kMaxProfileFileSize))
        return false;
    scopeReadings().clear();
    const std::optional<ProfileWriteLock> lock = ProfileWriteLock::acquire(*target);
    if (!lock)
        return false;
    RunProfileWriteLockedHookForTesting();
    return writeLocked(*target, section, key, storedForm(value));
}

// A bare name is in the Windows directory (found case-blind there); others are DOS paths.
std::optional<std::string> ProfileFilePath(std::string_view fileName)
{
    if (fileName.empty())
        return std::nullopt;
    if (fileName.find_first_of("\\/:") != std::string_view::npos)
        return ToLinuxPath(fileName);
    const std::string windowsDirectory = WindowsDirectoryPath();
    return windowsDirectory + "/" + MatchNameCaseBlind(windowsDirectory, fileName);
}

// Opens a scope: its reads of one file share one reading.
ProfileReadScope::ProfileReadScope()
{
    ++openScopes;
}

// The last scope to close forgets what was read.
ProfileReadScope::~ProfileReadScope()
{
    if (--openScopes == 0)
        scopeReadings().clear();
}

// Makes every write fail, for the tests of the failure paths.
void SetProfileWriteFaultForTesting(bool on)
{
    writeFault = on;
}

// How many times a profile file has been read from disk.
std::size_t ProfileFileReadsForTesting()
{
    return fileReads;
}

// Reads a key into the buffer, cut to size - 1 bytes; the default (less its trailing blanks)
// when the file, section or key is missing. A null file name means WIN.INI, as on Windows;
// the listings Windows gives for a null section or key are not provided: they read as empty.
int16_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                int16_t size, const char* fileName)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    if (section == nullptr || key == nullptr)
        return copyCut("", buffer, size);
    std::optional<std::string> value;
    if (const std::optional<std::string> path = ProfileFilePath(fileName ? fileName : kWinIni))
        value = ReadProfileValue(*path, section, key);
    if (value)
        return copyCut(*value, buffer, size);
    return copyCut(withoutTrailingBlanks(def != nullptr ? def : ""), buffer, size);
}

// Writes a key of a profile file; nonzero on success. The deletions Windows performs for a
// null key or value are not provided: such a call fails and changes nothing.
int16_t WritePrivateProfileString(const char* section, const char* key, const char* value,
                                  const char* fileName)
{
    if (section == nullptr || key == nullptr || value == nullptr)
        return 0;
    const std::optional<std::string> path = ProfileFilePath(fileName ? fileName : kWinIni);
    return path && WriteProfileValue(*path, section, key, value) ? 1 : 0;
}

// Reads a key of WIN.INI in the Windows directory.
int16_t GetProfileString(const char* section, const char* key, const char* def, char* buffer,
                         int16_t size)
{
    return GetPrivateProfileString(section, key, def, buffer, size, kWinIni);
}

// Writes a key of WIN.INI in the Windows directory.
int16_t WriteProfileString(const char* section, const char* key, const char* value)
{
    return WritePrivateProfileString(section, key, value, kWinIni);
}
