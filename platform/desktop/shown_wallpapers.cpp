// The remembered pictures, read and written through the profile functions (atomic, locked).

#include "platform/desktop/shown_wallpapers.h"

#include <array>
#include <cstdio>

#include "platform/winapi.h"

namespace {

constexpr char kFileName[] = "MONITORS.INI";
constexpr char kEveryMonitorSection[] = "Desktop";
constexpr char kEveryMonitorKey[] = "Wallpaper";
constexpr char kMonitorSection[] = "Monitors";
// Paths are long on Linux.
constexpr int16_t kBufferSize = 4096;

std::string read(const char* section, const std::string& key)
{
    std::array<char, kBufferSize> buffer{};
    GetPrivateProfileString(section, key.c_str(), "", buffer.data(), kBufferSize, kFileName);
    return buffer.data();
}

// Writes only what changes, so that choosing the picture shown again writes nothing.
void write(const char* section, const std::string& key, const std::string& value)
{
    if (read(section, key) != value)
        WritePrivateProfileString(section, key.c_str(), value.c_str(), kFileName);
}

bool isPlainKeyByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.';
}

}  // namespace

// A monitor's own picture outranks the one given to all.
std::string ShownWallpaper(std::string_view monitorName)
{
    if (!monitorName.empty()) {
        std::string own = read(kMonitorSection, MonitorKey(monitorName));
        if (!own.empty())
            return own;
    }
    return read(kEveryMonitorSection, kEveryMonitorKey);
}

// Monitors not there now keep what they had: they show it again when they come back.
void RememberShownWallpaper(std::span<const Monitor> monitors, std::string_view monitorName,
                            const std::string& dosPath)
{
    if (!monitorName.empty()) {
        write(kMonitorSection, MonitorKey(monitorName), dosPath);
        return;
    }
    write(kEveryMonitorSection, kEveryMonitorKey, dosPath);
    for (const Monitor& monitor : monitors) {
        if (!monitor.name.empty())
            write(kMonitorSection, MonitorKey(monitor.name), "");
    }
}

// Percent-encoding, as URLs do it.
std::string MonitorKey(std::string_view monitorName)
{
    std::string key;
    for (unsigned char c : monitorName) {
        if (isPlainKeyByte(c)) {
            key += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", unsigned(c));
            key += escaped;
        }
    }
    return key;
}
