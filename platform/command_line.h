#pragma once
// The command line of the programs, answered as GNU programs answer theirs: --help and -h
// print the usage, --version the name and version, each on standard output with exit status
// 0; any other argument prints a short error and the usage on standard error, exit status 2.
// Without arguments the program runs.

#include <optional>
#include <string>

struct ProgramCommandLine {
    const char* name;     // "muralo"
    const char* version;  // "1.04"
    std::string usage;    // in the user's language, ending with a line break
};

// The exit status when the command line has been answered; nothing when the program is to run.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv,
                                     const ProgramCommandLine& program);
