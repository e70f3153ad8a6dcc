#pragma once
// The backends behind SystemParametersInfo's wallpaper action, one per kind of desktop, and
// the choice among them. Internal to platform/desktop/ (and its tests).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/picture_source.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/monitors.h"

// One monitor and the picture it shows once the request is carried out.
struct MonitorWallpaper {
    Monitor monitor;
    std::string linuxPath;  // empty: none, the desktop colour only
};

struct WallpaperRequest {
    // Decoded only where a drawing of the backend asks for its pixels.
    const PictureSource& picture;
    std::string linuxPath;   // absolute; the file of the picture
    Placement placement;     // for every monitor: the desktop has one placement, as on Windows
    uint32_t desktopColour;  // 0xFFRRGGBB
    // The monitor the picture goes to, by its name; empty for every monitor.
    std::string monitor = {};
    // Every monitor of the desktop in DesktopMonitors' order, each with its picture after the
    // change: the request's own on the target, the one it already had on the others. Empty when
    // the desktop tells of none; then the picture goes to the whole desktop.
    std::vector<MonitorWallpaper> monitors = {};

    bool forEveryMonitor() const { return monitor.empty(); }
};

class WallpaperBackend {
public:
    virtual ~WallpaperBackend() = default;
    // Makes the picture the wallpaper of the running desktop; false when it cannot.
    virtual bool apply(const WallpaperRequest& request) = 0;
    // True when the desktop itself keeps the wallpaper for the next login.
    virtual bool keepsWallpaperAcrossLogins() const = 0;
    // True when every apply draws the picture from its pixels, so that a file that does not
    // decode is refused by the drawing; otherwise it is decoded once before apply is asked.
    virtual bool drawsThePicture() const { return false; }
};

// Makes the picture at the DOS path the wallpaper of every monitor (an empty name) or of the
// monitor named, the others keeping theirs; false when it cannot. SystemParametersInfo and
// SetWallpaper come here.
bool ApplyDesktopWallpaper(const char* dosPath, std::string_view monitorName);

// True when the text is valid UTF-8: GSettings, D-Bus and Plasma's scripts carry nothing else,
// so a path that is not is refused before any call rather than handed on changed.
bool IsUtf8Text(std::string_view text);

// The desktop colour (0xFFRRGGBB) as the desktops' settings and command lines write a colour:
// "#rrggbb".
std::string ColourText(uint32_t colour);

// The kinds of desktop we know.
enum class BackendKind { None, X11, Gnome, Mate, Cinnamon, Kde, Xfce, Sway, Budgie, Lxqt, Wlroots };

// The environment variables the choice depends on; an empty text stands for an unset variable.
struct DesktopEnvironment {
    std::string muraloDesktop;      // $MURALO_DESKTOP
    std::string xdgCurrentDesktop;  // $XDG_CURRENT_DESKTOP
    std::string swaySock;           // $SWAYSOCK
    std::string display;            // $DISPLAY
    std::string waylandDisplay;     // $WAYLAND_DISPLAY
};

DesktopEnvironment ReadDesktopEnvironment();
BackendKind ChooseBackend(const DesktopEnvironment& environment);

// The desktops served through GSettings, each with its own schema.
enum class GSettingsDesktop { Gnome, Budgie, Mate, Cinnamon };

// The backends; each lives for the whole run.
WallpaperBackend& X11RootWallpaperBackend();
WallpaperBackend& GSettingsWallpaperBackend(GSettingsDesktop desktop);
WallpaperBackend& PlasmaWallpaperBackend();
WallpaperBackend& XfceWallpaperBackend();
WallpaperBackend& SwayWallpaperBackend();
WallpaperBackend& LxqtWallpaperBackend();
WallpaperBackend& SwaybgWallpaperBackend();
// The tests' stand-in for a desktop: reached only through the seam below, never by a name in
// the environment, so that the program never reports a picture as shown that no desktop got.
WallpaperBackend& RecordingWallpaperBackend();

// True while UseRecordingWallpaperBackendForTesting is on.
bool RecordingWallpaperBackendForced();
