#pragma once
// The pop-up menu of a thumbnail: where its picture goes, every monitor or one of them. The
// captions are pure functions of the monitors, so they are tested without a window.

#include <cstdint>
#include <string>
#include <vector>

struct MenuMonitor {
    std::string name;  // the monitor's device path
    int32_t width = 0;
    int32_t height = 0;
};

// The desktop's monitors in their order, as the platform gives them.
std::vector<MenuMonitor> DesktopMenuMonitors();

// "すべてのモニターに設定(&A)", then "モニター N に設定 (name, width×height)" for each monitor,
// N from 1; an "&" of a name is shown as it is, not taken for an access key.
std::vector<std::string> MonitorMenuCaptions(const std::vector<MenuMonitor>& monitors);
