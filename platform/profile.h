#pragma once
// Windows profile (INI) files. The file functions of winapi.h are folded onto these.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The largest profile file that is read. A larger one, or anything but a regular file (a FIFO,
// a device), is unreadable: a read gives the default and a write fails, leaving it as it is.
inline constexpr std::size_t kMaxProfileFileSize = std::size_t(16) << 20;

// The value of a key, or nothing when the file, the section or the key is missing.
std::optional<std::string> ReadProfileValue(const std::string& linuxPath, std::string_view section,
                                            std::string_view key);

// Writes one key atomically, under the file's write lock; false (and the file unchanged) when
// that cannot be done.
bool WriteProfileValue(const std::string& linuxPath, std::string_view section, std::string_view key,
                       std::string_view value);

// The Linux path of a profile file name as the API takes it: a bare name lives in the Windows
// directory; other names are DOS paths.
std::optional<std::string> ProfileFilePath(std::string_view fileName);

// While one is open, the reads of a file share one reading of it, taken at its first read, so
// that a run of reads (the settings at start-up) reads and indexes the file once and sees one
// version of it. A write forgets what was read.
class ProfileReadScope {
public:
    ProfileReadScope();
    ~ProfileReadScope();
    ProfileReadScope(const ProfileReadScope&) = delete;
    ProfileReadScope& operator=(const ProfileReadScope&) = delete;
};

// While one is open, the writes of a file are checked as they come and kept, and made together
// by commit(): one reading and one replacement of each file, under its lock, with the keys set
// in the order they came. Another program then sees all of them or none, where one write after
// another would show it each step. Reads in a batch do not see what it keeps.
class ProfileWriteBatch {
public:
    ProfileWriteBatch();
    ~ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;

    // Writes what was kept; false when a file could not take it (none of its keys then).
    bool commit();
};

// Test seams: every write fails while this is on; how many times a file has been read.
void SetProfileWriteFaultForTesting(bool on);
std::size_t ProfileFileReadsForTesting();
