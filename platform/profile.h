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

// Test seams: every write fails while this is on; how many times a file has been read.
void SetProfileWriteFaultForTesting(bool on);
std::size_t ProfileFileReadsForTesting();
