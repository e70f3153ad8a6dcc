// wlroots compositors without a background of their own (wayfire as Debian packages it, river,
// labwc, Hyprland): a swaybg of ours draws a PNG copy on each output, as sway's own does. It
// is started with an argument vector, detached so that it outlives the program, and the one we
// started before is stopped once the new one draws.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/desktop/backend.h"
#include "platform/desktop/output_copies.h"

namespace {

constexpr char kProgram[] = "swaybg";
constexpr char kPidName[] = "swaybg.pid";
// swaybg ends at once when it cannot draw: no layer-shell, no compositor, an unreadable file.
constexpr unsigned long kSettleMs = 500;

std::string pidFile(const std::string& copy)
{
    return std::filesystem::path(copy).parent_path() / kPidName;
}

std::vector<std::string> commandLine(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

// Only a swaybg that shows our copies is ours: a number in the file may have been reused.
bool isOurSwaybg(pid_t pid, const std::vector<OutputCopy>& copies)
{
    std::vector<std::string> arguments = commandLine(pid);
    if (arguments.empty() || std::filesystem::path(arguments[0]).filename() != kProgram)
        return false;
    const std::filesystem::path folder = std::filesystem::path(copies.front().path).parent_path();
    for (size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-i" && std::filesystem::path(arguments[i + 1]).parent_path() == folder)
            return true;
    }
    return false;
}

// One set of options per output; "*" needs none, swaybg's default being every output.
QStringList swaybgArguments(const std::vector<OutputCopy>& copies, uint32_t colour)
{
    QStringList arguments;
    for (const OutputCopy& copy : copies) {
        if (copy.output != "*")
            arguments << QStringLiteral("-o") << QString::fromStdString(copy.output);
        arguments << QStringLiteral("-i") << QString::fromStdString(copy.path)
                  << QStringLiteral("-m") << QString::fromLatin1(copy.mode) << QStringLiteral("-c")
                  << QString::fromStdString(ColourText(colour));
    }
    return arguments;
}

std::optional<pid_t> recordedPid(const std::string& copy)
{
    std::ifstream in(pidFile(copy));
    long pid = 0;
    if (!(in >> pid) || pid <= 0)
        return std::nullopt;
    return pid_t(pid);
}

bool recordPid(const std::string& copy, pid_t pid)
{
    std::ofstream out(pidFile(copy), std::ios::trunc);
    out << pid << "\n";
    return bool(out.flush());
}

class SwaybgBackend final : public WallpaperBackend {
public:
    bool apply(const WallpaperRequest& request) override
    {
        QString program = QStandardPaths::findExecutable(QString::fromLatin1(kProgram));
        if (program.isEmpty() || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return false;
        // One swaybg draws every output, so each is given its picture again.
        std::optional<std::vector<OutputCopy>> copies =
            WriteOutputCopies(request, OutputsWanted::All);
        if (!copies)
            return false;
        const std::string& first = copies->front().path;
        std::optional<pid_t> previous = recordedPid(first);
        qint64 started = 0;
        if (!QProcess::startDetached(program, swaybgArguments(*copies, request.desktopColour),
                                     QString(), &started) ||
            started <= 0)
            return false;
        QThread::msleep(kSettleMs);
        if (!isOurSwaybg(pid_t(started), *copies))
            return false;
        if (previous && *previous != pid_t(started) && isOurSwaybg(*previous, *copies))
            kill(*previous, SIGTERM);
        return recordPid(first, pid_t(started));
    }

    // The compositor forgets the background with the session.
    bool keepsWallpaperAcrossLogins() const override { return false; }
};

}  // namespace

// The one swaybg backend.
WallpaperBackend& SwaybgWallpaperBackend()
{
    static SwaybgBackend backend;
    return backend;
}
