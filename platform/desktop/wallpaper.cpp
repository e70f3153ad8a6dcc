// SystemParametersInfo: the wallpaper action, handed to the backend of the running desktop.

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/picture_source.h"
#include "platform/desktop/backend.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/monitors.h"
#include "platform/desktop/shown_wallpapers.h"
#include "platform/dospath.h"
#include "platform/forms/off_window_thread.h"
#include "platform/profile.h"
#include "platform/winapi.h"

namespace {

// Windows 3.1's desktop colour when WIN.INI names none.
constexpr uint32_t kDefaultDesktopColour = 0xFFC0C0C0;
constexpr int16_t kProfileBufferSize = 256;

std::string winIniValue(const char* section, const char* key)
{
    std::array<char, kProfileBufferSize> buffer{};
    GetPrivateProfileString(section, key, "", buffer.data(), kProfileBufferSize, kWinIni);
    return buffer.data();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view skipBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Reads a decimal number at the front of the text and removes it; nothing without digits.
std::optional<int> takeNumber(std::string_view& text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    text.remove_prefix(size_t(end - text.data()));
    return value;
}

// "r g b", three numbers 0 to 255 between blanks, as 0xFFRRGGBB.
std::optional<uint32_t> parseColour(std::string_view text)
{
    uint32_t colour = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        text = skipBlanks(text);
        std::optional<int> channel = takeNumber(text);
        if (!channel || *channel < 0 || *channel > 255)
            return std::nullopt;
        if (!text.empty() && !isBlank(text.front()))
            return std::nullopt;
        colour |= uint32_t(*channel) << shift;
    }
    return skipBlanks(text).empty() ? std::optional(colour) : std::nullopt;
}

uint32_t desktopColour()
{
    return parseColour(winIniValue("colors", "Background")).value_or(kDefaultDesktopColour);
}

std::optional<int> winIniNumber(const char* section, const char* key)
{
    std::string value = winIniValue(section, key);
    std::string_view text = skipBlanks(value);
    return takeNumber(text);
}

// The values Windows writes for each placement: a picture at its own size has style 0, and
// TileWallpaper tells tiled from centred.
constexpr WallpaperStyleKeys kStyleKeys[] = {
    {Placement::Centre, 0, 0}, {Placement::Tile, 0, 1},  {Placement::Stretch, 2, 0},
    {Placement::Fit, 6, 0},    {Placement::Fill, 10, 0}, {Placement::Span, 22, 0},
};

WallpaperBackend* backendOfKind(BackendKind kind)
{
    switch (kind) {
    case BackendKind::X11:
        return &X11RootWallpaperBackend();
    case BackendKind::Gnome:
        return &GSettingsWallpaperBackend(GSettingsDesktop::Gnome);
    case BackendKind::Mate:
        return &GSettingsWallpaperBackend(GSettingsDesktop::Mate);
    case BackendKind::Cinnamon:
        return &GSettingsWallpaperBackend(GSettingsDesktop::Cinnamon);
    case BackendKind::Kde:
        return &PlasmaWallpaperBackend();
    case BackendKind::Xfce:
        return &XfceWallpaperBackend();
    case BackendKind::Sway:
        return &SwayWallpaperBackend();
    case BackendKind::Budgie:
        return &GSettingsWallpaperBackend(GSettingsDesktop::Budgie);
    case BackendKind::Lxqt:
        return &LxqtWallpaperBackend();
    case BackendKind::Wlroots:
        return &SwaybgWallpaperBackend();
    case BackendKind::None:
        break;
    }
    return nullptr;
}

WallpaperBackend* runningBackend()
{
    if (RecordingWallpaperBackendForced())
        return &RecordingWallpaperBackend();
    return backendOfKind(ChooseBackend(ReadDesktopEnvironment()));
}

// The picture each monitor shows after the change, in Linux paths.
std::vector<MonitorWallpaper> shownAfter(const std::vector<Monitor>& monitors,
                                         std::string_view target, const std::string& linuxPath)
{
    std::vector<MonitorWallpaper> shown;
    for (const Monitor& monitor : monitors) {
        std::string path = linuxPath;
        if (!target.empty() && monitor.name != target)
            path = ToLinuxPath(ShownWallpaper(monitor.name)).value_or("");
        shown.push_back({monitor, std::move(path)});
    }
    return shown;
}

bool hasMonitor(const std::vector<Monitor>& monitors, std::string_view name)
{
    return std::ranges::find(monitors, name, &Monitor::name) != monitors.end();
}

}  // namespace

// The wallpaper of every monitor (an empty name) or of one.
bool ApplyDesktopWallpaper(const char* dosPath, std::string_view monitorName)
{
    WallpaperBackend* backend = runningBackend();
    if (!backend || !dosPath)
        return false;
    std::optional<std::string> linuxPath = ToLinuxPath(dosPath);
    if (!linuxPath)
        return false;
    const std::vector<Monitor> monitors = DesktopMonitors();
    if (!monitorName.empty() && !hasMonitor(monitors, monitorName))
        return false;
    // Any format, whatever the name says; transparent parts over the desktop colour. A file
    // that does not decode is refused: by the backend's drawing, or else decoded here first,
    // off the window's thread, so that the windows are repainted meanwhile.
    const uint32_t colour = desktopColour();
    const std::optional<PictureSource> picture = PictureSource::OfFile(*linuxPath, colour);
    if (!picture)
        return false;
    bool readable = backend->drawsThePicture();
    if (!readable)
        RunOffWindowThread([&] { readable = picture->readable(); });
    if (!readable)
        return false;
    WallpaperRequest request{*picture,
                             *linuxPath,
                             DesktopWallpaperPlacement(),
                             colour,
                             std::string(monitorName),
                             shownAfter(monitors, monitorName, *linuxPath)};
    if (!backend->apply(request))
        return false;
    RememberShownWallpaper(monitors, monitorName, dosPath);
    return true;
}

// Only the wallpaper action is provided; the update flags are not needed, as no backend
// writes WIN.INI or broadcasts anything itself.
int16_t SystemParametersInfo(uint16_t action, uint16_t /*param*/, const char* text,
                             uint16_t /*winIni*/)
{
    if (action != SPI_SETDESKWALLPAPER)
        return 0;
    return ApplyDesktopWallpaper(text, "") ? 1 : 0;
}

// Whether the desktop in use keeps the wallpaper for the next login by itself.
bool WallpaperBackendKeepsPicture()
{
    WallpaperBackend* backend = runningBackend();
    return backend && backend->keepsWallpaperAcrossLogins();
}

// The keys of the placement.
WallpaperStyleKeys WallpaperStyleKeysOf(Placement placement)
{
    for (const WallpaperStyleKeys& keys : kStyleKeys)
        if (keys.placement == placement)
            return keys;
    return kStyleKeys[0];
}

// Windows reads both keys as numbers: TileWallpaper tiles for any value but 0 whatever the
// style says, and a style it does not know centres, as 0 does.
Placement DesktopWallpaperPlacement()
{
    const ProfileReadScope oneReading;
    std::optional<int> tile = winIniNumber("Desktop", "TileWallpaper");
    if (tile && *tile != 0)
        return Placement::Tile;
    const int style = winIniNumber("Desktop", "WallpaperStyle").value_or(0);
    for (const WallpaperStyleKeys& keys : kStyleKeys)
        if (keys.tileWallpaper == 0 && keys.wallpaperStyle == style)
            return keys.placement;
    return Placement::Centre;
}
