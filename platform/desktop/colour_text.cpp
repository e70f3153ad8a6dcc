// The desktop colour as text for the desktops that take one.

#include <cstdio>

#include "platform/desktop/backend.h"

// Lower-case hexadecimal, as GSettings, sway, swaybg and Plasma all read it.
std::string ColourText(uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(colour & 0xFFFFFF));
    return text;
}
