// The write lock of a profile file. Writers of one file take an exclusive flock on a lock file
// beside it, so that one read-edit-rename never overlaps another's and no update is lost; the
// lock ends with its process, so a writer killed while it holds it stops no one. The holder
// removes the lock file before it lets go: whoever opened the old file then finds that the
// name no longer leads to what it locked and opens the name again.

#include "platform/profile_lock.h"

#include "platform/posix_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Writes of a few megabytes and their flush take well under a second even on a slow disk; ten
// seconds leaves room for a queue of writers (several programs saving at logout) before a
// write is given up as failed.
constexpr std::chrono::milliseconds kDefaultWait{10000};
constexpr std::chrono::microseconds kFirstPause{500};
constexpr std::chrono::microseconds kLongestPause{16000};
constexpr std::string_view kLockSuffix = ".muralo-lock";

std::optional<std::chrono::milliseconds> waitForTesting;
std::function<void()> lockedHook;

void pause(std::chrono::microseconds length)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(length.count() / 1000000);
    ts.tv_nsec = static_cast<long>(length.count() % 1000000) * 1000;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// True when the locked file is still the one the name leads to.
bool stillNamed(int fd, const std::string& path)
{
    struct stat held, named;
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The lock file beside the target: .NAME.muralo-lock.
std::string lockPathOf(const std::string& target)
{
    return JoinPath(ParentOf(target), HiddenNameBeside(target, kLockSuffix));
}

}  // namespace

// Tries the lock without blocking and pauses between tries, a little longer each time, until
// it is had or the wait is over.
std::optional<ProfileWriteLock> ProfileWriteLock::acquire(const std::string& target)
{
    const std::string path = lockPathOf(target);
    const auto deadline = std::chrono::steady_clock::now() + waitForTesting.value_or(kDefaultWait);
    std::chrono::microseconds nextPause = kFirstPause;
    int fd = -1;
    for (;;) {
        if (fd < 0) {
            // NFS takes an exclusive flock only on a file open for writing; elsewhere read
            // access is enough, so another user allowed to write the profile can lock a lock
            // file that the first made.
            constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
            fd = open(path.c_str(), O_RDWR | kFlags, 0644);
            if (fd < 0 && errno == EACCES)
                fd = open(path.c_str(), O_RDONLY | kFlags, 0644);
            if (fd < 0)
                return std::nullopt;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, path))
                return ProfileWriteLock(fd, path);
            // The holder before removed it as it let go: the name leads to a newer one.
            close(fd);
            fd = -1;
            continue;
        }
        // A file system without locks still gets its writes, unserialised, as before locks.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
            return ProfileWriteLock(fd, path);
        if (errno != EWOULDBLOCK && errno != EINTR) {
            close(fd);
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            return std::nullopt;
        }
        pause(nextPause);
        nextPause = std::min(nextPause * 2, kLongestPause);
    }
}

ProfileWriteLock::ProfileWriteLock(int fd, std::string path) : fd_(fd), path_(std::move(path))
{
}

ProfileWriteLock::ProfileWriteLock(ProfileWriteLock&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_))
{
    other.fd_ = -1;
}

// The lock file goes while the lock is still held, then the lock.
ProfileWriteLock::~ProfileWriteLock()
{
    if (fd_ < 0)
        return;
    unlink(path_.c_str());
    close(fd_);
}

// Sets the wait for the lock; nothing gives back the program's own.
void SetProfileLockWaitForTesting(std::optional<std::chrono::milliseconds> wait)
{
    waitForTesting = wait;
}

// Sets the function that runs while a write holds its lock.
void SetProfileWriteLockedHookForTesting(std::function<void()> hook)
{
    lockedHook = std::move(hook);
}

// Runs that function, when one is set.
void RunProfileWriteLockedHookForTesting()
{
    if (lockedHook)
        lockedHook();
}
