#pragma once
// The monitors of the X server as RandR names them, for desktops that keep a setting per
// monitor under its output's name.

#include <string>
#include <vector>

// The names of the connected outputs that show something ("eDP-1", "HDMI-1"), in the
// server's order; empty without a server on $DISPLAY or without RandR 1.3.
std::vector<std::string> X11OutputNames();
