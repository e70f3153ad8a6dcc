// LXQt: its desktop, pcmanfm-qt, is told the picture on its own command line. The program is
// started with an argument vector, never through a shell, and the file name is one argument.

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

#include <optional>

#include "platform/desktop/backend.h"
#include "platform/desktop/centred_copy.h"

namespace {

constexpr char kProgram[] = "pcmanfm-qt";
// The profile the LXQt session starts its desktop with.
constexpr char kProfile[] = "lxqt";
constexpr int kRunTimeoutMs = 10000;
// pcmanfm-qt hands the request to the desktop that runs and ends; the desktop saves its
// settings a moment later.
constexpr int kSaveTimeoutMs = 3000;
constexpr int kPollMs = 50;
// How many polls in a row must find the picture and its mode saved.
constexpr int kSteadyPolls = 4;

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/pcmanfm-qt/%1/settings.conf").arg(QLatin1String(kProfile));
}

// What the desktop saved for the next login.
struct Saved {
    QString wallpaper;
    QString mode;
};

std::optional<Saved> savedSettings()
{
    if (!QFileInfo::exists(settingsFile()))
        return std::nullopt;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    return Saved{settings.value(QStringLiteral("Desktop/Wallpaper")).toString(),
                 settings.value(QStringLiteral("Desktop/WallpaperMode")).toString()};
}

// What pcmanfm-qt is handed, and its --wallpaper-mode.
struct Handed {
    QString path;
    QString mode;
};

// The user's file with pcmanfm-qt's own mode; but pcmanfm-qt 1.2's command line has no fill
// (its "zoom" is taken from its settings only) and it has no span, so a filled picture, and a
// spanned one on its one monitor, go as our drawing of the monitor, stretched: exactly that
// drawing. Over several monitors, whose layout pcmanfm-qt does not tell, neither can be shown.
std::optional<Handed> handedPicture(const WallpaperRequest& request)
{
    QString path = QString::fromStdString(request.linuxPath);
    switch (request.placement) {
    case Placement::Centre:
        return Handed{path, QStringLiteral("center")};
    case Placement::Tile:
        return Handed{path, QStringLiteral("tile")};
    case Placement::Stretch:
        return Handed{path, QStringLiteral("stretch")};
    case Placement::Fit:
        return Handed{path, QStringLiteral("fit")};
    case Placement::Fill:
    case Placement::Span:
        break;
    }
    std::optional<MonitorSize> monitor = PrimaryMonitorSize();
    if (request.monitors.size() > 1 || !monitor)
        return std::nullopt;
    std::optional<std::string> drawn =
        WriteDesktopPicture(request.picture, *monitor, request.placement, request.desktopColour);
    if (!drawn)
        return std::nullopt;
    return Handed{QString::fromStdString(*drawn), QStringLiteral("stretch")};
}

// pcmanfm-qt takes one picture for every monitor from its command line; its pictures for each
// monitor are set in its own preferences only.
bool reachesEveryMonitor(const WallpaperRequest& request)
{
    return request.forEveryMonitor() ||
        (request.monitors.size() == 1 && request.monitors.front().monitor.name == request.monitor);
}

bool runPcmanfm(const QString& path, const QString& mode)
{
    QString program = QStandardPaths::findExecutable(QString::fromLatin1(kProgram));
    if (program.isEmpty())
        return false;
    QProcess process;
    // It talks about being the first instance or not; nothing of it is for the user.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program,
                  {QStringLiteral("--profile=%1").arg(QLatin1String(kProfile)),
                   QStringLiteral("--set-wallpaper"), path, QStringLiteral("--wallpaper-mode"),
                   mode});
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// pcmanfm-qt 1.2 draws the mode it is given but saves the one it started with ("none", the
// colour alone, on a fresh profile), so that the next start would lose the picture: the mode is
// put right in its settings once it has saved the picture. QSettings locks the file as
// pcmanfm-qt's own QSettings does.
void saveMode(const QString& mode)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Desktop/WallpaperMode"), mode);
    settings.sync();
}

// Without a desktop running, pcmanfm-qt takes the request and forgets it: only the desktop's
// saved settings tell that the picture arrived. Both must hold a while, since the desktop saves
// a moment after it is told.
bool desktopSaved(const QString& path, const QString& mode)
{
    QElapsedTimer waited;
    waited.start();
    int steadyPolls = 0;
    while (steadyPolls < kSteadyPolls) {
        std::optional<Saved> saved = savedSettings();
        bool savedPicture = saved && saved->wallpaper == path;
        if (savedPicture && saved->mode != mode)
            saveMode(mode);
        steadyPolls = savedPicture && saved->mode == mode ? steadyPolls + 1 : 0;
        if (waited.elapsed() > kSaveTimeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}

class LxqtBackend final : public WallpaperBackend {
public:
    // The path reaches pcmanfm-qt as text: one that is not UTF-8 would arrive as another name.
    // pcmanfm-qt's command line has no colour, so its own background colour shows around a
    // centred or fitted picture.
    bool apply(const WallpaperRequest& request) override
    {
        if (!reachesEveryMonitor(request) || !IsUtf8Text(request.linuxPath))
            return false;
        std::optional<Handed> handed = handedPicture(request);
        if (!handed || !runPcmanfm(handed->path, handed->mode) ||
            !desktopSaved(handed->path, handed->mode))
            return false;
        // pcmanfm-qt reads none of our earlier drawings again.
        RemoveOtherDesktopPictures(handed->path.toStdString());
        return true;
    }

    // Not through a session's end: pcmanfm-qt 1.2 keeps in memory the mode it started with
    // (what --set-wallpaper gives it is drawn, never kept) and writes that back when it quits,
    // so that after the next login the picture shows in another mode, or with "none" not at
    // all. The record in WIN.INI and muralo-restore put it back; until pcmanfm-qt quits, its
    // saved settings hold ours, so a desktop started again before then shows it.
    bool keepsWallpaperAcrossLogins() const override { return false; }
};

}  // namespace

// The one LXQt backend.
WallpaperBackend& LxqtWallpaperBackend()
{
    static LxqtBackend backend;
    return backend;
}
