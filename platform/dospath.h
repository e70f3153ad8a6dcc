#pragma once
// DOS paths (C:\PICS\SEA.BMP) onto the Linux file system through the drive links
// dosdevices/<letter>: of the Windows directory.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Drive {
    char letter;         // lower case, 'a' to 'z'
    std::string target;  // the Linux directory the link points at
    bool ready;          // the target exists and can be read
};

// The drives of dosdevices/, in letter order.
std::vector<Drive> ListDrives();
std::optional<Drive> FindDrive(char letter);

// The drive of the current directory (a path without a drive letter is on it).
char CurrentDriveLetter();

// The drive letter (lower case) a text starts with, as in "c:" or "C:\PICS".
std::optional<char> DriveLetterOf(std::string_view text);

// A DOS path resolved on its drive: the drive, and the components below its root with "." and
// ".." applied (a path without a leading "\" starts in the current directory when that lies on
// the drive), each spelt as it is on disk where it exists. Nothing when the drive is missing or
// not ready.
struct DosLocation {
    Drive drive;
    std::vector<std::string> components;
    std::string linuxPath;
};
std::optional<DosLocation> ResolveDosPath(std::string_view dosPath);

// Maps a DOS path to Linux: drive letter to link target, "\" to "/", components that do not
// exist as written matched case-blind. Nothing when the drive is missing or not ready.
std::optional<std::string> ToLinuxPath(std::string_view dosPath);

// Maps a Linux path to DOS through the drive whose target is its longest prefix.
std::optional<std::string> ToDosPath(std::string_view linuxPath);

// The name under which an entry of a Linux directory exists: the name itself when it exists as
// written, else the first case-blind match in byte order, else the name unchanged.
std::string MatchNameCaseBlind(const std::string& linuxDir, std::string_view name);
