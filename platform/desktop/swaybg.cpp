// wlroots compositors without a background of their own (wayfire as Debian packages it, river,
// labwc, Hyprland): a swaybg of ours draws the PNG copy on every output, as sway's own does. It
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

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/desktop/backend.h"
#include "platform/desktop/png_copy.h"

namespace {

constexpr char kProgram[] = "swaybg";
constexpr char kPidName[] = "swaybg.pid";
// swaybg ends at once when it cannot draw: no layer-shell, no compositor, an unreadable file.
constexpr unsigned long kSettleMs = 500;

std::string colourText(uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(colour & 0xFFFFFF));
    return text;
}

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

// Only a swaybg that shows our copy is ours: a number in the file may have been reused.
bool isOurSwaybg(pid_t pid, const std::string& copy)
{
    std::vector<std::string> arguments = commandLine(pid);
    return arguments.size() >= 3 && std::filesystem::path(arguments[0]).filename() == kProgram &&
        arguments[1] == "-i" && arguments[2] == copy;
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
        std::optional<std::string> copy = WriteWallpaperCopy(request.picture);
        if (!copy)
            return false;
        std::optional<pid_t> previous = recordedPid(*copy);
        QStringList arguments{QStringLiteral("-i"),
                              QString::fromStdString(*copy),
                              QStringLiteral("-m"),
                              request.placement == Placement::Tile ? QStringLiteral("tile")
                                                                   : QStringLiteral("center"),
                              QStringLiteral("-c"),
                              QString::fromStdString(colourText(request.desktopColour))};
        qint64 started = 0;
        if (!QProcess::startDetached(program, arguments, QString(), &started) || started <= 0)
            return false;
        QThread::msleep(kSettleMs);
        if (!isOurSwaybg(pid_t(started), *copy))
            return false;
        if (previous && *previous != pid_t(started) && isOurSwaybg(*previous, *copy))
            kill(*previous, SIGTERM);
        return recordPid(*copy, pid_t(started));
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
