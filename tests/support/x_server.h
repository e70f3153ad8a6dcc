#pragma once
// An Xvfb of the test's own, started without a shell, for the unit and app tests alike.
// -displayfd tells when it accepts connections, so nothing guesses or sleeps. Left to itself
// it takes the lowest free display number; a test that must know no other server takes the
// number over once ours has gone claims a high one first instead (the lock file a server
// keeps), which servers choosing their own number never reach, and holds it until the end.

#include "find_on_path.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer()
    {
        stop();
        releaseClaim();
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Where the server is installed, if it is.
    static std::optional<std::string> executable() { return FindOnPath("Xvfb"); }

    // Geometry as Xvfb takes it ("640x480x24"), on a display the server chooses.
    bool start(const std::string& geometry = "640x480x24",
               const std::vector<std::string>& extra = {})
    {
        return launch("", geometry, extra);
    }

    // The same on a high display number claimed first and held until this object goes.
    bool startOnClaimedDisplay(const std::string& geometry = "640x480x24")
    {
        // A number whose socket a dead server left behind makes ours fail: try another.
        for (int attempt = 0; attempt < 3; ++attempt) {
            releaseClaim();
            const std::optional<std::string> display = claimDisplay();
            if (display && launch(*display, geometry, {}))
                return true;
        }
        return false;
    }

    // Another X server program (Xephyr, say) the same way: -displayfd and then the arguments,
    // in the environment of the test (its $DISPLAY for a nested server).
    bool startProgram(const std::string& executable, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all = {executable};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return spawn(all, "");
    }

    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // ":N", or empty before a successful start.
    const std::string& display() const { return display_; }

private:
    // Only a server that hangs takes this long to start, whatever the machine's load.
    static constexpr int kStartTimeoutMs = 120000;

    bool launch(const std::string& display, const std::string& geometry,
                const std::vector<std::string>& extra)
    {
        const std::optional<std::string> xvfb = executable();
        if (!xvfb)
            return false;
        std::vector<std::string> arguments = {*xvfb};
        if (!display.empty())
            arguments.push_back(display);
        const std::vector<std::string> usual = {"-screen",   "0",   geometry,
                                                "-nolisten", "tcp", "-noreset"};
        arguments.insert(arguments.end(), usual.begin(), usual.end());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return spawn(arguments, display);
    }

    // Starts the program with -displayfd after its first argument; display, when not empty, is
    // the number it must get.
    bool spawn(std::vector<std::string> arguments, const std::string& display)
    {
        stop();
        display_.clear();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const size_t afterDisplay = display.empty() ? 1 : 2;
        arguments.insert(arguments.begin() + long(afterDisplay),
                         {"-displayfd", std::to_string(fds[1])});
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);  // clears close-on-exec
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        const std::optional<std::string> number = pid_ > 0 ? readNumber(fds[0]) : std::nullopt;
        close(fds[0]);
        if (!number || (!display.empty() && ":" + *number != display)) {
            stop();
            return false;
        }
        display_ = ":" + *number;
        return true;
    }

    static std::optional<std::string> readNumber(int fd)
    {
        std::string number;
        pollfd waiting{fd, POLLIN, 0};
        while (poll(&waiting, 1, kStartTimeoutMs) > 0) {
            char c;
            if (read(fd, &c, 1) != 1)
                return std::nullopt;
            if (c == '\n')
                return number.empty() ? std::nullopt : std::optional(number);
            number += c;
        }
        return std::nullopt;
    }

    std::optional<std::string> claimDisplay()
    {
        std::random_device random;
        std::uniform_int_distribution<int> numbers(1000, 30999);
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::string number = std::to_string(numbers(random));
            const std::string lock = "/tmp/.X" + number + "-lock";
            const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd < 0)
                continue;
            claim_ = lock;
            char pid[16];
            const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
            const bool written = write(fd, pid, size_t(length)) == length;
            close(fd);
            if (!written) {
                releaseClaim();
                return std::nullopt;
            }
            return ":" + number;
        }
        return std::nullopt;
    }

    void releaseClaim()
    {
        if (!claim_.empty())
            unlink(claim_.c_str());
        claim_.clear();
    }

    pid_t pid_ = -1;
    std::string display_;
    std::string claim_;
};
