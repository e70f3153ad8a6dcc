#include "settings/wallpaper_placement.h"

#include "core/error_message.h"
#include "platform/profile.h"
#include "platform/runtime.h"
#include "platform/winapi.h"
#include "settings/settings_file.h"

#include <array>
#include <cmath>
#include <string>

namespace {

constexpr const char* kWinIniNotWritten = "WIN.INIを書き換えることが出来ません";
constexpr const char* kDesktop = "Desktop";
constexpr const char* kWallpaperStyle = "WallpaperStyle";
constexpr const char* kTileWallpaper = "TileWallpaper";

// The values Windows keeps for each placement: a picture at its own size has style 0, and
// TileWallpaper tells tiled from centred.
struct StyleKeys {
    Placement placement;
    int style;
    int tile;
};
constexpr StyleKeys kStyleKeys[] = {
    {Placement::Centre, 0, 0}, {Placement::Tile, 0, 1},  {Placement::Stretch, 2, 0},
    {Placement::Fit, 6, 0},    {Placement::Fill, 10, 0}, {Placement::Span, 22, 0},
};

// A key of [Desktop] as the whole number it starts with, as Windows reads these keys; 0
// without the key or a number.
double desktopNumber(const char* key)
{
    std::array<char, IniBufferSize> buffer{};
    GetProfileString(kDesktop, key, "", buffer.data(), IniBufferSize);
    return std::trunc(Val(buffer.data()));
}

}  // namespace

// Both keys are read from one version of WIN.INI. Tiling wins over any style, as it does when
// the desktop places the picture.
Placement ReadWallpaperPlacement()
{
    const ProfileReadScope oneReading;
    if (desktopNumber(kTileWallpaper) != 0)
        return Placement::Tile;
    const double style = desktopNumber(kWallpaperStyle);
    for (const StyleKeys& keys : kStyleKeys)
        if (keys.style != 0 && style == keys.style)
            return keys.placement;
    return Placement::Centre;
}

// The style first, then the tiling, each as the digits Windows writes.
bool WriteWallpaperPlacement(Placement placement)
{
    for (const StyleKeys& keys : kStyleKeys) {
        if (keys.placement != placement)
            continue;
        if (WriteProfileString(kDesktop, kWallpaperStyle, std::to_string(keys.style).c_str()) !=
                0 &&
            WriteProfileString(kDesktop, kTileWallpaper, std::to_string(keys.tile).c_str()) != 0)
            return true;
        break;
    }
    ShowErrorMessage(kWinIniNotWritten);
    return false;
}
