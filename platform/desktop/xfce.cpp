// Xfce: xfdesktop's backdrop properties in the xfconf store, over D-Bus. Every monitor and
// workspace that has a picture gets ours, so the desktop shows it whichever is in view.

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/desktop/session_bus.h"
#include "platform/desktop/x11_outputs.h"

namespace {

constexpr char kService[] = "org.xfce.Xfconf";
constexpr char kPath[] = "/org/xfce/Xfconf";
constexpr char kInterface[] = "org.xfce.Xfconf";
constexpr char kChannel[] = "xfce4-desktop";
constexpr char kBackdrop[] = "/backdrop";
constexpr char kImageKey[] = "/last-image";
constexpr char kFirstScreen[] = "/backdrop/screen0/monitor0/workspace0";

// xfdesktop's numbers for how the picture covers the monitor and how the colour is drawn.
constexpr int kImageStyleCentred = 1;
constexpr int kImageStyleTiled = 2;
constexpr int kColorStyleSolid = 0;

QDBusMessage xfconfCall(const char* method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// A store without the channel or /backdrop yet is one that xfdesktop has not written to.
bool isMissingProperty(const QDBusMessage& reply) {
    return reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound") ||
           reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.ChannelNotFound");
}

// The names of every property under /backdrop; nothing when xfconfd does not answer.
std::optional<QStringList> backdropProperties(const SessionBusConnection& bus) {
    QDBusMessage call = xfconfCall("GetAllProperties");
    call << QString(kChannel) << QString(kBackdrop);
    QDBusMessage reply = bus.call(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return isMissingProperty(reply) ? std::optional(QStringList()) : std::nullopt;
    if (reply.arguments().isEmpty())
        return std::nullopt;
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst()).keys();
}

// The monitor-and-workspace prefixes that hold a picture.
QStringList picturePrefixes(const QStringList& properties) {
    QStringList prefixes;
    for (const QString& property : properties) {
        if (property.endsWith(QLatin1String(kImageKey)))
            prefixes << property.chopped(int(sizeof kImageKey) - 1);
    }
    return prefixes;
}

// Where a fresh store starts: xfdesktop names monitors by number in older releases and by
// their RandR output in newer ones, so both kinds are written.
QStringList firstPrefixes() {
    QStringList prefixes{QString(kFirstScreen)};
    for (const std::string& output : X11OutputNames())
        prefixes << QStringLiteral("/backdrop/screen0/monitor%1/workspace0")
                        .arg(QString::fromStdString(output));
    return prefixes;
}

bool setProperty(const SessionBusConnection& bus, const QString& property, const QVariant& value) {
    QDBusMessage call = xfconfCall("SetProperty");
    call << QString(kChannel) << property << QVariant::fromValue(QDBusVariant(value));
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

// xfdesktop's rgba1: red, green, blue and alpha from 0 to 1.
QVariantList rgbaOf(uint32_t colour) {
    auto channel = [colour](int shift) { return double((colour >> shift) & 0xFF) / 255.0; };
    return {channel(16), channel(8), channel(0), 1.0};
}

// The picture goes last, so that xfdesktop's redraw on it already has the style and colour.
bool setBackdrop(const SessionBusConnection& bus, const QString& prefix, const QString& path,
                 const WallpaperRequest& request) {
    int imageStyle = request.placement == Placement::Tile ? kImageStyleTiled : kImageStyleCentred;
    return setProperty(bus, prefix + "/color-style", kColorStyleSolid) &&
           setProperty(bus, prefix + "/rgba1", rgbaOf(request.desktopColour)) &&
           setProperty(bus, prefix + "/image-style", imageStyle) &&
           setProperty(bus, prefix + kImageKey, path);
}

class XfceBackend final : public WallpaperBackend {
public:
    bool apply(const WallpaperRequest& request) override {
        // D-Bus carries UTF-8 only; a file name that is not would reach xfdesktop changed.
        QString path = QString::fromStdString(request.linuxPath);
        if (path.toStdString() != request.linuxPath)
            return false;
        SessionBusConnection bus;
        if (!bus.connected())
            return false;
        std::optional<QStringList> properties = backdropProperties(bus);
        if (!properties)
            return false;
        QStringList prefixes = picturePrefixes(*properties);
        if (prefixes.isEmpty())
            prefixes = firstPrefixes();
        for (const QString& prefix : prefixes) {
            if (!setBackdrop(bus, prefix, path, request))
                return false;
        }
        return true;
    }

    // xfconfd keeps the store in the user's configuration.
    bool keepsWallpaperAcrossLogins() const override { return true; }
};

}  // namespace

// The one Xfce backend.
WallpaperBackend& XfceWallpaperBackend() {
    static XfceBackend backend;
    return backend;
}
