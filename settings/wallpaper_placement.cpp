#include "settings/wallpaper_placement.h"

#include "core/error_message.h"
#include "platform/desktop/desktop.h"
#include "platform/texts.h"
#include "platform/winapi.h"

#include <string>

// WIN.INI is read as the desktop reads it when it places the picture.
Placement ReadWallpaperPlacement()
{
    return DesktopWallpaperPlacement();
}

// The style first, then the tiling, each as the digits Windows writes.
bool WriteWallpaperPlacement(Placement placement)
{
    const WallpaperStyleKeys keys = WallpaperStyleKeysOf(placement);
    if (WriteProfileString("Desktop", "WallpaperStyle",
                           std::to_string(keys.wallpaperStyle).c_str()) != 0 &&
        WriteProfileString("Desktop", "TileWallpaper",
                           std::to_string(keys.tileWallpaper).c_str()) != 0)
        return true;
    ShowErrorMessage(Tr("RecordWallpaper", "WIN.INIを書き換えることが出来ません"));
    return false;
}
