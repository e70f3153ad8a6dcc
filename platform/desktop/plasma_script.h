#pragma once
// The script that Plasma's shell runs to change the wallpaper of every desktop, and the two
// encodings a path goes through on its way into it. Plain text work, tested on its own.

#include <cstdint>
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

// The desktop script: the image wallpaper plugin on every desktop, showing the picture at the
// URL centred (FillMode 6) or tiled (FillMode 3) on the colour (0xFFRRGGBB). It prints the
// Image setting of every desktop as read back afterwards, a JSON array of strings.
std::string PlasmaWallpaperScript(std::string_view fileUrl, Placement placement, uint32_t colour);

// True when the script's output names at least one desktop and every desktop holds the URL.
bool PlasmaScriptShows(std::string_view output, std::string_view fileUrl);
