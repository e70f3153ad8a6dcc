// KDE Plasma: a desktop script handed to the shell's scripting interface over D-Bus. The path
// reaches the script only as a URL inside an escaped string literal.

#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/backend.h"
#include "platform/desktop/centred_copy.h"
#include "platform/desktop/plasma_script.h"
#include "platform/desktop/session_bus.h"

namespace {

constexpr char kService[] = "org.kde.plasmashell";
constexpr char kPath[] = "/PlasmaShell";
constexpr char kInterface[] = "org.kde.PlasmaShell";
constexpr char kMethod[] = "evaluateScript";

// The shell answers a script that failed, or one it will not run (widgets locked), with an
// error; otherwise with what the script printed.
std::optional<std::string> runScript(const std::string& script)
{
    SessionBusConnection bus;
    if (!bus.connected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, kMethod);
    call << QString::fromStdString(script);
    QDBusMessage reply = bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments().value(0).toString().toStdString();
}

// The monitor a picture of its own goes to.
const Monitor* monitorNamed(const WallpaperRequest& request)
{
    for (const MonitorWallpaper& shown : request.monitors) {
        if (shown.monitor.name == request.monitor)
            return &shown.monitor;
    }
    return nullptr;
}

// What the script hands out, and the drawings of ours among them.
struct Handout {
    std::vector<PlasmaPicture> pictures;
    std::vector<std::string> drawings;
};

// Each screen's part of a spanned picture, drawn by us at the screen's size.
std::optional<Handout> spannedParts(const WallpaperRequest& request)
{
    std::optional<std::vector<std::string>> parts = WriteSpannedParts(request);
    if (!parts)
        return std::nullopt;
    Handout handout{{}, *parts};
    for (size_t i = 0; i < parts->size(); ++i)
        handout.pictures.push_back({FileUrl((*parts)[i]), PlasmaFillMode(Placement::Span),
                                    request.monitors[i].monitor.rect});
    return handout;
}

// The picture for every desktop, or for the desktops of one screen; a picture spanned over
// several screens as each one's part. Plasma keeps a picture for each screen, so the others
// keep theirs.
std::optional<Handout> handoutOf(const WallpaperRequest& request)
{
    if (request.placement == Placement::Span && request.monitors.size() > 1)
        return spannedParts(request);
    PlasmaPicture picture{FileUrl(request.linuxPath), PlasmaFillMode(request.placement), {}};
    if (request.placement == Placement::Span)
        picture.fillMode = PlasmaFillMode(Placement::Fill);
    if (!request.forEveryMonitor()) {
        const Monitor* monitor = monitorNamed(request);
        if (!monitor)
            return std::nullopt;
        picture.screen = monitor->rect;
    }
    return Handout{{picture}, {}};
}

class PlasmaBackend final : public WallpaperBackend {
public:
    // Plasma decodes the URL back into text: a name that is not UTF-8 would come out as
    // another name, and the desktop would keep its old picture without a word.
    bool apply(const WallpaperRequest& request) override
    {
        if (!IsUtf8Text(request.linuxPath))
            return false;
        std::optional<Handout> handout = handoutOf(request);
        if (!handout)
            return false;
        std::optional<std::string> shown =
            runScript(PlasmaWallpaperScript(handout->pictures, request.desktopColour));
        if (!shown || !PlasmaScriptShows(*shown, handout->pictures))
            return false;
        // Drawings made for every screen before are shown by none now.
        if (request.forEveryMonitor())
            RemoveOtherDesktopPictures(handout->drawings);
        return true;
    }

    // Plasma writes the wallpaper into its own configuration.
    bool keepsWallpaperAcrossLogins() const override { return true; }
};

}  // namespace

// The one Plasma backend.
WallpaperBackend& PlasmaWallpaperBackend()
{
    static PlasmaBackend backend;
    return backend;
}
