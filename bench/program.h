#pragma once
// The program inside the benchmark's process, on Qt's offscreen platform: its own
// Application, a Windows directory of the benchmark's, and StartUp as main() runs it.

#include <string>

// The DOS form of a Linux path on drive C: (which is "/").
std::string DosPathOf(const std::string& linuxPath);

// Environment of a run of the program (in this process or a child): the Windows directory,
// no sample copies, no desktop.
void UseWindowsDirectory(const std::string& windowsDirectory);

// Writes MURALO.INI for the 24-image layout over the picture directory; allPictures chooses
// every format the program reads (FileType= 1), else bitmaps only.
void WriteSettingsFor(const std::string& windowsDirectory, const std::string& pictureDirectory,
                      bool allPictures = false);

// Makes the Application and runs StartUp; the main window then shows the first page.
void StartProgram(int& argc, char** argv);

// A message box of the program is answered at once and kept, so that the benchmark never waits
// on one; this throws with its text if one came since the last call, since a figure measured
// across it would be wrong.
void ExpectNoMessageShown();

// Points the gallery at another directory as the directory dialog does, first page shown.
// allPictures as in WriteSettingsFor.
void ShowDirectory(const std::string& pictureDirectory, bool allPictures = false);
