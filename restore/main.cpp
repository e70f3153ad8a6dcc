// muralo-restore: started at login, it shows the wallpaper recorded in WIN.INI again on a
// desktop that forgets it with the session (the bare X server, sway).

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/desktop_wallpaper.h"
#include "platform/restore_application.h"
#include "platform/utf8.h"
#include "platform/winapi.h"

namespace {

// Paths are long on Linux; the program itself writes the record unshortened.
constexpr int16_t kRecordBufferSize = 4096;

// A key of WIN.INI [Desktop]; "(None)" is how Windows' Control Panel records no wallpaper.
std::string recorded(const std::string& key)
{
    std::array<char, kRecordBufferSize> buffer{};
    GetPrivateProfileString("Desktop", key.c_str(), "", buffer.data(), kRecordBufferSize, kWinIni);
    std::string record = buffer.data();
    return EqualsAsciiCaseBlind(record, "(None)") ? "" : record;
}

// The monitors there are now, with the picture recorded for each one of its own; a monitor
// recorded but gone is not among them, a new one has none and shows Wallpaper.
std::vector<std::pair<std::string, std::string>> monitorRecords()
{
    std::vector<std::pair<std::string, std::string>> records;
    uint32_t count = 0;
    GetMonitorDevicePathCount(&count);
    for (uint32_t index = 0; index < count; ++index) {
        std::array<char, kRecordBufferSize> monitor{};
        if (GetMonitorDevicePathAt(index, monitor.data(), kRecordBufferSize) == 0)
            continue;
        std::string own = recorded(MonitorWallpaperKey(monitor.data()));
        if (!own.empty())
            records.emplace_back(monitor.data(), std::move(own));
    }
    return records;
}

int refused(const std::string& wallpaper)
{
    std::fprintf(stderr, "muralo-restore: %s: 壁紙を表示することが出来ません\n", wallpaper.c_str());
    return 1;
}

constexpr char kUsage[] =
    "Usage: muralo-restore [--help | --version]\n"
    "Shows the wallpaper that MURALO recorded in WIN.INI ([Desktop] Wallpaper, and a monitor's\n"
    "own picture under Wallpaper.<monitor>) again, on desktops that forget it when the session\n"
    "ends (the bare X server, sway, other wlroots compositors). It is started at login by its\n"
    "autostart entry and does nothing where the desktop keeps the wallpaper itself.\n"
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

// Every monitor's picture first, then each monitor's own over it; one refused does not keep
// the others from being shown.
int restoreWallpaper()
{
    const RestoreApplication application;
    if (WallpaperBackendKeepsPicture())
        return 0;
    int status = 0;
    std::string wallpaper = recorded("Wallpaper");
    if (!wallpaper.empty() &&
        SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, wallpaper.c_str(), 0) == 0)
        status = refused(wallpaper);
    for (const auto& [monitor, own] : monitorRecords()) {
        if (SetWallpaper(monitor.c_str(), own.c_str()) == 0)
            status = refused(own);
    }
    return status;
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
