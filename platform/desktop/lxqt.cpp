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

namespace {

constexpr char kProgram[] = "pcmanfm-qt";
// The profile the LXQt session starts its desktop with.
constexpr char kProfile[] = "lxqt";
constexpr int kRunTimeoutMs = 10000;
// pcmanfm-qt hands the request to the desktop that runs and ends; the desktop saves its
// settings a moment later.
constexpr int kSaveTimeoutMs = 3000;
constexpr int kPollMs = 50;

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/pcmanfm-qt/%1/settings.conf").arg(QLatin1String(kProfile));
}

std::optional<QString> savedWallpaper()
{
    if (!QFileInfo::exists(settingsFile()))
        return std::nullopt;
    QSettings settings(settingsFile(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Desktop/Wallpaper")).toString();
}

bool runPcmanfm(const QString& path, Placement placement)
{
    QString program = QStandardPaths::findExecutable(QString::fromLatin1(kProgram));
    if (program.isEmpty())
        return false;
    QProcess process;
    // It talks about being the first instance or not; nothing of it is for the user.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(
        program,
        {QStringLiteral("--profile=%1").arg(QLatin1String(kProfile)),
         QStringLiteral("--set-wallpaper"), path, QStringLiteral("--wallpaper-mode"),
         placement == Placement::Tile ? QStringLiteral("tile") : QStringLiteral("center")});
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Without a desktop running, pcmanfm-qt takes the request and forgets it: only the desktop's
// saved settings tell that the picture arrived.
bool desktopSaved(const QString& path)
{
    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (savedWallpaper() == path)
            return true;
        if (waited.elapsed() > kSaveTimeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
}

class LxqtBackend final : public WallpaperBackend {
public:
    // The path reaches pcmanfm-qt as text: one that is not UTF-8 would arrive as another name.
    // pcmanfm-qt's command line has no colour, so its own background colour shows around a
    // centred picture.
    bool apply(const WallpaperRequest& request) override
    {
        if (!IsUtf8Text(request.linuxPath))
            return false;
        QString path = QString::fromStdString(request.linuxPath);
        return runPcmanfm(path, request.placement) && desktopSaved(path);
    }

    // pcmanfm-qt keeps the wallpaper in its settings.conf.
    bool keepsWallpaperAcrossLogins() const override { return true; }
};

}  // namespace

// The one LXQt backend.
WallpaperBackend& LxqtWallpaperBackend()
{
    static LxqtBackend backend;
    return backend;
}
