// Dir: the runtime's directory enumeration, first call with a pattern, then next calls.

#include "platform/runtime.h"

#include "platform/direnum.h"
#include "platform/dospath.h"
#include "platform/utf8.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

enum class EntryKind { File, Directory, Other };

// A listed name and its sort key, both held in the listing's one text buffer.
struct Listed {
    std::size_t key;
    std::size_t name;
    uint16_t keyLength;
    uint16_t nameLength;
};

// The names of one listing in their order, kept in one buffer so that thousands of them cost
// a few allocations, not one or two each.
struct ListedNames {
    std::string text;
    std::vector<Listed> entries;

    std::string_view keyOf(const Listed& entry) const
    {
        return std::string_view(text).substr(entry.key, entry.keyLength);
    }
    std::string_view nameOf(const Listed& entry) const
    {
        return std::string_view(text).substr(entry.name, entry.nameLength);
    }
};

// One enumeration at a time, as in the runtime: a new pattern replaces the previous listing.
struct Enumeration {
    ListedNames listed;
    std::size_t next = 0;
};

Enumeration enumeration;

void appendUtf8(std::string& text, char32_t code)
{
    if (code < 0x80) {
        text.push_back(char(code));
    } else if (code < 0x800) {
        text.push_back(char(0xC0 | (code >> 6)));
        text.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        text.push_back(char(0xE0 | (code >> 12)));
        text.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(char(0x80 | (code & 0x3F)));
    } else {
        text.push_back(char(0xF0 | (code >> 18)));
        text.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        text.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(char(0x80 | (code & 0x3F)));
    }
}

// A byte that is no UTF-8 is kept in the key behind this one, which no UTF-8 text holds: it
// sorts after every character, and the pair counts as one character for "?".
constexpr unsigned char kUndecodableMark = 0xFF;

// The folded characters of a name, written in UTF-8 into key: UTF-8 orders its bytes as the
// characters' numbers, so the keys sort on their bytes in case-blind character order. A byte
// that is no UTF-8 (a name written under another encoding) is kept as it is, after the mark.
// False for a name a DOS path cannot hold (a backslash); most names are ASCII and take the
// short way.
bool foldName(std::string_view name, std::string& key)
{
    key.clear();
    for (std::size_t pos = 0; pos < name.size();) {
        const char c = name[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            if (c == '\\')
                return false;
            key.push_back(UpperAscii(c));
            ++pos;
            continue;
        }
        const Utf8Char decoded = DecodeUtf8(name, pos);
        if (decoded.length == 0) {
            key.push_back(char(kUndecodableMark));
            key.push_back(c);
            ++pos;
            continue;
        }
        appendUtf8(key, FoldCase(decoded.code));
        pos += decoded.length;
    }
    return true;
}

// The bytes of the character a folded key has at pos.
std::size_t characterLength(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead == kUndecodableMark)
        return 2;
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Wildcard match of folded UTF-8 texts: * any run of characters, ? any one character; every
// other character of the pattern stands for itself, also where the name holds a * or a ?.
bool matches(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::optional<std::size_t> starP;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += characterLength(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP) {
            p = *starP + 1;
            starN += characterLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The name part of a DOS pattern as it is matched; "*.*" means every name, with or without a
// dot, and an empty name part every name too. Nothing when the pattern could match no name
// a DOS path holds.
std::optional<std::string> namePattern(std::string_view name)
{
    if (name.empty() || name == "*.*")
        return "*";
    std::string folded;
    if (!foldName(name, folded))
        return std::nullopt;
    return folded;
}

// Splits C:\PICS\*.bmp into the directory C:\PICS\ and the name pattern *.bmp.
std::pair<std::string_view, std::string_view> splitPattern(std::string_view pattern)
{
    std::size_t cut = pattern.find_last_of("\\/");
    if (cut == std::string_view::npos)
        cut = pattern.size() >= 2 && pattern[1] == ':' ? 1 : std::string_view::npos;
    if (cut == std::string_view::npos)
        return {std::string_view(), pattern};
    return {pattern.substr(0, cut + 1), pattern.substr(cut + 1)};
}

// What an entry is; the file type the directory read gives where it is given, a stat
// (following links) only for links and the file systems that do not tell.
EntryKind kindOf(int dirFd, const char* name, unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Directory;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return EntryKind::Other;
    }
    struct stat st;
    if (fstatat(dirFd, name, &st, 0) != 0)
        return EntryKind::Other;
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    return S_ISDIR(st.st_mode) ? EntryKind::Directory : EntryKind::Other;
}

bool visible(std::string_view name, int attributes)
{
    if (name == "." || name == "..")
        return false;
    return name[0] != '.' || (attributes & kAttrHidden) != 0;
}

// What an enumeration lists besides the names' own tests.
enum class Listing { AsAttributesSay, DirectoriesOnly };

bool wantedKind(EntryKind kind, int attributes, Listing listing)
{
    if (kind == EntryKind::Directory)
        return (attributes & kAttrDirectory) != 0;
    return kind == EntryKind::File && listing == Listing::AsAttributesSay;
}

// A name whose kind only a stat could tell (a link, or a file system that gives no type), with
// that kind: its target may change without the directory changing.
struct StatDecided {
    std::string name;
    EntryKind kind;
};

std::atomic<std::size_t> directoryReads{0};
std::size_t readingsAheadTaken = 0;

// The directory's entries in one pass of getdents64 over a large buffer; each matching name
// is kept with its key, in the order of the keys, ties by the names' bytes. statDecided, when
// given, receives the matching names whose kind took a stat.
ListedNames listDirectory(const std::string& linuxDir, std::string_view pattern, int attributes,
                          Listing listing = Listing::AsAttributesSay,
                          std::vector<StatDecided>* statDecided = nullptr)
{
    ++directoryReads;
    ListedNames listed;
    const int fd = open(linuxDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return listed;
    constexpr std::size_t kBufferSize = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    std::string key;
    for (;;) {
        const ssize_t got = getdents64(fd, buffer.get(), kBufferSize);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + at);
            at += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (!visible(name, attributes) || !foldName(name, key) || !matches(pattern, key))
                continue;
            const EntryKind kind = kindOf(fd, entry->d_name, entry->d_type);
            if (statDecided != nullptr && entry->d_type != DT_REG && entry->d_type != DT_DIR)
                statDecided->push_back({std::string(name), kind});
            if (!wantedKind(kind, attributes, listing))
                continue;
            const std::size_t offset = listed.text.size();
            listed.entries.push_back(
                {offset, offset + key.size(), uint16_t(key.size()), uint16_t(name.size())});
            listed.text += key;
            listed.text += name;
        }
    }
    close(fd);
    std::sort(listed.entries.begin(), listed.entries.end(),
              [&listed](const Listed& a, const Listed& b) {
                  const int byKey = listed.keyOf(a).compare(listed.keyOf(b));
                  return byKey != 0 ? byKey < 0 : listed.nameOf(a) < listed.nameOf(b);
              });
    return listed;
}

// Where a DOS pattern lists: the Linux directory and the folded name pattern; nothing when
// the directory or drive is missing or the pattern could match no name.
struct Target {
    std::string linuxDir;
    std::string pattern;
};

std::optional<Target> targetOf(std::string_view pattern)
{
    const auto [dosDir, name] = splitPattern(pattern);
    std::optional<std::string> folded = namePattern(name);
    if (!folded)
        return std::nullopt;
    std::optional<std::string> linuxDir = ToLinuxPath(dosDir);
    if (!linuxDir)
        return std::nullopt;
    return Target{std::move(*linuxDir), std::move(*folded)};
}

// What tells that a directory's entries are as they were: its identity and its times.
struct DirectoryState {
    dev_t device;
    ino_t inode;
    timespec modified;
    timespec changed;

    bool operator==(const DirectoryState& other) const
    {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && same(modified, other.modified) &&
            same(changed, other.changed);
    }
};

// A change of a directory's entries sets its modification time to the file system's clock,
// which may step in ticks of up to two seconds (FAT); a second change within the tick of the
// first leaves the time as it was. So a listing is only taken ahead of time for a directory
// whose entries have been left alone for longer than that.
constexpr time_t kSettledSeconds = 3;

std::optional<DirectoryState> stateOf(const std::string& linuxDir)
{
    struct stat st;
    if (stat(linuxDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return DirectoryState{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

bool settled(const DirectoryState& state)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - state.modified.tv_sec > kSettledSeconds;
}

// A listing made ahead of time on a thread of its own.
struct Prefetch {
    std::string pattern;
    int attributes = 0;
    Target target;
    DirectoryState before{};
    ListedNames listed;
    std::vector<StatDecided> statDecided;
    std::jthread thread;
};

std::unique_ptr<Prefetch> prefetch;

void finish(Prefetch& ahead)
{
    if (ahead.thread.joinable())
        ahead.thread.join();
}

// The listing made ahead for this very pattern, once its thread is done, when nothing it
// depends on has changed since it began: the directory the pattern names, the directory's
// entries, the kinds of the entries that took a stat.
std::optional<ListedNames> takePrefetch(std::string_view pattern, int attributes)
{
    const std::unique_ptr<Prefetch> taken = std::move(prefetch);
    if (!taken)
        return std::nullopt;
    finish(*taken);
    if (taken->pattern != pattern || taken->attributes != attributes)
        return std::nullopt;
    const std::optional<Target> target = targetOf(pattern);
    if (!target || target->linuxDir != taken->target.linuxDir)
        return std::nullopt;
    const std::optional<DirectoryState> now = stateOf(target->linuxDir);
    if (!now || !(*now == taken->before))
        return std::nullopt;
    if (taken->statDecided.empty()) {
        ++readingsAheadTaken;
        return std::move(taken->listed);
    }
    const int fd = open(target->linuxDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const bool kindsKept =
        std::all_of(taken->statDecided.begin(), taken->statDecided.end(), [fd](const auto& entry) {
            return kindOf(fd, entry.name.c_str(), DT_UNKNOWN) == entry.kind;
        });
    close(fd);
    if (!kindsKept)
        return std::nullopt;
    ++readingsAheadTaken;
    return std::move(taken->listed);
}

// The listing of a DOS pattern; empty when its directory or drive is missing.
ListedNames listPattern(std::string_view pattern, int attributes)
{
    if (std::optional<ListedNames> ahead = takePrefetch(pattern, attributes))
        return std::move(*ahead);
    if (const std::optional<Target> target = targetOf(pattern))
        return listDirectory(target->linuxDir, target->pattern, attributes);
    return {};
}

}  // namespace

// Starts an enumeration of the names matching a DOS pattern and returns the first.
std::string Dir(std::string_view pattern, int attributes)
{
    enumeration = Enumeration();
    enumeration.listed = listPattern(pattern, attributes);
    return Dir();
}

// Lists a pattern's directory on a thread of its own while the caller goes on; the next Dir
// with this pattern takes that listing when it still holds. The path is resolved here, so the
// thread reads the directory and nothing else of the process.
void PrefetchDir(std::string_view pattern, int attributes)
{
    if (prefetch)
        finish(*prefetch);
    prefetch.reset();
    std::optional<Target> target = targetOf(pattern);
    if (!target)
        return;
    const std::optional<DirectoryState> before = stateOf(target->linuxDir);
    if (!before || !settled(*before))
        return;
    auto ahead = std::make_unique<Prefetch>();
    ahead->pattern = std::string(pattern);
    ahead->attributes = attributes;
    ahead->target = std::move(*target);
    ahead->before = *before;
    Prefetch* const p = ahead.get();
    p->thread = std::jthread([p] {
        p->listed = listDirectory(p->target.linuxDir, p->target.pattern, p->attributes,
                                  Listing::AsAttributesSay, &p->statDecided);
    });
    prefetch = std::move(ahead);
}

std::vector<std::string> NamesReadAhead(std::string_view pattern, int attributes, std::size_t most,
                                        const std::function<bool(const std::string&)>& keep)
{
    std::vector<std::string> names;
    if (!prefetch || prefetch->pattern != pattern || prefetch->attributes != attributes)
        return names;
    finish(*prefetch);
    const ListedNames& listed = prefetch->listed;
    for (std::size_t i = 0; i < listed.entries.size() && names.size() < most; ++i) {
        std::string name(listed.nameOf(listed.entries[i]));
        if (keep(name))
            names.push_back(std::move(name));
    }
    return names;
}

std::size_t DirectoryReadsForTesting()
{
    return directoryReads;
}

std::size_t ReadingsAheadTakenForTesting()
{
    return readingsAheadTaken;
}

void FinishPrefetchForTesting()
{
    if (prefetch)
        finish(*prefetch);
}

// Directories alone, by the same tests and in the same order; the enumeration of Dir is left
// as it is.
std::vector<std::string> ListSubdirectories(const std::string& linuxDir)
{
    const ListedNames listed =
        listDirectory(linuxDir, "*", kAttrDirectory, Listing::DirectoriesOnly);
    std::vector<std::string> names;
    names.reserve(listed.entries.size());
    for (const Listed& entry : listed.entries)
        names.emplace_back(listed.nameOf(entry));
    return names;
}

// The next name of the enumeration, empty once none is left.
std::string Dir()
{
    const std::vector<Listed>& entries = enumeration.listed.entries;
    if (enumeration.next >= entries.size())
        return "";
    return std::string(enumeration.listed.nameOf(entries[enumeration.next++]));
}
