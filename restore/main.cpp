// muralo-restore: started at login, it shows the wallpaper recorded in WIN.INI again on a
// desktop that forgets it with the session (the bare X server, sway).

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/desktop/desktop.h"
#include "platform/restore_application.h"
#include "platform/utf8.h"
#include "platform/winapi.h"

namespace {

// Paths are long on Linux; the program itself writes the record unshortened.
constexpr int16_t kRecordBufferSize = 4096;

// WIN.INI [Desktop] Wallpaper; "(None)" is how Windows' Control Panel records no wallpaper.
std::string recordedWallpaper()
{
    std::array<char, kRecordBufferSize> buffer{};
    GetPrivateProfileString("Desktop", "Wallpaper", "", buffer.data(), kRecordBufferSize, kWinIni);
    std::string record = buffer.data();
    return EqualsAsciiCaseBlind(record, "(None)") ? "" : record;
}

constexpr char kUsage[] =
    "Usage: muralo-restore [--help | --version]\n"
    "Shows the wallpaper that MURALO recorded in WIN.INI ([Desktop] Wallpaper) again, on\n"
    "desktops that forget it when the session ends (the bare X server, sway, other wlroots\n"
    "compositors). It is started at login by its autostart entry and does nothing where the\n"
    "desktop keeps the wallpaper itself.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// What the command line asks for: nothing, or one option alone.
enum class Request { Restore, Help, Version, Unknown };

Request optionNamed(const char* argument)
{
    if (std::strcmp(argument, "--help") == 0)
        return Request::Help;
    if (std::strcmp(argument, "--version") == 0)
        return Request::Version;
    return Request::Unknown;
}

Request requestOf(int argc, char** argv)
{
    if (argc < 2)
        return Request::Restore;
    return argc == 2 ? optionNamed(argv[1]) : Request::Unknown;
}

int restoreWallpaper()
{
    const RestoreApplication application;
    std::string wallpaper = recordedWallpaper();
    if (wallpaper.empty() || WallpaperBackendKeepsPicture())
        return 0;
    if (SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, wallpaper.c_str(), 0) != 0)
        return 0;
    std::fprintf(stderr, "muralo-restore: %s: 壁紙を表示することが出来ません\n", wallpaper.c_str());
    return 1;
}

}  // namespace

// Exits with 0 when the picture is shown or there is nothing to do, else with 1 and a message;
// --help and --version print to standard output, anything else is a usage error (2).
int main(int argc, char** argv)
{
    switch (requestOf(argc, argv)) {
    case Request::Restore:
        return restoreWallpaper();
    case Request::Help:
        std::fputs(kUsage, stdout);
        return 0;
    case Request::Version:
        std::printf("muralo-restore %s\n", MURALO_VERSION);
        return 0;
    case Request::Unknown:
        break;
    }
    const char* unknown = optionNamed(argv[1]) == Request::Unknown ? argv[1] : argv[2];
    std::fprintf(stderr, "muralo-restore: unknown argument '%s'\n%s", unknown, kUsage);
    return 2;
}
