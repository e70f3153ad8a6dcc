#include "ui/monitor_menu.h"

#include "platform/desktop_wallpaper.h"
#include "platform/texts.h"

#include <array>

namespace {

// Monitor names are short ("HDMI-1"); a longer one is no monitor the menu can name.
constexpr int16_t kNameBufferSize = 256;

std::string withoutAccessKeys(const std::string& name)
{
    std::string shown;
    for (char c : name) {
        shown += c;
        if (c == '&')
            shown += '&';
    }
    return shown;
}

}  // namespace

// Each monitor by its index, then its rectangle by its name.
std::vector<MenuMonitor> DesktopMenuMonitors()
{
    std::vector<MenuMonitor> monitors;
    uint32_t count = 0;
    if (GetMonitorDevicePathCount(&count) == 0)
        return monitors;
    for (uint32_t index = 0; index < count; ++index) {
        std::array<char, kNameBufferSize> name{};
        RECT rect{};
        if (GetMonitorDevicePathAt(index, name.data(), kNameBufferSize) == 0 ||
            GetMonitorRECT(name.data(), &rect) == 0)
            continue;
        monitors.push_back({name.data(), rect.right - rect.left, rect.bottom - rect.top});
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
