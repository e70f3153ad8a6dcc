// The replacement of a file the program keeps: a temporary file private to the write beside
// it, flushed and renamed over it under the file's write lock, and the temporaries of writes
// that crashed removed by the next write.

#include "platform/file_replacement.h"

#include "platform/posix_file.h"
#include "platform/profile_lock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Temporary files are .NAME.muralo-tmp-PID-RANDOM; earlier versions used .NAME.muralo-tmp.
constexpr std::string_view kTempSuffix = ".muralo-tmp";
constexpr int kMaxLinkDepth = 40;
constexpr int kTempNameAttempts = 100;
// A temporary file of a process that still runs is left alone, unless it is this old: then
// its number belongs to another process by now.
constexpr time_t kStaleTemporaryAge = 3600;

FileReplacementCounts counts;

// The bytes of an open file, which must be a regular file within the size limit; one that
// grows past the limit while it is read is unreadable too.
FileRead readOpened(int fd, const struct stat& st, std::size_t limit, std::string& content)
{
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit)
        return FileRead::Unreadable;
    content.clear();
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FileRead::Unreadable;
        if (got == 0)
            return FileRead::Read;
        if (content.size() + static_cast<std::size_t>(got) > limit)
            return FileRead::Unreadable;
        content.append(buffer, static_cast<std::size_t>(got));
    }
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
    return HiddenNameBeside(target, kTempSuffix);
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
// disk, renamed over it. The flush comes before the rename, which would otherwise be able to
// reach the disk first and leave the name on an empty or partial file after a crash.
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
    ++counts.renames;
    return true;
}

enum class Replacement { Failed, Unchanged, Replaced };

// Under the lock: the file as it is now, checked as for a read (regular, within the size
// limit) and writable by its owner, edited and replaced.
Replacement replaceLocked(const std::string& target, std::size_t limit, const FileEdit& edit)
{
    removeStaleTemporaries(target);
    const int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        return Replacement::Failed;
    const bool existed = fd >= 0;
    struct stat st {};
    std::string content;
    if (existed) {
        FileRead result = FileRead::Unreadable;
        // A file without its owner's write bit is read-only, as on DOS, even for root, whose
        // rename would otherwise replace it.
        if (fstat(fd, &st) == 0 && (st.st_mode & S_IWUSR) != 0)
            result = readOpened(fd, st, limit, content);
        close(fd);
        ++counts.reads;
        if (result != FileRead::Read)
            return Replacement::Failed;
    }
    const std::optional<std::string> updated = edit(existed ? &content : nullptr);
    // A file past the limit could not be read back: such a write fails instead.
    if (!updated || updated->size() > limit)
        return Replacement::Failed;
    if (existed && *updated == content)
        return Replacement::Unchanged;
    return replaceFile(target, *updated, existed ? &st : nullptr) ? Replacement::Replaced
                                                                  : Replacement::Failed;
}

}  // namespace

// Only a regular file is opened at all, and then without blocking, checked again on what was
// opened.
FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& content)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit)
        return FileRead::Unreadable;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    FileRead result = FileRead::Unreadable;
    if (fstat(fd, &st) == 0)
        result = readOpened(fd, st, limit, content);
    close(fd);
    return result;
}

// Follows each link in turn, relative ones from the link's directory.
std::optional<std::string> FinalTarget(std::string path)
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

bool CanReplaceFile(const std::string& target, std::size_t limit)
{
    struct stat st;
    return stat(target.c_str(), &st) != 0 ||
        (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0 &&
         static_cast<uint64_t>(st.st_size) <= limit);
}

// Refuses what cannot be written before the lock, so that no lock file is ever made beside a
// device or a FIFO; the same checks hold again under the lock.
bool ReplaceFile(const std::string& target, std::size_t limit, const FileEdit& edit)
{
    if (!CanReplaceFile(target, limit))
        return false;
    Replacement result = Replacement::Failed;
    if (const std::optional<ProfileWriteLock> lock = ProfileWriteLock::acquire(target)) {
        RunProfileWriteLockedHookForTesting();
        result = replaceLocked(target, limit, edit);
    }
    // The rename lasts once the directory is flushed, which needs the lock no longer: a writer
    // that reads the new file meanwhile and renames its own over it loses nothing, and a crash
    // before the flush leaves the old file or the new, whole.
    if (result == Replacement::Replaced)
        syncDirectory(ParentOf(target));
    return result != Replacement::Failed;
}

FileReplacementCounts FileReplacementCountsForTesting()
{
    return counts;
}
