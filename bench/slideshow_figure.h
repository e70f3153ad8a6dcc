#pragma once
// The slide-show rows: a show over 24 copies of a 6000 x 4000 JPEG at 1 s on a 1920 x 1080 X
// screen, in a child process of its own on Qt's X11 platform, at their own size and shrunk to
// fit: how late each tick's picture is painted against the tick's time (from the second tick,
// once the first picture is up), and the child's peak memory beside the program's on an empty
// directory on the same server.

#include "bench/table.h"

#include <string>
#include <vector>

// No rows where Xvfb is not installed.
void AddSlideShowRows(Table& table, const std::string& workDirectory,
                      const std::vector<std::string>& slides);

// The child mode: argv[2] is the interval in milliseconds; the child's settings name the
// slides' directory. Prints "tick <ns> <ns>" for each tick shown (its time and its picture's
// paint) and "VmHWM <KiB>".
inline constexpr const char* kSlideShowChild = "--slideshow-child";
int RunSlideShowChild(int argc, char** argv);
