#include "settings/wallpaper.h"

#include "core/error_message.h"
#include "core/state.h"
#include "platform/forms/screen.h"
#include "platform/winapi.h"

// Hands the chosen picture to the desktop; a refusal is reported after the pointer is back.
void ApplyWallpaper()
{
    WallpaperApplied = SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, SelectedPath.c_str(), 0);
    Screen::setMousePointer(MousePointer::Default);
    if (WallpaperApplied == 0) {
        ShowErrorMessage("壁紙を表示することが出来ません");
        return;
    }
    AppliedPath = SelectedPath;
}

// Records the last picture the desktop accepted. After a directory change without a new choice
// that is still the picture on the desktop, while SelectedPath has been emptied.
bool RecordWallpaper()
{
    if (WriteProfileString("Desktop", "Wallpaper", AppliedPath.c_str()) == 0) {
        ShowErrorMessage("WIN.INIを書き換えることが出来ません");
        return false;
    }
    return true;
}
