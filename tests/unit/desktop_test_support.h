#pragma once
// What the desktop backends' tests share: temporary directories, environment variables put
// back afterwards, programs started without a shell, directories of the machine hidden from
// them, and a private D-Bus session bus.

#include "find_on_path.h"
#include "private_xdg.h"
#include "saved_environment.h"
#include "x_server.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace desktoptest {

namespace fs = std::filesystem;

inline std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A directory of its own under /tmp, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory()
    {
        char pattern[] = "/tmp/muralo-desktop-XXXXXX";
        if (mkdtemp(pattern))
            path_ = fs::canonical(pattern);
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    bool made() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& relative) const { return path_ / relative; }

private:
    fs::path path_;
};

// Sets variables for one test; the whole environment is given back afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
    void unset(const char* name) { unsetenv(name); }

private:
    testsupport::SavedEnvironment saved_;
};

// How a program is started: its arguments, its whole environment ("NAME=value"), and
// optionally a working directory, a file for its output and another user to run as.
struct Launch {
    Launch(std::vector<std::string> arguments, std::vector<std::string> environment)
        : arguments(std::move(arguments)), environment(std::move(environment))
    {
    }

    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string directory;
    std::string outputFile;  // empty: /dev/null
    int keepFd = -1;         // a descriptor the program inherits
    std::optional<uid_t> uid;
    std::optional<gid_t> gid;
    // Directories of the machine the program sees empty, in a mount namespace of its own.
    std::vector<std::string> hiddenDirectories;
};

// Covers each directory that exists with an empty, read-only one, in a new mount namespace of
// the calling process alone; nothing of it reaches the machine's. Run in a forked child.
inline bool HideDirectories(const std::vector<std::string>& directories)
{
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const std::string& directory : directories) {
        if (access(directory.c_str(), F_OK) == 0 &&
            mount("muralo-hidden", directory.c_str(), "tmpfs",
                  MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k,mode=0755") != 0)
            return false;
    }
    return true;
}

// Whether this process may hide directories so (root may; others are refused a namespace).
inline bool CanHideDirectories()
{
    static const bool possible = [] {
        const pid_t child = fork();
        if (child == 0)
            _exit(HideDirectories({}) ? 0 : 1);
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0;
    }();
    return possible;
}

// A program started with fork and exec, stopped (SIGTERM) and reaped on destruction.
class Process {
public:
    Process() = default;
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool start(const Launch& launch)
    {
        std::vector<char*> argv = pointers(launch.arguments);
        std::vector<char*> envp = pointers(launch.environment);
        pid_ = fork();
        if (pid_ == 0)
            runChild(launch, argv, envp);
        return pid_ > 0;
    }

    // The exit status once it has ended by itself.
    std::optional<int> wait()
    {
        if (pid_ <= 0)
            return std::nullopt;
        int status = 0;
        pid_t waited = waitpid(pid_, &status, 0);
        pid_ = -1;
        if (waited < 0 || !WIFEXITED(status))
            return std::nullopt;
        return WEXITSTATUS(status);
    }

    // False once it has ended (and then it is reaped).
    bool running()
    {
        if (pid_ <= 0)
            return false;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // SIGTERM (or the signal given), and SIGKILL for a program that is still there a few
    // seconds later (sway, now and then, hangs on its way out).
    void stop(int signal = SIGTERM)
    {
        if (pid_ <= 0)
            return;
        kill(pid_, signal);
        for (int tries = 0; tries < kStopTries; ++tries) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            usleep(kStopPollUs);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static constexpr int kStopTries = 100;
    static constexpr useconds_t kStopPollUs = 50000;

    static std::vector<char*> pointers(const std::vector<std::string>& texts)
    {
        std::vector<char*> result;
        for (const std::string& text : texts)
            result.push_back(const_cast<char*>(text.c_str()));
        result.push_back(nullptr);
        return result;
    }

    [[noreturn]] static void runChild(const Launch& launch, const std::vector<char*>& argv,
                                      const std::vector<char*>& envp)
    {
        if (launch.keepFd >= 0)
            fcntl(launch.keepFd, F_SETFD, 0);
        std::string output = launch.outputFile.empty() ? "/dev/null" : launch.outputFile;
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        if (in >= 0)
            dup2(in, STDIN_FILENO);
        if (!launch.hiddenDirectories.empty() && !HideDirectories(launch.hiddenDirectories))
            _exit(125);
        if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0)
            _exit(126);
        if (launch.gid && (setgroups(0, nullptr) != 0 || setgid(*launch.gid) != 0))
            _exit(126);
        if (launch.uid && setuid(*launch.uid) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    pid_t pid_ = -1;
};

// Runs a program to its end and gives what it printed; nothing when it did not exit with 0.
inline std::optional<std::string> runForOutput(Launch launch, const fs::path& outputFile)
{
    launch.outputFile = outputFile.string();
    Process process;
    if (!process.start(launch) || process.wait() != 0)
        return std::nullopt;
    return readFile(outputFile);
}

// A line a program writes to a pipe once it is ready, such as dbus-daemon's address.
inline std::optional<std::string> readLine(int fd, int timeoutMs)
{
    std::string line;
    pollfd waiting{fd, POLLIN, 0};
    while (poll(&waiting, 1, timeoutMs) > 0) {
        char c;
        if (read(fd, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

// A dbus-daemon of the test's own, which activates only the services the test names and
// hands them its environment.
class PrivateSessionBus {
public:
    // services: bus name -> program to start when something calls it. The services it starts
    // inherit its environment and the directories hidden from it.
    bool start(const fs::path& directory, const std::map<std::string, std::string>& services,
               const std::vector<std::string>& environment,
               const std::vector<std::string>& hiddenDirectories = {})
    {
        std::optional<std::string> daemon = FindOnPath("dbus-daemon");
        if (!daemon)
            return false;
        fs::create_directories(directory / "services");
        for (const auto& [name, program] : services)
            std::ofstream(directory / "services" / (name + ".service"))
                << "[D-BUS Service]\nName=" << name << "\nExec=" << program << "\n";
        std::ofstream(directory / "bus.conf") << configuration(directory);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        Launch launch{{*daemon, "--config-file=" + (directory / "bus.conf").string(), "--nofork",
                       "--print-address=" + std::to_string(fds[1])},
                      environment};
        launch.keepFd = fds[1];
        launch.hiddenDirectories = hiddenDirectories;
        bool started = daemon_.start(launch);
        close(fds[1]);
        std::optional<std::string> address = started ? readLine(fds[0], 30000) : std::nullopt;
        close(fds[0]);
        address_ = address.value_or("");
        return !address_.empty();
    }

    const std::string& address() const { return address_; }

private:
    static std::string configuration(const fs::path& directory)
    {
        return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=" +
            directory.string() +
            "</listen>\n"
            "  <servicedir>" +
            (directory / "services").string() +
            "</servicedir>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n"
            "    <allow own=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n";
    }

    Process daemon_;
    std::string address_;
};

// How long a test waits for a program to do what it waits for: only one that hangs, or a fault,
// takes this long, on any machine's load. Tests wait for what they need, never for a time.
constexpr auto kHangGuard = std::chrono::seconds(120);

// Polls the condition until it holds or the time is up; whether it held.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::steady_clock::duration timeout,
             std::chrono::milliseconds poll = std::chrono::milliseconds(50))
{
    for (auto deadline = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < deadline;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(poll);
    }
    return condition();
}

// A point of the screen, (x, y), and the colour it must show.
using ColourProbe = std::pair<std::pair<int, int>, uint32_t>;

inline bool showsColours(const QImage& shot, const std::vector<ColourProbe>& probes)
{
    for (const auto& [where, colour] : probes) {
        if (shot.pixel(where.first, where.second) != colour)
            return false;
    }
    return true;
}

// What the probes' points show, for a failure's message.
inline std::string probedColours(const std::optional<QImage>& shot,
                                 const std::vector<ColourProbe>& probes)
{
    std::string seen;
    for (const auto& [where, colour] : probes) {
        seen += ' ';
        seen += shot ? QString::number(shot->pixel(where.first, where.second), 16).toStdString()
                     : std::string("none");
    }
    return seen;
}

// The tests' Xvfb, with the screenshots the desktop tests compare.
class VirtualXServer : public XvfbServer {
public:
    bool start(int width, int height, const std::vector<std::string>& extra = {})
    {
        return XvfbServer::start(std::to_string(width) + "x" + std::to_string(height) + "x24",
                                 extra);
    }

    // The whole screen as a person sees it, through xwd and ImageMagick's convert.
    std::optional<QImage> screenshot(const fs::path& directory) const
    {
        std::optional<std::string> xwd = FindOnPath("xwd");
        std::optional<std::string> convert = FindOnPath("convert");
        fs::path dump = directory / "screen.xwd";
        fs::path png = directory / "screen.png";
        Process grab, turn;
        if (!xwd || !convert ||
            !grab.start({{*xwd, "-root", "-silent", "-out", dump.string()},
                         {"PATH=/usr/bin:/bin", "DISPLAY=" + display()}}) ||
            grab.wait() != 0 ||
            !turn.start(
                {{*convert, "xwd:" + dump.string(), png.string()}, {"PATH=/usr/bin:/bin"}}) ||
            turn.wait() != 0)
            return std::nullopt;
        QImage image(QString::fromStdString(png.string()));
        return image.isNull() ? std::nullopt : std::optional(image);
    }
};

}  // namespace desktoptest
