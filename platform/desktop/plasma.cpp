// KDE Plasma: a desktop script handed to the shell's scripting interface over D-Bus. The path
// reaches the script only as a URL inside an escaped string literal.

#include <QDBusMessage>
#include <QString>

#include "platform/desktop/backend.h"
#include "platform/desktop/plasma_script.h"
#include "platform/desktop/session_bus.h"

namespace {

constexpr char kService[] = "org.kde.plasmashell";
constexpr char kPath[] = "/PlasmaShell";
constexpr char kInterface[] = "org.kde.PlasmaShell";
constexpr char kMethod[] = "evaluateScript";

// The shell answers a script that failed, or one it will not run (widgets locked), with an
// error; anything else means the desktops took it.
bool runScript(const std::string& script) {
    SessionBusConnection bus;
    if (!bus.connected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, kMethod);
    call << QString::fromStdString(script);
    return bus.call(call).type() == QDBusMessage::ReplyMessage;
}

class PlasmaBackend final : public WallpaperBackend {
public:
    bool apply(const WallpaperRequest& request) override {
        return runScript(PlasmaWallpaperScript(FileUrl(request.linuxPath), request.placement,
                                               request.desktopColour));
    }

    // Plasma writes the wallpaper into its own configuration.
    bool keepsWallpaperAcrossLogins() const override { return true; }
};

}  // namespace

// The one Plasma backend.
WallpaperBackend& PlasmaWallpaperBackend() {
    static PlasmaBackend backend;
    return backend;
}
