#pragma once
// The memory figures: the peak resident size of a process that pages through 24 large
// bitmaps, beside one that only shows an empty window of the same toolkit. Each is a fresh
// child process (the benchmark itself in a child mode), which reports its VmHWM.

#include "bench/process.h"

#include <string>
#include <vector>

// The peak resident size in KiB of a child paging through the directory on the 24-image
// layout, one file per step, with windowsDirectory as its own; its page computed by workers
// threads (SetPageWorkers), or by as many as it has cores where workers is negative.
long PagingPeakKiB(const std::string& self, const std::string& windowsDirectory,
                   const std::string& pictureDirectory, bool allPictures = false, int workers = -1);

// The same for a child that shows one empty window of width x height pixels.
long EmptyWindowPeakKiB(const std::string& self, const std::string& windowsDirectory, int width,
                        int height);

// The same for a child that starts the program on the directory its settings name and makes
// the picture (a Linux path) the wallpaper of the X server on display, placed as WIN.INI of
// windowsDirectory says.
long WallpaperPeakKiB(const std::string& self, const std::string& windowsDirectory,
                      const std::string& display, const std::string& picture);

// The peak resident size in KiB a child reports (any of the child modes: argv[0] is this
// program), run with windowsDirectory as its own, on Qt's offscreen platform without a desktop
// unless the changes say otherwise.
long ChildPeakKiB(const std::vector<std::string>& argv, const std::string& windowsDirectory,
                  const EnvironmentChanges& changes = {});

// The child modes: argv[1] is kPagingChild followed by the page's workers, kEmptyWindowChild
// followed by the window's width and height, or kWallpaperChild followed by the picture.
// Prints "VmHWM <KiB>" and gives the exit code.
inline constexpr const char* kPagingChild = "--paging-child";
inline constexpr const char* kEmptyWindowChild = "--empty-window-child";
inline constexpr const char* kWallpaperChild = "--wallpaper-child";
bool IsMemoryChild(const char* mode);
int RunMemoryChild(int argc, char** argv);

// The high-water mark of this process's resident set, in KiB, as the children print it.
long PeakResidentKiB();
void PrintPeakResident();
