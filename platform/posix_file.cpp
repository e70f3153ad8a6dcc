// The shared POSIX file operations of the platform.

#include "platform/posix_file.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

// Cuts at the last "/".
std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What follows the last "/".
std::string BaseNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appended piece by piece: GCC 12 wrongly sees an overlap in "." + std::string.
std::string HiddenNameBeside(const std::string& path, std::string_view suffix)
{
    std::string name = ".";
    name.append(BaseNameOf(path)).append(suffix);
    return name;
}

// Adds the "/" only where the directory does not end with one.
std::string JoinPath(const std::string& dir, std::string_view name)
{
    std::string path = dir;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// stat follows links, so a link to a directory counts.
bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Loops until everything is written.
bool WriteAll(int fd, std::string_view data)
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

size_t ReadAt(int fd, void* into, size_t length, uint64_t offset)
{
    auto* bytes = static_cast<char*>(into);
    size_t got = 0;
    while (got < length) {
        const ssize_t n = pread(fd, bytes + got, length - got, off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    return got;
}

// A text that fills the whole buffer may have been cut, so it counts as too long.
std::optional<std::string> ReadLink(const std::string& path)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}
