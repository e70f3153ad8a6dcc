// Which source tells the monitors, and their order.

#include "platform/desktop/monitors.h"
#include "platform/environment.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/desktop/desktop_seams.h"
#include "platform/forms/off_window_thread.h"

namespace {

std::optional<std::vector<Monitor>>& monitorsForTesting()
{
    static std::optional<std::vector<Monitor>> monitors;
    return monitors;
}

int64_t devicePixels(int logical, qreal ratio)
{
    return int64_t(std::llround(double(logical) * double(ratio)));
}

// Qt's screens on a Wayland compositor other than sway, whose outputs Qt learns from the
// compositor itself. On X11 the server is asked directly instead: it gives device pixels
// exactly and Xinerama's heads, which Qt does not list; the offscreen platform's one screen is
// no monitor.
std::vector<Monitor> qtScreens()
{
    std::vector<Monitor> monitors;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return monitors;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        monitors.push_back(
            {screen->name().toStdString(),
             {devicePixels(logical.x(), ratio), devicePixels(logical.y(), ratio),
              devicePixels(logical.width(), ratio), devicePixels(logical.height(), ratio)},
             screen == primary});
    }
    OrderMonitors(monitors);
    return monitors;
}

// Qt's screens are read on the window's thread only, also for a drawing made off it.
std::vector<Monitor> waylandScreens()
{
    std::vector<Monitor> monitors;
    OnWindowThread([&] { monitors = qtScreens(); });
    return monitors;
}

}  // namespace

// The first source that knows any monitor.
std::vector<Monitor> DesktopMonitors()
{
    if (monitorsForTesting()) {
        std::vector<Monitor> monitors = *monitorsForTesting();
        OrderMonitors(monitors);
        return monitors;
    }
    if (std::string sway = EnvironmentValue("SWAYSOCK"); !sway.empty()) {
        if (std::vector<Monitor> outputs = SwayOutputs(sway); !outputs.empty())
            return outputs;
    }
    if (std::vector<Monitor> screens = waylandScreens(); !screens.empty())
        return screens;
    if (!EnvironmentValue("DISPLAY").empty())
        return X11Monitors();
    return {};
}

// The union of the rectangles.
PixelRect BoundingBox(std::span<const Monitor> monitors)
{
    if (monitors.empty())
        return {};
    int64_t left = monitors.front().rect.left, top = monitors.front().rect.top;
    int64_t right = left + monitors.front().rect.width;
    int64_t bottom = top + monitors.front().rect.height;
    for (const Monitor& monitor : monitors) {
        left = std::min(left, monitor.rect.left);
        top = std::min(top, monitor.rect.top);
        right = std::max(right, monitor.rect.left + monitor.rect.width);
        bottom = std::max(bottom, monitor.rect.top + monitor.rect.height);
    }
    return {left, top, right - left, bottom - top};
}

// The primary one, or the first.
const Monitor* PrimaryMonitor(std::span<const Monitor> monitors)
{
    auto primary = std::ranges::find_if(monitors, &Monitor::primary);
    if (primary != monitors.end())
        return &*primary;
    return monitors.empty() ? nullptr : &monitors.front();
}

// Left edges first, so that monitors side by side are numbered as they stand even when their
// tops differ; empty rectangles are no monitors.
void OrderMonitors(std::vector<Monitor>& monitors)
{
    std::erase_if(monitors,
                  [](const Monitor& m) { return m.rect.width <= 0 || m.rect.height <= 0; });
    std::ranges::stable_sort(monitors, [](const Monitor& a, const Monitor& b) {
        return a.rect.left != b.rect.left ? a.rect.left < b.rect.left : a.rect.top < b.rect.top;
    });
    std::vector<Monitor> distinct;
    for (Monitor& monitor : monitors) {
        auto same = std::ranges::find(distinct, monitor.rect, &Monitor::rect);
        if (same == distinct.end())
            distinct.push_back(std::move(monitor));
        else
            same->primary = same->primary || monitor.primary;
    }
    monitors = std::move(distinct);
}

// Test seam: the monitors DesktopMonitors gives while set.
void SetMonitorsForTesting(std::optional<std::vector<Monitor>> monitors)
{
    monitorsForTesting() = std::move(monitors);
}
