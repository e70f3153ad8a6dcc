// The write lock of a profile file. Writers of one file take an exclusive flock on a lock file
// beside it, so that one read-edit-rename never overlaps another's and no update is lost; the
// lock ends with its process, so a writer killed while it holds it stops no one. The holder
// removes the lock file before it lets go: whoever opened the old file then finds that the
// name no longer leads to what it locked and opens the name again. So each holding of the lock
// has a lock file of its own, and a waiter sees the queue ahead of it move.

#include "platform/profile_lock.h"

#include "platform/posix_file.h"
#include "platform/environment.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// A writer waits for the lock as long as the writers ahead of it make progress, however long
// the queue (several programs saving at logout on a busy machine); it gives up only after this
// long without any. One write of the largest profile and its flush take well under that even
// on a slow, loaded disk.
constexpr std::chrono::milliseconds kDefaultStallLimit{30000};
constexpr std::chrono::microseconds kFirstPause{500};
constexpr std::chrono::microseconds kLongestPause{16000};
constexpr std::string_view kLockSuffix = ".muralo-lock";
// The same seams for the program itself, started by a test: milliseconds in the environment.
constexpr char kStallLimitVariable[] = "MURALO_TEST_PROFILE_LOCK_STALL_MS";
constexpr char kLockedDelayVariable[] = "MURALO_TEST_PROFILE_LOCKED_DELAY_MS";

std::optional<std::chrono::milliseconds> stallLimitForTesting;
std::function<void()> lockedHook;

std::chrono::milliseconds stallLimit()
{
    static const std::optional<std::chrono::milliseconds> fromEnvironment =
        MillisecondsFromEnvironment(kStallLimitVariable);
    return stallLimitForTesting.value_or(fromEnvironment.value_or(kDefaultStallLimit));
}

// What a waiter sees of the writers ahead of it: the lock file at the name (a new one for each
// holding) and the target (a new file for each completed write).
struct QueueState {
    dev_t lockDevice = 0;
    ino_t lockInode = 0;
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
    off_t fileSize = -1;
    timespec fileChanged{};

    bool operator==(const QueueState& other) const
    {
        return lockDevice == other.lockDevice && lockInode == other.lockInode &&
            fileDevice == other.fileDevice && fileInode == other.fileInode &&
            fileSize == other.fileSize && fileChanged.tv_sec == other.fileChanged.tv_sec &&
            fileChanged.tv_nsec == other.fileChanged.tv_nsec;
    }
};

QueueState queueState(const std::string& lockPath, const std::string& target)
{
    QueueState state;
    struct stat st;
    if (stat(lockPath.c_str(), &st) == 0) {
        state.lockDevice = st.st_dev;
        state.lockInode = st.st_ino;
    }
    if (stat(target.c_str(), &st) == 0) {
        state.fileDevice = st.st_dev;
        state.fileInode = st.st_ino;
        state.fileSize = st.st_size;
        state.fileChanged = st.st_ctim;
    }
    return state;
}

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
// it is had, or until the queue ahead has not moved for the stall limit.
std::optional<ProfileWriteLock> ProfileWriteLock::acquire(const std::string& target)
{
    const std::string path = lockPathOf(target);
    const std::chrono::milliseconds limit = stallLimit();
    QueueState seen = queueState(path, target);
    auto lastProgress = std::chrono::steady_clock::now();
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
        const auto now = std::chrono::steady_clock::now();
        if (const QueueState state = queueState(path, target); !(state == seen)) {
            seen = state;
            lastProgress = now;
        } else if (now - lastProgress >= limit) {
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

// Sets how long a wait without progress lasts; nothing gives back the program's own.
void SetProfileLockStallLimitForTesting(std::optional<std::chrono::milliseconds> limit)
{
    stallLimitForTesting = limit;
}

// Sets the function that runs while a write holds its lock.
void SetProfileWriteLockedHookForTesting(std::function<void()> hook)
{
    lockedHook = std::move(hook);
}

// Runs that function, when one is set, after the delay the environment asks for.
void RunProfileWriteLockedHookForTesting()
{
    static const std::optional<std::chrono::milliseconds> delay =
        MillisecondsFromEnvironment(kLockedDelayVariable);
    if (delay)
        pause(*delay);
    if (lockedHook)
        lockedHook();
}
