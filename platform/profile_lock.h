#pragma once
// The lock that serialises the writes of one profile file between processes: an flock on a
// lock file beside it, taken around the read, the edit and the rename of every write.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class ProfileWriteLock {
public:
    // Waits a bounded time for the lock of the file at this path; nothing when it cannot be had.
    static std::optional<ProfileWriteLock> acquire(const std::string& target);

    ProfileWriteLock(ProfileWriteLock&& other) noexcept;
    ProfileWriteLock& operator=(ProfileWriteLock&&) = delete;
    ~ProfileWriteLock();

private:
    ProfileWriteLock(int fd, std::string path);

    int fd_;
    std::string path_;
};

// Test seams: how long a write waits for the lock (nothing: the program's own wait), and a
// function called while a write holds it.
void SetProfileLockWaitForTesting(std::optional<std::chrono::milliseconds> wait);
void SetProfileWriteLockedHookForTesting(std::function<void()> hook);
void RunProfileWriteLockedHookForTesting();
