// Dir: the runtime's directory enumeration, first call with a pattern, then next calls.

#include "platform/runtime.h"

#include "platform/direnum.h"
#include "platform/dospath.h"
#include "platform/utf8.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

enum class EntryKind { File, Directory, Other };

struct Listed {
    std::u32string key;
    std::string name;
};

// One enumeration at a time, as in the runtime: a new pattern replaces the previous listing.
struct Enumeration {
    std::vector<std::string> names;
    std::size_t next = 0;
};

Enumeration enumeration;

// Wildcard match on folded characters: * any run, ? any one character.
bool matches(const std::u32string& pattern, const std::u32string& name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::optional<std::size_t> starP;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP) {
            p = *starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

// The name part of a DOS pattern as it is matched; "*.*" means every name, with or without a
// dot, and an empty name part every name too.
std::u32string namePattern(std::string_view name)
{
    if (name.empty() || name == "*.*")
        return U"*";
    return FoldedKey(name);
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

// What an entry is; the file type of readdir where it is given, a stat (following links)
// only for links and the file systems that do not tell.
EntryKind kindOf(int dirFd, const dirent& entry)
{
    switch (entry.d_type) {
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
    if (fstatat(dirFd, entry.d_name, &st, 0) != 0)
        return EntryKind::Other;
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    return S_ISDIR(st.st_mode) ? EntryKind::Directory : EntryKind::Other;
}

// Names a DOS path can hold: valid UTF-8 without a backslash.
bool representable(std::string_view name)
{
    return name.find('\\') == std::string_view::npos && IsValidUtf8(name);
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

// The matching names of a directory in case-blind order, ties by their bytes.
std::vector<std::string> listDirectory(const std::string& linuxDir, const std::u32string& pattern,
                                       int attributes, Listing listing = Listing::AsAttributesSay)
{
    std::vector<Listed> listed;
    DIR* dir = opendir(linuxDir.c_str());
    if (dir == nullptr)
        return {};
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!visible(name, attributes) || !representable(name))
            continue;
        std::u32string key = FoldedKey(name);
        if (matches(pattern, key) && wantedKind(kindOf(fd, *entry), attributes, listing))
            listed.push_back({std::move(key), std::string(name)});
    }
    closedir(dir);
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    std::vector<std::string> names;
    names.reserve(listed.size());
    for (Listed& entry : listed)
        names.push_back(std::move(entry.name));
    return names;
}

}  // namespace

// Starts an enumeration of the names matching a DOS pattern and returns the first.
std::string Dir(std::string_view pattern, int attributes)
{
    enumeration = Enumeration();
    const auto [dosDir, name] = splitPattern(pattern);
    if (const std::optional<std::string> linuxDir = ToLinuxPath(dosDir))
        enumeration.names = listDirectory(*linuxDir, namePattern(name), attributes);
    return Dir();
}

// Directories alone, by the same tests and in the same order; the enumeration of Dir is left
// as it is.
std::vector<std::string> ListSubdirectories(const std::string& linuxDir)
{
    return listDirectory(linuxDir, namePattern(""), kAttrDirectory, Listing::DirectoriesOnly);
}

// The next name of the enumeration, empty once none is left.
std::string Dir()
{
    if (enumeration.next >= enumeration.names.size())
        return "";
    return enumeration.names[enumeration.next++];
}
