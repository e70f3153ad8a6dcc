#pragma once
// A program of the build started as the session starts it, with an environment of its own, for
// the tests that end it as the session does.

#include "tests/support/run_program.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// A program of the build started with an environment of its own, its output read line by line.
class StartedProgram {
public:
    using Changes = EnvironmentChanges;

    // errorFile: where its standard error goes (empty: nowhere).
    bool start(const std::string& program, const Changes& changes,
               const std::string& errorFile = "")
    {
        std::vector<std::string> variables = ChangedEnvironment(changes);
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string path = program;
        char* argv[] = {path.data(), nullptr};
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2,
                                         errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        const bool started =
            posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        output_ = fds[0];
        if (!started)
            pid_ = 0;
        return started;
    }

    // Waits for a line of its output that starts so; false when none comes in time.
    bool waitForLine(const std::string& start, int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string line;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{output_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(output_, &c, 1) != 1)
                return false;
            if (c != '\n') {
                line += c;
            } else if (line.starts_with(start)) {
                return true;
            } else {
                line.clear();
            }
        }
        return false;
    }

    // Never to pid 0, once it has been reaped: that would be this test's own process group.
    void terminate() const { signal(SIGTERM); }
    void signal(int number) const
    {
        if (pid_ > 0)
            kill(pid_, number);
    }
    pid_t pid() const { return pid_; }

    // Its exit status, or nothing when it has not ended in time.
    std::optional<int> waitForEnd(int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (pid_ != 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            usleep(20000);
        }
        return std::nullopt;
    }

    ~StartedProgram()
    {
        if (pid_ != 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            close(output_);
    }

private:
    pid_t pid_ = 0;
    int output_ = -1;
};

// Leak checking of a whole Qt program is not what these tests are about.
inline const StartedProgram::Changes kQuietSanitizer = {{"ASAN_OPTIONS", "detect_leaks=0"}};

inline StartedProgram::Changes with(StartedProgram::Changes changes)
{
    changes.insert(changes.end(), kQuietSanitizer.begin(), kQuietSanitizer.end());
    return changes;
}
