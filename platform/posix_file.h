#pragma once
// The few POSIX file operations the platform's files share: paths taken apart and put
// together, a directory test, a whole write, a whole read and a link read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The directory part of a path: "." for a bare name, "/" for a name in the root.
std::string ParentOf(const std::string& path);

// The last component of a path.
std::string BaseNameOf(const std::string& path);

// The name of a hidden file beside the path's own: "." and its last component, then the suffix.
std::string HiddenNameBeside(const std::string& path, std::string_view suffix);

// A name below a directory, with one "/" between them.
std::string JoinPath(const std::string& dir, std::string_view name);

// True when the path names a directory, or a link to one.
bool IsDirectory(const std::string& path);

// Writes all of the data, going on after a short write or a signal; false on an error.
bool WriteAll(int fd, std::string_view data);

// Reads up to length bytes from offset on, going on after a short read or a signal; how many
// it read, fewer than length only at the end of the file or on an error.
size_t ReadAt(int fd, void* into, size_t length, uint64_t offset);

// The text of a symbolic link; nothing when the path is no link or the text is too long.
std::optional<std::string> ReadLink(const std::string& path);
