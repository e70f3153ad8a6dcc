#include "settings/wallpaper.h"

#include "core/error_message.h"
#include "core/state.h"
#include "platform/desktop_wallpaper.h"
#include "platform/forms/screen.h"
#include "platform/texts.h"
#include "platform/winapi.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Paths are long on Linux; the record is written unshortened.
constexpr int16_t kPathBufferSize = 4096;

void reportRefusal()
{
    ShowErrorMessage(Tr("ApplyWallpaper", "壁紙を表示することが出来ません"));
}

bool reportRecordFailure()
{
    ShowErrorMessage(Tr("RecordWallpaper", "WIN.INIを書き換えることが出来ません"));
    return false;
}

// What the platform says the monitor shows (nullptr: every monitor).
std::string shownOn(const char* monitor)
{
    std::array<char, kPathBufferSize> buffer{};
    GetWallpaper(monitor, buffer.data(), kPathBufferSize);
    return buffer.data();
}

std::string recorded(const std::string& key)
{
    std::array<char, kPathBufferSize> buffer{};
    GetPrivateProfileString("Desktop", key.c_str(), "", buffer.data(), kPathBufferSize, kWinIni);
    return buffer.data();
}

// The device paths of the desktop's monitors, in the platform's order.
std::vector<std::string> monitors()
{
    std::vector<std::string> names;
    for (const MonitorDevice& device : DesktopMonitorDevices())
        names.push_back(device.devicePath);
    return names;
}

// Each monitor that shows a picture of its own gets its key; a key left from an earlier record
// of a monitor that now shows the common picture is emptied. Nothing else is written, so that
// where no monitor ever had its own picture WIN.INI gets the Wallpaper line alone.
bool recordMonitors(const std::string& every)
{
    for (const std::string& monitor : monitors()) {
        const std::string own = shownOn(monitor.c_str());
        const std::string value = own == every ? "" : own;
        const std::string key = MonitorWallpaperKey(monitor.c_str());
        if (value.empty() && recorded(key).empty())
            continue;
        if (WriteProfileString("Desktop", key.c_str(), value.c_str()) == 0)
            return false;
    }
    return true;
}

// Hands a picture to every monitor; a refusal is reported after the pointer is back.
void applyPath(const std::string& path)
{
    WallpaperApplied = SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, path.c_str(), 0);
    Screen::setMousePointer(MousePointer::Default);
    if (WallpaperApplied == 0) {
        reportRefusal();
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

// One monitor's picture; the gallery's choice, and what is recorded as every monitor's picture,
// stay as they are.
void ApplyMonitorWallpaper(const std::string& path, const std::string& monitor)
{
    WallpaperApplied = SetWallpaper(monitor.c_str(), path.c_str());
    Screen::setMousePointer(MousePointer::Default);
    if (WallpaperApplied == 0)
        reportRefusal();
}

// The picture the desktop last accepted is still on it even where a later one failed or a
// directory change emptied SelectedPath. A monitor given a picture of its own keeps it: each
// such monitor is applied again by itself, after the common picture.
void ReapplyWallpaper()
{
    if (AppliedPath.empty())
        return;
    const std::string every = AppliedPath;
    std::vector<std::pair<std::string, std::string>> own;
    for (const std::string& monitor : monitors()) {
        std::string shown = shownOn(monitor.c_str());
        if (!shown.empty() && shown != every)
            own.emplace_back(monitor, std::move(shown));
    }
    applyPath(every);
    for (const auto& [monitor, path] : own) {
        if (WallpaperApplied == 0)
            return;
        Screen::setMousePointer(MousePointer::Hourglass);
        ApplyMonitorWallpaper(path, monitor);
    }
}

// Records the last picture the desktop accepted for every monitor. After a directory change
// without a new choice that is still the picture on the desktop, while SelectedPath has been
// emptied; after choices for single monitors alone, the one every monitor had before.
bool RecordWallpaper()
{
    const std::string every = AppliedPath.empty() ? shownOn(nullptr) : AppliedPath;
    if (!every.empty() && WriteProfileString("Desktop", "Wallpaper", every.c_str()) == 0)
        return reportRecordFailure();
    return recordMonitors(every) || reportRecordFailure();
}
