#pragma once
// The start figure: the real executable from its start to the first page on the screen, beside
// Qt's own start and `ls -f` of the same directory.

#include <string>

struct StartFigure {
    double start = 0;       // ms, median: the program to the first paint of a picture
    double bareWindow = 0;  // ms, median: a window of Qt alone to its first paint
    double listing = 0;     // ms, median: `ls -f` over the directory, a process of its own
    double beyondBare = 0;  // ms, median over the rounds of the program's time less the window's
    std::string display;    // "Xvfb" or "offscreen"
};

// Runs the program over the picture directory on the 24-image layout, with windowsDirectory as
// its own, on a virtual X server where Xvfb is installed and on Qt's offscreen platform
// otherwise; each round starts the program, the bare window and `ls -f` in turn, each twice
// with the second timed. listing stays 0 where ls is missing.
StartFigure MeasureStart(const std::string& windowsDirectory, const std::string& pictureDirectory,
                         int rounds);
