#pragma once
// Files the program keeps (WIN.INI, MURALO.INI) read whole within a size limit, and replaced
// whole and atomically: under the file's write lock, through a temporary file of the write's
// own beside it that is flushed and renamed over it, with what crashed writes left removed.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

enum class FileRead { Read, Missing, Unreadable };

// The bytes of the file at the path. Only a regular file no larger than the limit is read (a
// FIFO would block the open, a device would never end); anything else is unreadable.
FileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& content);

// The file a path finally names, following symbolic links, so that a write goes through a link
// to its target and the link itself stays; nothing for a loop or an unreadable link.
std::optional<std::string> FinalTarget(std::string path);

// What a replacement makes of the file's bytes (null: the file is missing); nothing refuses it.
using FileEdit = std::function<std::optional<std::string>(const std::string* current)>;

// Whether the file (no link) could be replaced: missing, or a regular file within the limit
// with its owner's write bit.
bool CanReplaceFile(const std::string& target, std::size_t limit);

// Replaces the file (no link) by what the edit makes of it, creating it when missing. A file
// that is not a regular file, is larger than the limit, or lacks its owner's write bit (read-only,
// as on DOS, even for root) is neither read nor written; so is an edit that would pass the
// limit. Content the edit leaves as it was is not written again. False, with the file as it
// was, when it cannot be done.
bool ReplaceFile(const std::string& target, std::size_t limit, const FileEdit& edit);

// Test seam: how many times a replacement has read a file under its lock, and renamed one.
struct FileReplacementCounts {
    std::size_t reads = 0;
    std::size_t renames = 0;
};
FileReplacementCounts FileReplacementCountsForTesting();
