#pragma once
// The start figure: the real executable from its start to the first page on the screen.

#include <string>

struct StartFigure {
    double start = 0;     // ms, median
    std::string display;  // "Xvfb" or "offscreen"
};

// Runs executable over the picture directory on the 24-image layout, with windowsDirectory as
// its own, on a virtual X server where Xvfb is installed and on Qt's offscreen platform
// otherwise.
StartFigure MeasureStart(const std::string& executable, const std::string& windowsDirectory,
                         const std::string& pictureDirectory, int runs);
