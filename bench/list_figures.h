#pragma once
// The list figures: BuildFileList over a large directory beside a plain read of it, and the
// slide show's random order over the files it lists; the start-up work of such a directory.

#include <string>

struct ListFigures {
    double list = 0;     // ms for BuildFileList
    double readdir = 0;  // ms to read the directory's names
    int listed = 0;      // files BuildFileList found
    double order = 0;    // ms for MakeRandomOrder over them
};

// The program must be running; afterwards its list is that of directory.
ListFigures MeasureList(const std::string& directory, int rounds);

// The program's start-up work on a directory, as after the directory dialog: BuildFileList and
// the first page shown, its events processed; beside it `ls -f` of the same directory, a
// process of its own.
struct ShownDirectoryFigures {
    double shown = 0;    // ms for BuildFileList and the first page
    double listing = 0;  // ms for `ls -f`, 0 where there is no ls
};

// The program must be running; afterwards it shows directory.
ShownDirectoryFigures MeasureShownDirectory(const std::string& directory, int rounds);
