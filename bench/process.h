#pragma once
// Child processes of the benchmark, started without a shell: the program itself, Xvfb, feh,
// and the benchmark again for the figures that need a fresh process.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// Variables to set (or, with an empty optional, to remove) in a child's environment.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

class ChildProcess {
public:
    // Starts argv[0] (searched on PATH when it has no slash) with its standard output on a
    // pipe; with extraFd set, that descriptor number in the child is a second pipe's writing
    // end. The child is ended and reaped with the object.
    ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& changes,
                 std::optional<int> extraFd = std::nullopt);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The next line the child writes on its output (or on the extra descriptor), without its
    // line end; nothing when the child closes it or timeoutMs pass.
    std::optional<std::string> readLine(int timeoutMs);
    std::optional<std::string> readExtraLine(int timeoutMs);
    // Sends SIGTERM and waits for the end; the exit status as waitpid gives it.
    int terminate();
    // Waits for the end; true when the child exited with status 0.
    bool waitSucceeded();

private:
    std::optional<std::string> readLineFrom(int fd, std::string& pending, int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    int extra_ = -1;
    std::string pendingOut_;
    std::string pendingExtra_;
};

// Xvfb on a free display of the geometry ("1920x1080x24"), which it names through -displayfd:
// display is set to ":N". It does not reset when its last client leaves, as a desktop's server
// with its window manager never does. Null when Xvfb is not installed or does not start.
std::unique_ptr<ChildProcess> StartXvfb(const std::string& geometry, std::string& display);

// Where a program lies on PATH; nothing when it is not installed.
std::optional<std::string> FindProgram(const std::string& name);

// Runs a program to its end with its output discarded; true on exit status 0.
bool RunQuietly(const std::vector<std::string>& argv, const EnvironmentChanges& changes = {});
