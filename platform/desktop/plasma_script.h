#pragma once
// The script that Plasma's shell runs to change the wallpaper of its desktops, and the two
// encodings a path goes through on its way into it. Plain text work, tested on its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/desktop/desktop.h"

// A file:// URL of an absolute path, every byte outside the unreserved characters and '/'
// percent-encoded, so the URL is plain ASCII whatever the file name holds.
std::string FileUrl(std::string_view linuxPath);

// The text as a double-quoted JavaScript string literal that evaluates to exactly that text:
// quotes, backslashes, line terminators (U+2028 and U+2029 too) and control characters are
// escaped, so nothing in it can end the literal or reach the code around it.
std::string JavaScriptStringLiteral(std::string_view utf8);

// One picture the script hands out: its URL and Plasma's fill mode, for every desktop or for
// those on the screen of this rectangle (Plasma's screen geometry).
struct PlasmaPicture {
    std::string fileUrl;
    int fillMode = 0;
    std::optional<PixelRect> screen;
};

// Plasma's FillMode (a QtQuick Image's) for each placement; a spanned picture is cut by us into
// each screen's part, which fills that screen exactly.
int PlasmaFillMode(Placement placement);

// The desktop script: the image wallpaper plugin on each desktop a picture is for (the first
// that fits it, one desktop per screen and activity), on the colour (0xFFRRGGBB), which shows
// around a centred or fitted picture. It prints what each desktop it changed holds afterwards,
// a JSON array of {"picture": its index, "image": URL, "fillMode": number}.
std::string PlasmaWallpaperScript(std::span<const PlasmaPicture> pictures, uint32_t colour);

// True when the script's output names at least one desktop, every desktop it names holds its
// picture's URL and fill mode, and each picture for one screen reached a desktop.
bool PlasmaScriptShows(std::string_view output, std::span<const PlasmaPicture> pictures);
