/*
 * Builds a menu's captions in two steps: one function reads the desktop's monitors, the other
 * formats the list it is handed, so that caption 0 covers all monitors and caption i + 1 belongs
 * to monitors[i].
 */
#include "ui/monitor_menu.h"

#include "platform/desktop_wallpaper.h"
#include "platform/texts.h"

#include <cstddef>

namespace {

// Monitor names are short ("HDMI-1"); a longer one is no monitor the menu can name.
constexpr size_t kLongestName = 255;

std::string withoutAccessKeys(const std::string& name)
{
    std::string shown;
    for (char c : name) {
        shown += c;
        // Doubled, the sign is drawn once by the menu: "A&B" becomes "A&&B".
        if (c == '&')
            shown += '&';
    }
    return shown;
}

}  // namespace

// Each monitor's name and size, in the platform's order.
std::vector<MenuMonitor> DesktopMenuMonitors()
{
    std::vector<MenuMonitor> monitors;
    for (const MonitorDevice& device : DesktopMonitorDevices()) {
        // A skipped device leaves no gap: later monitors move up, and so do their caption numbers.
        if (device.devicePath.size() > kLongestName)
            continue;
        const RECT& rect = device.rect;
        // Differences keep sizes right for monitors off the origin: left -1920, right 0 gives
        // 1920.
        monitors.push_back({device.devicePath, rect.right - rect.left, rect.bottom - rect.top});
    }
    return monitors;
}

std::vector<std::string> MonitorMenuCaptions(const std::vector<MenuMonitor>& monitors)
{
    std::vector<std::string> captions = {Tr("Form1", "すべてのモニターに設定(&A)")};
    for (size_t i = 0; i < monitors.size(); ++i) {
        const MenuMonitor& monitor = monitors[i];
        captions.push_back(FillIn(Tr("Form1", "モニター %1 に設定 (%2, %3×%4)"),
                                  {std::to_string(i + 1), withoutAccessKeys(monitor.name),
                                   std::to_string(monitor.width), std::to_string(monitor.height)}));
    }
    return captions;
}
