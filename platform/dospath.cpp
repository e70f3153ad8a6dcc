// DOS paths on Linux: the drive links of dosdevices/ and the mapping of paths both ways.

#include "platform/dospath.h"

#include "platform/posix_file.h"
#include "platform/utf8.h"
#include "platform/windir.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFirstDrive = 'a';
constexpr char kLastDrive = 'z';
constexpr char kFallbackDrive = 'c';

struct DriveMatch {
    Drive drive;
    std::string rest;  // the part of the path below the drive's target, without a leading "/"
};

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// No path holds a NUL: the system would stop reading the name there and reach another file.
bool holdsNul(std::string_view path)
{
    return path.find('\0') != std::string_view::npos;
}

bool isDosSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The components of a path split at any of the separators, with "." dropped and ".." taking
// the previous component away (never more than there are: no climbing above the root).
template <typename IsSeparator>
void appendComponents(std::vector<std::string>& components, std::string_view path,
                      IsSeparator isSeparator)
{
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = pos;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!components.empty())
                components.pop_back();
        } else if (!part.empty() && part != ".") {
            components.emplace_back(part);
        }
        pos = end + 1;
    }
}

std::string joinComponents(const std::vector<std::string>& components, char separator)
{
    std::string joined;
    for (const std::string& component : components) {
        if (!joined.empty())
            joined += separator;
        joined += component;
    }
    return joined;
}

// An absolute Linux path in plain form: single slashes, no "." or "..", no trailing slash.
std::string normalLinuxPath(std::string_view path)
{
    std::vector<std::string> components;
    appendComponents(components, path, [](char c) { return c == '/'; });
    std::string normal = "/";
    normal += joinComponents(components, '/');
    return normal;
}

std::string currentDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string canonicalPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string canonical = resolved;
    std::free(resolved);
    return canonical;
}

// A drive is ready when its target is a directory we may list and enter.
Drive makeDrive(char letter, const std::string& target)
{
    return {letter, target, IsDirectory(target) && access(target.c_str(), R_OK | X_OK) == 0};
}

// Without a dosdevices/ (the Windows directory is not made yet) the default drives apply,
// so that reading a path never has to create anything.
std::vector<Drive> defaultDrives()
{
    return {makeDrive('c', "/"), makeDrive('h', HomeDirectory())};
}

std::optional<Drive> linkedDrive(const std::string& dosDevices, char letter)
{
    const std::string link = dosDevices + "/" + letter + ":";
    const std::optional<std::string> text = ReadLink(link);
    if (!text)
        return std::nullopt;
    const std::string target = (*text)[0] == '/' ? *text : JoinPath(dosDevices, *text);
    return makeDrive(letter, normalLinuxPath(target));
}

// The length of dir's part of path when path is dir or lies below it, else nothing.
std::optional<std::size_t> prefixLength(const std::string& dir, const std::string& path)
{
    if (path.compare(0, dir.size(), dir) != 0)
        return std::nullopt;
    if (dir == "/" || path.size() == dir.size() || path[dir.size()] == '/')
        return dir.size();
    return std::nullopt;
}

// The ready drive whose target (as linked or as resolved) is the longest prefix of the path.
std::optional<DriveMatch> longestDrive(const std::string& path)
{
    std::optional<DriveMatch> best;
    std::size_t bestLength = 0;
    for (const Drive& drive : ListDrives()) {
        if (!drive.ready)
            continue;
        for (const std::string& target : {drive.target, canonicalPath(drive.target)}) {
            const std::optional<std::size_t> length = prefixLength(target, path);
            if (!length || (best && *length <= bestLength))
                continue;
            std::size_t restStart = *length;
            while (restStart < path.size() && path[restStart] == '/')
                ++restStart;
            best = DriveMatch{drive, path.substr(restStart)};
            bestLength = *length;
        }
    }
    return best;
}

}  // namespace

// The drive links of dosdevices/, or the default drives while there is none.
std::vector<Drive> ListDrives()
{
    const std::string dosDevices = DosDevicesPath();
    if (!IsDirectory(dosDevices))
        return defaultDrives();
    std::vector<Drive> drives;
    for (char letter = kFirstDrive; letter <= kLastDrive; ++letter) {
        if (std::optional<Drive> drive = linkedDrive(dosDevices, letter))
            drives.push_back(*drive);
    }
    return drives;
}

// One drive by its letter, in either case.
std::optional<Drive> FindDrive(char letter)
{
    letter = LowerAscii(letter);
    if (letter < kFirstDrive || letter > kLastDrive)
        return std::nullopt;
    const std::string dosDevices = DosDevicesPath();
    if (IsDirectory(dosDevices))
        return linkedDrive(dosDevices, letter);
    for (const Drive& drive : defaultDrives()) {
        if (drive.letter == letter)
            return drive;
    }
    return std::nullopt;
}

// The drive holding the current directory, 'c' when none does.
char CurrentDriveLetter()
{
    const std::optional<DriveMatch> match = longestDrive(currentDirectory());
    return match ? match->drive.letter : kFallbackDrive;
}

namespace {

// The spelling of a name that exists in a directory, exact or found case-blind; nothing when
// none does.
std::optional<std::string> existingSpelling(const std::string& linuxDir, std::string_view name)
{
    std::string exact(name);
    if (exists(JoinPath(linuxDir, exact)))
        return exact;
    DIR* dir = opendir(linuxDir.c_str());
    if (dir == nullptr)
        return std::nullopt;
    const std::u32string key = FoldedKey(name);
    std::optional<std::string> match;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if ((!match || candidate < *match) && FoldedKey(candidate) == key)
            match = std::string(candidate);
    }
    closedir(dir);
    return match;
}

}  // namespace

// The existing spelling of a name in a directory, found case-blind when not exact.
std::string MatchNameCaseBlind(const std::string& linuxDir, std::string_view name)
{
    return existingSpelling(linuxDir, name).value_or(std::string(name));
}

// The drive letter a text starts with.
std::optional<char> DriveLetterOf(std::string_view text)
{
    if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':')
        return LowerAscii(text[0]);
    return std::nullopt;
}

// C:\PICS\SEA.BMP -> the drive c:, the components "pics" and "Sea.bmp" as they are spelt on
// disk, and /pics/Sea.bmp.
std::optional<DosLocation> ResolveDosPath(std::string_view dosPath)
{
    if (holdsNul(dosPath))
        return std::nullopt;
    const std::optional<char> named = DriveLetterOf(dosPath);
    const char letter = named ? *named : CurrentDriveLetter();
    if (named)
        dosPath.remove_prefix(2);
    const std::optional<Drive> drive = FindDrive(letter);
    if (!drive || !drive->ready)
        return std::nullopt;

    std::vector<std::string> components;
    const bool fromRoot = !dosPath.empty() && isDosSeparator(dosPath[0]);
    if (!fromRoot) {
        // A relative path starts in the current directory when that is on this drive, as the
        // drive's own current directory would be; on another drive, at its root.
        const std::optional<DriveMatch> current = longestDrive(currentDirectory());
        if (current && current->drive.letter == letter)
            appendComponents(components, current->rest, [](char c) { return c == '/'; });
    }
    appendComponents(components, dosPath, isDosSeparator);

    DosLocation location{*drive, {}, drive->target};
    // Below the first component that does not exist, the rest is kept as written.
    bool existing = true;
    for (const std::string& component : components) {
        std::optional<std::string> name;
        if (existing)
            name = existingSpelling(location.linuxPath, component);
        existing = name.has_value();
        location.linuxPath = JoinPath(location.linuxPath, name.value_or(component));
        location.components.push_back(name.value_or(component));
    }
    return location;
}

// C:\PICS\SEA.BMP -> /pics/Sea.bmp: the drive's target, then each component as it exists.
std::optional<std::string> ToLinuxPath(std::string_view dosPath)
{
    std::optional<DosLocation> location = ResolveDosPath(dosPath);
    if (!location)
        return std::nullopt;
    return std::move(location->linuxPath);
}

// /home/u/pics -> H:\pics through the drive with the longest matching target.
std::optional<std::string> ToDosPath(std::string_view linuxPath)
{
    if (linuxPath.empty() || holdsNul(linuxPath))
        return std::nullopt;
    const std::string absolute =
        linuxPath[0] == '/' ? std::string(linuxPath) : JoinPath(currentDirectory(), linuxPath);
    const std::optional<DriveMatch> match = longestDrive(normalLinuxPath(absolute));
    if (!match || match->rest.find('\\') != std::string::npos)
        return std::nullopt;
    std::string dosPath = {UpperAscii(match->drive.letter), ':', '\\'};
    for (const char c : match->rest)
        dosPath += c == '/' ? '\\' : c;
    return dosPath;
}
