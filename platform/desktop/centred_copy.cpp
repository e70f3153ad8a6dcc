// The drawn desktop: composed by desktop_drawing.h and encoded row by row into a QSaveFile.

#include "platform/desktop/centred_copy.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <span>
#include <vector>

#include "platform/desktop/desktop_drawing.h"
#include "platform/desktop/monitors.h"
#include "platform/forms/off_window_thread.h"
#include "platform/image/png_encode.h"

namespace {

// Each drawing gets a name of its own: a desktop that is handed the name it already shows does
// not read the file again (Budgie's window manager), so the same name would keep the old picture.
constexpr char kNamePrefix[] = "desktop-wallpaper-";
constexpr char kNameSuffix[] = ".png";
// Larger than any monitor; a size beyond it is a fault of whoever reported it.
constexpr int kLargestSide = 16384;

bool isSane(MonitorSize size)
{
    return size.width > 0 && size.height > 0 && size.width <= kLargestSide &&
        size.height <= kLargestSide;
}

QString dataHome()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.startsWith(QLatin1Char('/')))
        return data;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString drawingDirectory()
{
    return dataHome() + QStringLiteral("/muralo");
}

// The time in nanoseconds and a count: two drawings of one run never share a name, nor do two
// runs.
QString newName()
{
    static std::atomic<uint32_t> count{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return QLatin1String(kNamePrefix) +
        QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
        QLatin1Char('-') + QString::number(count++) + QLatin1String(kNameSuffix);
}

// Drawn row by row into the file: the whole desktop is never held beside its monitors.
std::optional<std::string> save(std::span<const MonitorLayer> layers, const PixelRect& desktop,
                                uint32_t colour)
{
    QString directory = drawingDirectory();
    if (!QDir().mkpath(directory))
        return std::nullopt;
    QString path = directory + QLatin1Char('/') + newName();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    const bool encoded = EncodePngRows(
        int(desktop.width), int(desktop.height),
        [&](int y, std::span<uint32_t> row) {
            DrawDesktopRow(layers, desktop, colour, desktop.top + y, row);
        },
        [&](const uint8_t* bytes, size_t length) {
            return file.write(reinterpret_cast<const char*>(bytes), qint64(length)) ==
                qint64(length);
        });
    if (!encoded || !file.commit())
        return std::nullopt;
    return path.toStdString();
}

}  // namespace

// The one the desktop calls primary.
std::optional<MonitorSize> PrimaryMonitorSize()
{
    const std::vector<Monitor> monitors = DesktopMonitors();
    const Monitor* primary = PrimaryMonitor(monitors);
    if (!primary)
        return std::nullopt;
    MonitorSize size{int(std::min<int64_t>(primary->rect.width, kLargestSide + 1)),
                     int(std::min<int64_t>(primary->rect.height, kLargestSide + 1))};
    return isSane(size) ? std::optional(size) : std::nullopt;
}

// One monitor as a person should see it, drawn and encoded off the window's thread.
std::optional<std::string> WriteDesktopPicture(const PictureSource& picture, MonitorSize size,
                                               Placement placement, uint32_t colour)
{
    if (!isSane(size))
        return std::nullopt;
    std::optional<std::string> written;
    RunOffWindowThread([&] {
        const PixelRect monitor{0, 0, size.width, size.height};
        const MonitorLayer layers[] = {
            DrawMonitorLayer(picture, placement, monitor, monitor, colour)};
        if (!layers[0].pixels.pixels.empty() && !layers[0].undecodable)
            written = save(layers, monitor, colour);
    });
    return written;
}

// Every monitor as a person should see it, in one picture, drawn off the window's thread.
std::optional<std::string> WriteDrawnDesktop(const WallpaperRequest& request)
{
    std::vector<MonitorWallpaper> monitors = request.monitors;
    if (monitors.empty()) {
        std::optional<MonitorSize> size = PrimaryMonitorSize();
        if (!size)
            return std::nullopt;
        monitors.push_back(
            {Monitor{"", {0, 0, size->width, size->height}, true}, request.linuxPath});
    }
    const PixelRect desktop = BoundingBoxOf(monitors);
    if (!isSane({int(std::min<int64_t>(desktop.width, kLargestSide + 1)),
                 int(std::min<int64_t>(desktop.height, kLargestSide + 1))}))
        return std::nullopt;
    std::optional<std::string> written;
    RunOffWindowThread([&] {
        const std::optional<std::vector<MonitorLayer>> layers =
            DrawMonitorLayers(request, monitors, desktop);
        if (layers)
            written = save(*layers, desktop, request.desktopColour);
    });
    return written;
}

// Several monitors, and not all of them the request's picture placed on its own.
bool NeedsDrawnDesktop(const WallpaperRequest& request)
{
    if (request.monitors.size() < 2)
        return false;
    if (request.placement == Placement::Span)
        return true;
    return std::ranges::any_of(request.monitors, [&](const MonitorWallpaper& shown) {
        return shown.linuxPath != request.linuxPath;
    });
}

// Each monitor as a person should see it, one picture each, drawn off the window's thread.
std::optional<std::vector<std::string>> WriteSpannedParts(const WallpaperRequest& request)
{
    const PixelRect desktop = BoundingBoxOf(request.monitors);
    std::optional<std::vector<std::string>> paths;
    RunOffWindowThread([&] {
        std::vector<std::string> written;
        for (const MonitorWallpaper& shown : request.monitors) {
            const MonitorLayer layer =
                DrawMonitorLayer(request.picture, Placement::Span, shown.monitor.rect, desktop,
                                 request.desktopColour);
            if (layer.undecodable)
                return;
            std::optional<std::string> path = save(std::span<const MonitorLayer>(&layer, 1),
                                                   shown.monitor.rect, request.desktopColour);
            if (!path)
                return;
            written.push_back(*path);
        }
        paths = std::move(written);
    });
    return paths;
}

// Every drawing of ours but the one the desktop shows now.
void RemoveOtherDesktopPictures(const std::string& shown)
{
    RemoveOtherDesktopPictures(std::span<const std::string>(&shown, 1));
}

// Every drawing of ours but those the desktop shows now.
void RemoveOtherDesktopPictures(std::span<const std::string> shown)
{
    QDir directory(drawingDirectory());
    const QStringList names = directory.entryList(
        {QLatin1String(kNamePrefix) + QLatin1Char('*') + QLatin1String(kNameSuffix)}, QDir::Files);
    for (const QString& name : names) {
        const QString path = directory.filePath(name);
        if (std::ranges::find(shown, path.toStdString()) == shown.end())
            QFile::remove(path);
    }
}
