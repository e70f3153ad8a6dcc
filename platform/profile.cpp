// Profile (INI) files: the engine that reads and edits them, and the three profile functions
// of the API folded onto one read and one write.

#include "platform/profile.h"

#include "platform/dospath.h"
#include "platform/utf8.h"
#include "platform/winapi.h"
#include "platform/windir.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultLineEnd = "\n";
constexpr const char* kWinIni = "WIN.INI";
constexpr std::string_view kTempSuffix = ".muralo-tmp";
constexpr int kMaxLinkDepth = 40;

bool writeFault = false;

enum class LineKind { Other, Comment, Section, Key };

// One line of a profile, as offsets into the file's bytes.
struct Line {
    std::size_t begin;       // its first byte
    std::size_t end;         // the end of its text, where its line end starts
    std::size_t next;        // the first byte after its line end
    LineKind kind;
    std::string_view name;   // section or key name, blanks around it dropped
    std::string_view value;  // a key's value, blanks around it dropped
};

// Where a section and a key stand: the first of each name counts.
struct Location {
    std::optional<std::size_t> section;
    std::optional<std::size_t> key;
    std::size_t lastEntry = 0;   // the section's last key line, or its header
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

// A value in matching single or double quotes is read without them.
std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::size_t bodyStart(std::string_view content)
{
    return content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

Line classify(std::string_view content, std::size_t begin, std::size_t end, std::size_t next)
{
    Line line{begin, end, next, LineKind::Other, {}, {}};
    const std::string_view text = trimmed(content.substr(begin, end - begin));
    if (text.starts_with(';')) {
        line.kind = LineKind::Comment;
    } else if (text.starts_with('[')) {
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

// The lines of a file whose lines end in CR LF, LF or CR alone, in any mixture.
std::vector<Line> parseLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t pos = bodyStart(content);
    while (pos < content.size()) {
        std::size_t end = pos;
        while (end < content.size() && !isLineEnd(content[end]))
            ++end;
        std::size_t next = end;
        if (next < content.size())
            next += content.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back(classify(content, pos, end, next));
        pos = next;
    }
    return lines;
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

Location locate(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    Location location;
    std::size_t i = 0;
    while (i < lines.size()
           && !(lines[i].kind == LineKind::Section && EqualsCaseBlind(lines[i].name, section)))
        ++i;
    if (i == lines.size())
        return location;
    location.section = i;
    location.lastEntry = i;
    for (++i; i < lines.size() && lines[i].kind != LineKind::Section; ++i) {
        if (lines[i].kind != LineKind::Key)
            continue;
        location.lastEntry = i;
        if (!location.key && EqualsCaseBlind(lines[i].name, key))
            location.key = i;
    }
    return location;
}

// The file with one key set: its value replaced in place, or the key added after the last key
// of its section, or the section added at the end. Every other byte stays as it was.
std::string edited(std::string_view content, std::string_view section, std::string_view key,
                   std::string_view value)
{
    const std::vector<Line> lines = parseLines(content);
    const Location location = locate(lines, section, key);
    const std::string_view lineEnd = lineEndOf(content);
    std::string result;
    if (location.key) {
        // The key keeps its spelling and indentation; the rest of the line becomes =value.
        const Line& line = lines[*location.key];
        const auto nameEnd = static_cast<std::size_t>(line.name.data() - content.data())
            + line.name.size();
        result.append(content.substr(0, nameEnd)).append("=").append(value);
        result.append(content.substr(line.end));
    } else if (location.section) {
        const Line& anchor = lines[location.lastEntry];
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
    return section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos
        && !key.starts_with(';') && !key.starts_with('[');
}

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readWhole(const std::string& path, std::string& content)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    content.clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return ok;
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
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
        char buffer[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
            return std::nullopt;
        const std::string text(buffer, static_cast<std::size_t>(length));
        path = text[0] == '/' ? text : parentOf(path) + "/" + text;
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

// Replaces the file by a complete new one: a temporary file beside it (one fixed name, so a
// stale one left by a crash is simply written over), flushed to disk, renamed over it.
bool replaceFile(const std::string& target, std::string_view content, const struct stat* original)
{
    const std::string dir = parentOf(target);
    const std::string temp = dir + "/." + baseNameOf(target) + std::string(kTempSuffix);
    unlink(temp.c_str());
    const mode_t createMode = original != nullptr ? 0600 : 0666;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        createMode);
    if (fd < 0)
        return false;
    bool ok = true;
    if (original != nullptr) {
        // Only root can hand the copy to the original's owner; anyone else already owns it.
        if (geteuid() == 0)
            ok = fchown(fd, original->st_uid, original->st_gid) == 0;
        ok = ok && fchmod(fd, original->st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, content) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    syncDirectory(dir);
    return true;
}

int16_t copyCut(std::string_view text, char* buffer, int16_t size)
{
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int16_t>(count);
}

} // namespace

// The value of a key; nothing when the file cannot be read or has no such section or key.
std::optional<std::string> ReadProfileValue(const std::string& linuxPath, std::string_view section,
                                            std::string_view key)
{
    std::string content;
    if (!readWhole(linuxPath, content))
        return std::nullopt;
    const std::vector<Line> lines = parseLines(content);
    const Location location = locate(lines, trimmed(section), trimmed(key));
    if (!location.key)
        return std::nullopt;
    return std::string(unquoted(lines[*location.key].value));
}

// Sets one key, creating the file (and the Windows directory it lives in) when missing.
bool WriteProfileValue(const std::string& linuxPath, std::string_view section,
                       std::string_view key, std::string_view value)
{
    section = trimmed(section);
    key = trimmed(key);
    if (writeFault || !storable(section, key, value))
        return false;
    if (parentOf(linuxPath) == WindowsDirectoryPath() && !EnsureWindowsDirectory())
        return false;
    const std::optional<std::string> target = linkTarget(linuxPath);
    if (!target)
        return false;
    struct stat st;
    const bool existed = stat(target->c_str(), &st) == 0;
    // A file without its owner's write bit is read-only, as on DOS, even for root, whose
    // rename would otherwise replace it.
    if (existed && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0))
        return false;
    std::string content;
    if (existed && !readWhole(*target, content))
        return false;
    const std::string updated = edited(content, section, key, value);
    if (existed && updated == content)
        return true;
    return replaceFile(*target, updated, existed ? &st : nullptr);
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

// Makes every write fail, for the tests of the failure paths.
void SetProfileWriteFaultForTesting(bool on)
{
    writeFault = on;
}

// Reads a key into the buffer, cut to size - 1 bytes; the default (less its trailing blanks)
// when the file, section or key is missing. A null file name means WIN.INI, as on Windows;
// the listings Windows gives for a null section or key are not provided: they read as empty.
int16_t GetPrivateProfileString(const char* section, const char* key, const char* def,
                                char* buffer, int16_t size, const char* fileName)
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

// Writes a key of WIN.INI in the Windows directory.
int16_t WriteProfileString(const char* section, const char* key, const char* value)
{
    return WritePrivateProfileString(section, key, value, kWinIni);
}
