// The DOS path mapping on arbitrary text, over a small tree of drives made once: c: holds
// the tree, h: and e: are directories inside it (e: through a relative link), l: reaches c:
// through a symbolic link and n: points at nothing. A DOS path maps inside its drive (no
// ".." climbs above it), to a plain Linux path that maps back to DOS and again to the same
// Linux path; a Linux path maps to a DOS path on a ready drive.

#include "fuzz/fuzz_support.h"
#include "platform/dospath.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

using fuzzsupport::require;

namespace {

namespace fs = std::filesystem;

void makeTree()
{
    const std::string& root = fuzzsupport::privateTree();
    const std::string c = root + "/c";
    for (const char* dir : {"/Pics/sub", "/Pics/Ünïcode", "/dup/ABC", "/dup/abc", "/home/Docs"})
        fs::create_directories(c + dir);
    std::ofstream(c + "/Pics/Sea.bmp") << "";
    std::ofstream(c + "/Pics/back\\slash.bmp") << "";
    fs::create_directory_symlink(c, root + "/c-link");
    const std::string devices = root + "/windir/dosdevices";
    fs::create_directories(devices);
    fs::create_directory_symlink(c, devices + "/c:");
    fs::create_directory_symlink(c + "/home", devices + "/h:");
    fs::create_directory_symlink("../../c/Pics", devices + "/e:");
    fs::create_directory_symlink(root + "/c-link", devices + "/l:");
    fs::create_directory_symlink(root + "/gone", devices + "/n:");
    require(chdir((c + "/Pics").c_str()) == 0, "enter the current directory");
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Single slashes, no "." or ".." component, no trailing slash.
bool isPlainPath(std::string_view path)
{
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos)
        return false;
    if (path.size() > 1 && path.back() == '/')
        return false;
    const std::string padded = std::string(path) + "/";
    return padded.find("//") == std::string::npos && padded.find("/./") == std::string::npos &&
        padded.find("/../") == std::string::npos;
}

bool isWithin(std::string_view path, const std::string& dir)
{
    return path == dir || (path.starts_with(dir) && path[dir.size()] == '/');
}

void checkDosPath(std::string_view dosPath)
{
    const std::optional<std::string> linux = ToLinuxPath(dosPath);
    if (!linux)
        return;
    const bool hasLetter = dosPath.size() >= 2 && isAsciiLetter(dosPath[0]) && dosPath[1] == ':';
    const std::optional<Drive> drive = FindDrive(hasLetter ? dosPath[0] : CurrentDriveLetter());
    require(drive && drive->ready, "a path maps only through a ready drive");
    require(isPlainPath(*linux), "a mapped path is plain");
    require(isWithin(*linux, drive->target), "a mapped path stays inside its drive");
    if (linux->find('\\') != std::string::npos)
        return;
    const std::optional<std::string> back = ToDosPath(*linux);
    require(back.has_value(), "a path inside a drive maps back to DOS");
    require(ToLinuxPath(*back) == linux, "DOS to Linux to DOS to Linux is stable");
}

void checkLinuxPath(std::string_view linuxPath)
{
    const std::optional<std::string> dos = ToDosPath(linuxPath);
    if (!dos)
        return;
    require(dos->size() >= 3 && dos->at(0) >= 'A' && dos->at(0) <= 'Z' && dos->at(1) == ':' &&
                dos->at(2) == '\\',
            "a DOS path starts with its drive and the root");
    require(dos->find('/') == std::string::npos && dos->find('\0') == std::string::npos,
            "a DOS path holds no slash and no NUL");
    require(FindDrive(dos->at(0)).has_value() && FindDrive(dos->at(0))->ready,
            "a DOS path names a ready drive");
    require(ToLinuxPath(*dos).has_value(), "a DOS path that was made maps to Linux");
}

}  // namespace

// One input: the text as a DOS path and as a Linux path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (makeTree(), true);
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkDosPath(text);
    checkLinuxPath(text);
    return 0;
}
