#pragma once
// Where a program of the system is installed, found as a shell would find it.

#include <optional>
#include <sstream>
#include <string>

#include <cstdlib>
#include <unistd.h>

// The first executable of that name in $PATH (/usr/bin:/bin without one), or nothing.
inline std::optional<std::string> FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream directories(path ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::string candidate = directory + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}
