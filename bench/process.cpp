// Child processes through posix_spawn: an argument vector, never a command line.

#include "bench/process.h"

#include "bench/timing.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> changedEnvironment(const EnvironmentChanges& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (changes.count(name) == 0)
            result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value)
            result.push_back(name + "=" + *value);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

// Spawns the child with its output, and the extra descriptor if asked, on pipes.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const EnvironmentChanges& changes,
                           std::optional<int> extraFd)
{
    int out[2], extra[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    if (extraFd && ::pipe2(extra, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (extraFd)
        posix_spawn_file_actions_adddup2(&actions, extra[1], *extraFd);
    std::vector<std::string> args = argv;
    std::vector<std::string> env = changedEnvironment(changes);
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    const int failed = posix_spawnp(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
    if (extraFd) {
        ::close(extra[1]);
        extra_ = extra[0];
    }
    if (failed != 0)
        pid_ = -1;
}

// Ends the child if it still runs.
ChildProcess::~ChildProcess()
{
    if (pid_ > 0)
        terminate();
    closeIfOpen(out_);
    closeIfOpen(extra_);
}

// Collects bytes until a line end, the end of the pipe or the deadline.
std::optional<std::string> ChildProcess::readLineFrom(int fd, std::string& pending, int timeoutMs)
{
    const int64_t deadline = MonotonicNanoseconds() + int64_t(timeoutMs) * 1000000;
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        const int64_t left = (deadline - MonotonicNanoseconds()) / 1000000;
        if (fd < 0 || left <= 0)
            return std::nullopt;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        pending.append(buffer, size_t(n));
    }
}

// A line of the child's standard output.
std::optional<std::string> ChildProcess::readLine(int timeoutMs)
{
    return readLineFrom(out_, pendingOut_, timeoutMs);
}

// A line the child writes on its extra descriptor.
std::optional<std::string> ChildProcess::readExtraLine(int timeoutMs)
{
    return readLineFrom(extra_, pendingExtra_, timeoutMs);
}

// SIGTERM to the child we started, then its exit status.
int ChildProcess::terminate()
{
    if (pid_ <= 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

// Waits for the child to end by itself.
bool ChildProcess::waitSucceeded()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Looks through the directories of PATH.
std::optional<std::string> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

// Runs to the end, its output read and dropped.
bool RunQuietly(const std::vector<std::string>& argv, const EnvironmentChanges& changes)
{
    ChildProcess child(argv, changes);
    if (!child.started())
        return false;
    while (child.readLine(60000)) {
    }
    return child.waitSucceeded();
}

// -displayfd 3: the number comes on the child's descriptor 3 once it takes connections.
std::unique_ptr<ChildProcess> StartXvfb(const std::string& geometry, std::string& display)
{
    const std::optional<std::string> xvfb = FindProgram("Xvfb");
    if (!xvfb)
        return nullptr;
    auto server = std::make_unique<ChildProcess>(
        std::vector<std::string>{*xvfb, "-displayfd", "3", "-screen", "0", geometry, "-nolisten",
                                 "tcp", "-noreset"},
        EnvironmentChanges{}, 3);
    const std::optional<std::string> number = server->readExtraLine(60000);
    if (!number || number->empty())
        return nullptr;
    display = ":" + *number;
    return server;
}
