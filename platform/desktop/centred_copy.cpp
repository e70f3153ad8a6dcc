// The centred copy: composed row by row into a QImage and saved through QSaveFile.

#include "platform/desktop/centred_copy.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QScreen>
#include <QString>

#include <algorithm>

#include "platform/desktop/xcb_support.h"

namespace {

constexpr char kFileName[] = "desktop-wallpaper.png";
// Larger than any monitor; a size beyond it is a fault of whoever reported it.
constexpr int kLargestSide = 16384;

std::optional<MonitorSize> crtcSize(xcb_connection_t* connection, xcb_randr_crtc_t crtc)
{
    if (crtc == XCB_NONE)
        return std::nullopt;
    XcbReply<xcb_randr_get_crtc_info_reply_t> info(xcb_randr_get_crtc_info_reply(
        connection, xcb_randr_get_crtc_info(connection, crtc, XCB_CURRENT_TIME), nullptr));
    if (!info || info->width == 0 || info->height == 0)
        return std::nullopt;
    return MonitorSize{info->width, info->height};
}

std::optional<MonitorSize> outputSize(xcb_connection_t* connection, xcb_randr_output_t output)
{
    XcbReply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        connection, xcb_randr_get_output_info(connection, output, XCB_CURRENT_TIME), nullptr));
    return info ? crtcSize(connection, info->crtc) : std::nullopt;
}

std::optional<MonitorSize> randrPrimarySize(xcb_connection_t* connection, xcb_window_t root)
{
    if (!HasRandr(connection))
        return std::nullopt;
    XcbReply<xcb_randr_get_output_primary_reply_t> primary(xcb_randr_get_output_primary_reply(
        connection, xcb_randr_get_output_primary(connection, root), nullptr));
    if (primary && primary->output != XCB_NONE) {
        if (std::optional<MonitorSize> size = outputSize(connection, primary->output))
            return size;
    }
    ScreenResources resources = CurrentScreenResources(connection, root);
    if (!resources)
        return std::nullopt;
    for (xcb_randr_crtc_t crtc : CrtcsOf(resources)) {
        if (std::optional<MonitorSize> size = crtcSize(connection, crtc))
            return size;
    }
    return std::nullopt;
}

std::optional<MonitorSize> x11PrimarySize()
{
    XcbConnection connection;
    if (!connection.usable())
        return std::nullopt;
    const xcb_screen_t* screen = connection.screen();
    if (!screen)
        return std::nullopt;
    if (std::optional<MonitorSize> size = randrPrimarySize(connection.get(), screen->root))
        return size;
    return MonitorSize{screen->width_in_pixels, screen->height_in_pixels};
}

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

// A centred picture's top-left corner lands at half the difference of the sizes, rounded down,
// as the desktops place it; what falls outside is cut.
void centre(const Bitmap& picture, uint32_t colour, QImage& image)
{
    image.fill(colour);
    int left = (image.width() - picture.width) / 2;
    int top = (image.height() - picture.height) / 2;
    int fromX = std::max(0, -left);
    int toX = std::min(picture.width, image.width() - left);
    for (int y = std::max(0, -top); y < std::min(picture.height, image.height() - top); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(top + y));
        const uint32_t* source = picture.pixels.data() + size_t(y) * size_t(picture.width);
        std::copy(source + fromX, source + toX, row + left + fromX);
    }
}

// Tiles start at the top-left corner.
void tile(const Bitmap& picture, QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = picture.pixel(x % picture.width, y % picture.height);
    }
}

std::optional<std::string> save(const QImage& image)
{
    QString directory = dataHome() + QStringLiteral("/muralo");
    if (!QDir().mkpath(directory))
        return std::nullopt;
    QString path = directory + QLatin1Char('/') + QLatin1String(kFileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return std::nullopt;
    return path.toStdString();
}

}  // namespace

// Qt knows the screens of whatever window system the program runs on; without an application
// object, or on the offscreen platform (the restore program's, whose one screen is no monitor),
// the X server is asked.
std::optional<MonitorSize> PrimaryMonitorSize()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("offscreen")) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
            MonitorSize size{pixels.width(), pixels.height()};
            if (isSane(size))
                return size;
        }
    }
    std::optional<MonitorSize> size = x11PrimarySize();
    return size && isSane(*size) ? size : std::nullopt;
}

// The desktop as a person should see it on the primary monitor.
std::optional<std::string> WriteDesktopPicture(const Bitmap& picture, MonitorSize size,
                                               Placement placement, uint32_t colour)
{
    if (!isSane(size) || picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < size_t(picture.width) * size_t(picture.height))
        return std::nullopt;
    QImage image(size.width, size.height, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    if (placement == Placement::Tile)
        tile(picture, image);
    else
        centre(picture, colour, image);
    return save(image);
}
