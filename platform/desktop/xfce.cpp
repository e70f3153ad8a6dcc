// Xfce: xfdesktop's backdrop properties in the xfconf store, over D-Bus. Every workspace of
// every monitor gets ours, so the desktop shows it whichever is in view, also in a store that
// xfdesktop has never written to.

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/desktop/centred_copy.h"
#include "platform/desktop/session_bus.h"
#include "platform/desktop/monitors.h"

namespace {

constexpr char kService[] = "org.xfce.Xfconf";
constexpr char kPath[] = "/org/xfce/Xfconf";
constexpr char kInterface[] = "org.xfce.Xfconf";
constexpr char kChannel[] = "xfce4-desktop";
constexpr char kBackdrop[] = "/backdrop";
constexpr char kImageKey[] = "/last-image";
constexpr char kXfwmDefaults[] = "/usr/share/xfwm4/defaults";
// xfwm4 offers at most 32 workspaces in its settings.
constexpr int kMostWorkspaces = 32;

constexpr int kColorStyleSolid = 0;

QDBusMessage xfconfCall(const char* method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// A store without the channel or /backdrop yet is one that xfdesktop has not written to.
bool isMissingProperty(const QDBusMessage& reply)
{
    return reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound") ||
        reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.ChannelNotFound");
}

// The names of every property under /backdrop; nothing when xfconfd does not answer.
std::optional<QStringList> backdropProperties(const SessionBusConnection& bus)
{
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
QStringList picturePrefixes(const QStringList& properties)
{
    QStringList prefixes;
    for (const QString& property : properties) {
        if (property.endsWith(QLatin1String(kImageKey)))
            prefixes << property.chopped(int(sizeof kImageKey) - 1);
    }
    return prefixes;
}

// "VGA-1" of /backdrop/screen0/monitorVGA-1/workspace0.
QString monitorOf(const QString& prefix)
{
    static const QRegularExpression pattern(
        QStringLiteral("^/backdrop/screen0/monitor(.+)/workspace\\d+$"));
    QRegularExpressionMatch match = pattern.match(prefix);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::optional<QVariant> property(const SessionBusConnection& bus, const QString& channel,
                                 const QString& name)
{
    QDBusMessage call = xfconfCall("GetProperty");
    call << channel << name;
    QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

// xfwm4's own default, from the file it reads its defaults from, for a store it never wrote.
int defaultWorkspaceCount()
{
    QFile defaults(QString::fromLatin1(kXfwmDefaults));
    if (!defaults.open(QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    while (!defaults.atEnd()) {
        QByteArray line = defaults.readLine().trimmed();
        if (line.startsWith("workspace_count=")) {
            bool ok = false;
            int count = line.mid(int(sizeof "workspace_count=") - 1).toInt(&ok);
            return ok && count > 0 ? count : 1;
        }
    }
    return 1;
}

int workspaceCount(const SessionBusConnection& bus)
{
    std::optional<QVariant> count =
        property(bus, QStringLiteral("xfwm4"), QStringLiteral("/general/workspace_count"));
    bool ok = false;
    int value = count ? count->toInt(&ok) : 0;
    if (!ok || value <= 0)
        return defaultWorkspaceCount();
    return std::min(value, kMostWorkspaces);
}

// The outputs of xfce4-display-settings' active profile that are switched on.
QStringList displayOutputs(const SessionBusConnection& bus)
{
    QDBusMessage call = xfconfCall("GetAllProperties");
    call << QStringLiteral("displays") << QStringLiteral("/");
    QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QVariantMap all = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    QString profile =
        all.value(QStringLiteral("/ActiveProfile"), QStringLiteral("Default")).toString();
    QStringList outputs;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        QStringList parts = it.key().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[0] == profile && parts[2] == QLatin1String("Active") &&
            it.value().toBool())
            outputs << parts[1];
    }
    return outputs;
}

// Every workspace of every monitor the session has: those the store already names, the
// outputs of the display settings, the monitors of the desktop, and, in a store that holds no picture yet,
// the numbered first monitor of older xfdesktop releases. Pictures the store holds elsewhere
// are written too, so that no backdrop keeps an old one.
QStringList backdropPrefixes(const SessionBusConnection& bus, const QStringList& existing)
{
    QStringList monitors;
    for (const QString& prefix : existing)
        monitors << monitorOf(prefix);
    monitors << displayOutputs(bus);
    for (const Monitor& monitor : DesktopMonitors())
        monitors << QString::fromStdString(monitor.name);
    if (existing.isEmpty())
        monitors << QStringLiteral("0");
    monitors.removeAll(QString());
    monitors.removeDuplicates();
    QStringList prefixes = existing;
    int workspaces = workspaceCount(bus);
    for (const QString& monitor : monitors) {
        for (int workspace = 0; workspace < workspaces; ++workspace)
            prefixes << QStringLiteral("/backdrop/screen0/monitor%1/workspace%2")
                            .arg(monitor)
                            .arg(workspace);
    }
    prefixes.removeDuplicates();
    return prefixes;
}

// One monitor's backdrops, for a picture of its own: xfdesktop keeps one for each.
QStringList prefixesOfMonitor(const QStringList& prefixes, const QString& monitor)
{
    QStringList own;
    for (const QString& prefix : prefixes) {
        if (monitorOf(prefix) == monitor)
            own << prefix;
    }
    return own;
}

bool setProperty(const SessionBusConnection& bus, const QString& property, const QVariant& value)
{
    QDBusMessage call = xfconfCall("SetProperty");
    call << QString(kChannel) << property << QVariant::fromValue(QDBusVariant(value));
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

// xfdesktop's image-style for each placement, seen under the real xfdesktop 4.18: its scaled
// letterboxes on rgba1 and its zoomed crops around the centre, as Windows' fit and fill do, and
// its spanning zooms over all monitors together.
int imageStyle(Placement placement)
{
    switch (placement) {
    case Placement::Centre:
        return 1;
    case Placement::Tile:
        return 2;
    case Placement::Stretch:
        return 3;
    case Placement::Fit:
        return 4;
    case Placement::Fill:
        return 5;
    case Placement::Span:
        return 6;
    }
    return 1;
}

// xfdesktop's rgba1: red, green, blue and alpha from 0 to 1.
QVariantList rgbaOf(uint32_t colour)
{
    auto channel = [colour](int shift) { return double((colour >> shift) & 0xFF) / 255.0; };
    return {channel(16), channel(8), channel(0), 1.0};
}

// One monitor-and-workspace and what it is to show.
struct Backdrop {
    QString prefix;
    QString path;
    int style;
};

// The picture goes last, so that xfdesktop's redraw on it already has the style and colour.
bool setBackdrop(const SessionBusConnection& bus, const Backdrop& backdrop, uint32_t colour)
{
    return setProperty(bus, backdrop.prefix + "/color-style", kColorStyleSolid) &&
        setProperty(bus, backdrop.prefix + "/rgba1", rgbaOf(colour)) &&
        setProperty(bus, backdrop.prefix + "/image-style", backdrop.style) &&
        setProperty(bus, backdrop.prefix + kImageKey, backdrop.path);
}

bool backdropShows(const SessionBusConnection& bus, const Backdrop& backdrop)
{
    std::optional<QVariant> shown = property(bus, QString(kChannel), backdrop.prefix + kImageKey);
    std::optional<QVariant> style =
        property(bus, QString(kChannel), backdrop.prefix + "/image-style");
    return shown && shown->toString() == backdrop.path && style && style->toInt() == backdrop.style;
}

// A picture spanned over several monitors goes as each monitor's part, drawn by us at its size
// and stretched onto it: exactly Windows' span, whatever xfdesktop's own spanning does. A
// backdrop of no monitor the desktop has now gets xfdesktop's spanning of the whole picture.
std::optional<std::vector<Backdrop>> spannedBackdrops(const WallpaperRequest& request,
                                                      const QStringList& prefixes,
                                                      std::vector<std::string>& drawings)
{
    std::optional<std::vector<std::string>> parts = WriteSpannedParts(request);
    if (!parts)
        return std::nullopt;
    drawings = *parts;
    std::vector<Backdrop> backdrops;
    QStringList rest = prefixes;
    for (size_t i = 0; i < parts->size(); ++i) {
        const QString monitor = QString::fromStdString(request.monitors[i].monitor.name);
        for (const QString& prefix : prefixesOfMonitor(prefixes, monitor)) {
            backdrops.push_back(
                {prefix, QString::fromStdString((*parts)[i]), imageStyle(Placement::Stretch)});
            rest.removeAll(prefix);
        }
    }
    for (const QString& prefix : rest)
        backdrops.push_back(
            {prefix, QString::fromStdString(request.linuxPath), imageStyle(Placement::Span)});
    return backdrops;
}

// Every backdrop the request changes, with what it is to show.
std::optional<std::vector<Backdrop>> backdropsOf(const WallpaperRequest& request,
                                                 const QStringList& prefixes,
                                                 std::vector<std::string>& drawings)
{
    if (request.placement == Placement::Span && request.monitors.size() > 1)
        return spannedBackdrops(request, prefixes, drawings);
    QStringList changed = prefixes;
    if (!request.forEveryMonitor())
        changed = prefixesOfMonitor(prefixes, QString::fromStdString(request.monitor));
    std::vector<Backdrop> backdrops;
    for (const QString& prefix : changed)
        backdrops.push_back(
            {prefix, QString::fromStdString(request.linuxPath), imageStyle(request.placement)});
    return backdrops;
}

class XfceBackend final : public WallpaperBackend {
public:
    bool apply(const WallpaperRequest& request) override
    {
        // D-Bus carries UTF-8 only; a file name that is not would reach xfdesktop changed.
        if (!IsUtf8Text(request.linuxPath))
            return false;
        SessionBusConnection bus;
        if (!bus.connected())
            return false;
        std::optional<QStringList> properties = backdropProperties(bus);
        if (!properties)
            return false;
        std::vector<std::string> drawings;
        std::optional<std::vector<Backdrop>> backdrops =
            backdropsOf(request, backdropPrefixes(bus, picturePrefixes(*properties)), drawings);
        if (!backdrops || backdrops->empty())
            return false;
        for (const Backdrop& backdrop : *backdrops) {
            if (!setBackdrop(bus, backdrop, request.desktopColour))
                return false;
        }
        // What xfdesktop will read: a store that kept another picture or style somewhere is a
        // refusal.
        for (const Backdrop& backdrop : *backdrops) {
            if (!backdropShows(bus, backdrop))
                return false;
        }
        // Drawings made before are shown on no monitor now (a monitor's own picture leaves
        // the others theirs).
        if (request.forEveryMonitor() || !drawings.empty())
            RemoveOtherDesktopPictures(drawings);
        return true;
    }

    // xfconfd keeps the store in the user's configuration.
    bool keepsWallpaperAcrossLogins() const override { return true; }
};

}  // namespace

// The one Xfce backend.
WallpaperBackend& XfceWallpaperBackend()
{
    static XfceBackend backend;
    return backend;
}
