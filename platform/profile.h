#pragma once
// Windows profile (INI) files. The file functions of winapi.h are folded onto these.

#include <optional>
#include <string>
#include <string_view>

// The value of a key, or nothing when the file, the section or the key is missing.
std::optional<std::string> ReadProfileValue(const std::string& linuxPath, std::string_view section,
                                            std::string_view key);

// Writes one key atomically; false (and the file unchanged) when that cannot be done.
bool WriteProfileValue(const std::string& linuxPath, std::string_view section,
                       std::string_view key, std::string_view value);

// The Linux path of a profile file name as the API takes it: a bare name lives in the Windows
// directory; other names are DOS paths.
std::optional<std::string> ProfileFilePath(std::string_view fileName);

// Test seam: every write fails while this is on.
void SetProfileWriteFaultForTesting(bool on);
