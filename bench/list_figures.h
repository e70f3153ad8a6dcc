#pragma once
// The list figures: BuildFileList over a large directory beside a plain read of it, and the
// slide show's random order over the files it lists.

#include <string>

struct ListFigures {
    double list = 0;     // ms for BuildFileList
    double readdir = 0;  // ms to read the directory's names
    int listed = 0;      // files BuildFileList found
    double order = 0;    // ms for MakeRandomOrder over them
};

// The program must be running; afterwards its list is that of directory.
ListFigures MeasureList(const std::string& directory, int rounds);
