#include "settings/wallpaper.h"

#include "core/error_message.h"
#include "core/state.h"
#include "platform/forms/screen.h"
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

// Hands a picture to the desktop; a refusal is reported after the pointer is back.
void applyPath(const std::string& path)
{
    WallpaperApplied = SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, path.c_str(), 0);
    Screen::setMousePointer(MousePointer::Default);
    if (WallpaperApplied == 0) {
        ShowErrorMessage("壁紙を表示することが出来ません");
        return;
    }
    AppliedPath = path;
}

}  // namespace

// Hands the chosen picture to the desktop.
void ApplyWallpaper()
{
    applyPath(SelectedPath);
}

// The picture the desktop last accepted, which is still on it even where a later one failed or
// a directory change emptied SelectedPath.
void ReapplyWallpaper()
{
    if (AppliedPath.empty())
        return;
    const std::string path = AppliedPath;
    applyPath(path);
}

// Records the last picture the desktop accepted. After a directory change without a new choice
// that is still the picture on the desktop, while SelectedPath has been emptied.
bool RecordWallpaper()
{
    if (WriteProfileString(kDesktop, "Wallpaper", AppliedPath.c_str()) == 0) {
        ShowErrorMessage(kWinIniNotWritten);
        return false;
    }
    return true;
}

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
