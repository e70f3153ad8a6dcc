#pragma once
// What every step of one benchmark run shares: its work directory, its progress lines, the
// machine it runs on.

#include <string>

// The pictures and Windows directories of one run, under $TMPDIR; removed at the end, also
// when a step fails, unless they are to be kept.
class WorkDirectory {
public:
    explicit WorkDirectory(bool keep);
    ~WorkDirectory();
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    bool keep_;
    std::string path_;
};

// What the benchmark is doing, and since when, on the error output. Each step begins by
// checking that the program showed no message in the one before.
void Progress(const std::string& what);

// This benchmark's executable, for the figures that run it again in a child mode.
std::string SelfPath();

// The processor, cores, memory, kernel and Qt, for the tables' heading.
std::string MachineText();
