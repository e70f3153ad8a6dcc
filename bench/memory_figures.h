#pragma once
// The memory figures: the peak resident size of a process that pages through 24 large
// bitmaps, beside one that only shows an empty window of the same toolkit. Each is a fresh
// child process (the benchmark itself in a child mode), which reports its VmHWM.

#include <string>

// The peak resident size in KiB of a child paging through the directory on the 24-image
// layout, one file per step, with windowsDirectory as its own; its page computed by workers
// threads (SetPageWorkers), or by as many as it has cores where workers is negative.
long PagingPeakKiB(const std::string& self, const std::string& windowsDirectory,
                   const std::string& pictureDirectory, bool allPictures = false, int workers = -1);

// The same for a child that shows one empty window of width x height pixels.
long EmptyWindowPeakKiB(const std::string& self, const std::string& windowsDirectory, int width,
                        int height);

// The child modes: argv[1] is kPagingChild followed by the page's workers, or
// kEmptyWindowChild followed by the window's width and height. Prints "VmHWM <KiB>" and
// gives the exit code.
inline constexpr const char* kPagingChild = "--paging-child";
inline constexpr const char* kEmptyWindowChild = "--empty-window-child";
int RunMemoryChild(int argc, char** argv);
