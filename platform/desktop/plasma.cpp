// KDE Plasma: a desktop script handed to the shell's scripting interface over D-Bus. The path
// reaches the script only as a URL inside an escaped string literal.

#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>

#include "platform/desktop/backend.h"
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

class PlasmaBackend final : public WallpaperBackend {
public:
    // Plasma decodes the URL back into text: a name that is not UTF-8 would come out as
    // another name, and the desktop would keep its old picture without a word.
    bool apply(const WallpaperRequest& request) override
    {
        if (!IsUtf8Text(request.linuxPath))
            return false;
        std::string url = FileUrl(request.linuxPath);
        std::optional<std::string> shown =
            runScript(PlasmaWallpaperScript(url, request.placement, request.desktopColour));
        return shown && PlasmaScriptShows(*shown, url);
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
