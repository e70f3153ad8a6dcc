// muralo-restore: started at login, it shows the wallpaper recorded in WIN.INI again on a
// desktop that forgets it with the session (the bare X server, sway).

#include <array>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/desktop/desktop.h"
#include "platform/restore_application.h"
#include "platform/winapi.h"

namespace {

// Paths are long on Linux; the program itself writes the record unshortened.
constexpr int16_t kRecordBufferSize = 4096;

bool equalsCaseBlind(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    }
    return true;
}

// WIN.INI [Desktop] Wallpaper; "(None)" is how Windows' Control Panel records no wallpaper.
std::string recordedWallpaper() {
    std::array<char, kRecordBufferSize> buffer{};
    GetPrivateProfileString("Desktop", "Wallpaper", "", buffer.data(), kRecordBufferSize, "WIN.INI");
    std::string record = buffer.data();
    return equalsCaseBlind(record, "(None)") ? "" : record;
}

}  // namespace

// Exits with 0 when the picture is shown or there is nothing to do, else with 1 and a message.
int main() {
    const RestoreApplication application;
    std::string wallpaper = recordedWallpaper();
    if (wallpaper.empty() || WallpaperBackendKeepsPicture())
        return 0;
    if (SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, wallpaper.c_str(), 0) != 0)
        return 0;
    std::fprintf(stderr, "muralo-restore: %s: 壁紙を表示することが出来ません\n", wallpaper.c_str());
    return 1;
}
