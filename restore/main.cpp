// muralo-restore: started at login, it shows the wallpaper recorded in WIN.INI again on a
// desktop that forgets it with the session (the bare X server, sway).

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/command_line.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop_wallpaper.h"
#include "platform/display.h"
#include "platform/restore_application.h"
#include "platform/texts.h"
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
    for (const MonitorDevice& device : DesktopMonitorDevices()) {
        std::string own = recorded(MonitorWallpaperKey(device.devicePath));
        if (!own.empty())
            records.emplace_back(device.devicePath, std::move(own));
    }
    return records;
}

constexpr const char* kProgram = "muralo-restore";

int refused(const std::string& wallpaper)
{
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, wallpaper.c_str(),
                 Tr("muralo-restore", "壁紙を表示することが出来ません").c_str());
    return 1;
}

ProgramCommandLine commandLine()
{
    return {
        kProgram, MURALO_VERSION,
        Tr("muralo-restore",
           "使い方: muralo-restore [-h | --help | --version]\n"
           "MURALO が WIN.INI に記録した壁紙 ([Desktop] Wallpaper と、モニターごとの\n"
           "Wallpaper.<モニター>) を、セッションが終わると壁紙を忘れるデスクトップ (X サーバー\n"
           "だけのセッション、sway、その他の wlroots コンポジター) でもう一度表示します。\n"
           "ログイン時に自動起動のエントリーから起動され、壁紙を自分で覚えているデスクトップ\n"
           "では何もしません。\n"
           "\n"
           "  -h, --help     この説明を表示して終了します\n"
           "      --version  バージョンを表示して終了します\n")};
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
    if (!wallpaper.empty() && !SessionHasDisplay(CurrentDisplayEnvironment())) {
        ReportNoDisplay(kProgram);
        return 1;
    }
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
    UseLanguage("");
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv, commandLine()))
        return *answered;
    return restoreWallpaper();
}
