// The Windows directory: where it is, how it is made on first use, and GetWindowsDirectory.

#include "platform/windir.h"
#include "platform/environment.h"

#include "platform/image/formats.h"

#include "platform/dospath.h"
#include "platform/posix_file.h"
#include "platform/utf8.h"
#include "platform/winapi.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr mode_t kDirectoryMode = 0755;
constexpr mode_t kSampleMode = 0644;

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// mkdir -p: every missing directory of the path, parents first.
bool makeDirectories(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), kDirectoryMode);
    mkdir(path.c_str(), kDirectoryMode);
    return IsDirectory(path);
}

std::string executableDirectory()
{
    const std::optional<std::string> executable = ReadLink("/proc/self/exe");
    return executable ? ParentOf(*executable) : "";
}

// The samples are bitmaps, and a few pictures of the other formats the program reads.
bool hasBitmapExtension(std::string_view name)
{
    return IsPictureFileName(name);
}

bool copyContents(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got))))
            return false;
    }
}

// Copies one file; a copy that fails half-way is removed rather than left cut short.
void copyFile(const std::string& from, const std::string& to)
{
    const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return;
    const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kSampleMode);
    if (target >= 0) {
        const bool copied = copyContents(source, target);
        if (close(target) != 0 || !copied)
            unlink(to.c_str());
    }
    close(source);
}

// The sample bitmaps, so that the first start shows a gallery instead of an empty page.
void copySamples(const std::string& windowsDirectory)
{
    const std::string samples = SamplesDirectory();
    if (samples.empty())
        return;
    DIR* dir = opendir(samples.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] == '.' || !hasBitmapExtension(name))
            continue;
        struct stat st;
        const std::string from = JoinPath(samples, name);
        if (stat(from.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            copyFile(from, JoinPath(windowsDirectory, name));
    }
    closedir(dir);
}

// The drive links a new dosdevices/ starts with. It is made whole or not at all: a
// dosdevices/ without its links would hide the default drives for good, so a link that cannot
// be made takes the directory away again and the next start tries once more.
void makeDosDevices()
{
    const std::string dosDevices = DosDevicesPath();
    if (IsDirectory(dosDevices) || mkdir(dosDevices.c_str(), kDirectoryMode) != 0)
        return;
    const std::string links[] = {dosDevices + "/c:", dosDevices + "/h:"};
    if (symlink("/", links[0].c_str()) == 0 &&
        symlink(HomeDirectory().c_str(), links[1].c_str()) == 0)
        return;
    for (const std::string& link : links)
        unlink(link.c_str());
    rmdir(dosDevices.c_str());
}

}  // namespace

// $MURALO_WINDIR, else $XDG_DATA_HOME/muralo, else ~/.local/share/muralo.
std::string WindowsDirectoryPath()
{
    const std::string forced = EnvironmentValue("MURALO_WINDIR");
    if (!forced.empty())
        return withoutTrailingSlashes(forced);
    // A relative $XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome[0] == '/')
        return withoutTrailingSlashes(dataHome) + "/muralo";
    const std::string home = HomeDirectory();
    return (home == "/" ? "" : home) + "/.local/share/muralo";
}

// The dosdevices/ of the Windows directory.
std::string DosDevicesPath()
{
    return WindowsDirectoryPath() + "/dosdevices";
}

// $HOME, else the home directory of the password database, else the root.
std::string HomeDirectory()
{
    const std::string home = EnvironmentValue("HOME");
    if (!home.empty())
        return withoutTrailingSlashes(home);
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
        return withoutTrailingSlashes(entry->pw_dir);
    return "/";
}

// Creates the Windows directory (with the samples when it is new) and its drive links.
bool EnsureWindowsDirectory()
{
    const std::string windowsDirectory = WindowsDirectoryPath();
    const bool isNew = !IsDirectory(windowsDirectory);
    if (isNew && !makeDirectories(windowsDirectory))
        return false;
    makeDosDevices();
    if (isNew)
        copySamples(windowsDirectory);
    return true;
}

// $MURALO_SAMPLES when set, else samples/ of the build tree, else share/muralo/samples of the
// install tree beside the executable.
std::string SamplesDirectory()
{
    const std::string forced = EnvironmentValue("MURALO_SAMPLES");
    if (!forced.empty())
        return IsDirectory(forced) ? withoutTrailingSlashes(forced) : "";
    const std::string exeDir = executableDirectory();
    if (exeDir.empty())
        return "";
    const std::string buildTree = exeDir + "/samples";
    const std::string installTree = exeDir + "/../share/muralo/samples";
    for (const std::string& candidate : {buildTree, installTree}) {
        if (IsDirectory(candidate))
            return candidate;
    }
    return "";
}

// The DOS path of the Windows directory, creating it first; the count of bytes written. As on
// Windows, a buffer too small for the path and its terminator gets nothing (an empty text) and
// the result is the size it needs, so that the caller can ask again; a cut path would name
// another directory.
int16_t GetWindowsDirectory(char* buffer, int16_t size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (!EnsureWindowsDirectory())
        return 0;
    const std::optional<std::string> dosPath = ToDosPath(WindowsDirectoryPath());
    if (!dosPath || dosPath->size() >= std::size_t(INT16_MAX))
        return 0;
    if (dosPath->size() >= static_cast<std::size_t>(size))
        return static_cast<int16_t>(dosPath->size() + 1);
    std::memcpy(buffer, dosPath->data(), dosPath->size());
    buffer[dosPath->size()] = '\0';
    return static_cast<int16_t>(dosPath->size());
}
