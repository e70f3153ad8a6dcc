#pragma once
// The lock that serialises the writes of one profile file between processes: an flock on a
// lock file beside it, taken around the read, the edit and the rename of every write.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class ProfileWriteLock {
public:
    // Waits for the lock of the file at this path while the writers ahead make progress;
    // nothing when it cannot be had.
    static std::optional<ProfileWriteLock> acquire(const std::string& target);

    ProfileWriteLock(ProfileWriteLock&& other) noexcept;
    ProfileWriteLock& operator=(ProfileWriteLock&&) = delete;
    ~ProfileWriteLock();

private:
    ProfileWriteLock(int fd, std::string path);

    int fd_;
    std::string path_;
};

// Test seams: how long a write waits for the lock while the queue ahead does not move (nothing:
// the program's own limit, or MURALO_TEST_PROFILE_LOCK_STALL_MS), and a function called while
// a write holds it (after the delay MURALO_TEST_PROFILE_LOCKED_DELAY_MS asks for).
void SetProfileLockStallLimitForTesting(std::optional<std::chrono::milliseconds> limit);
void SetProfileWriteLockedHookForTesting(std::function<void()> hook);
void RunProfileWriteLockedHookForTesting();
