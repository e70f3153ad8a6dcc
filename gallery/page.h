#pragma once
// The page of thumbnails on the main window.

#include <cstddef>
#include <string>
#include <vector>

// Paints a raised panel with a picture border for every cell of the current layout.
void DrawCellFrames();

// Gives the slots' image controls the thumbnails' shape the settings ask for: stretched over the
// picture area, or fitted whole in it with the picture's shape kept. Thumbnails on show are
// computed again in the new shape, in place.
void ApplyThumbnailShape();

// Fills the slots with the files that start at the scroll bar's position. The thumbnails are
// computed by worker threads while this empties the slots; the controls are filled here, in
// slot order, each as soon as its thumbnail is there, and while the next one is still being
// computed this thread computes one too.
void ShowPage();

// The read windows a page of these files (DOS paths) fills: one for each bitmap there, as far
// as the largest of them, at most a window's size.
struct PageWindows {
    size_t count = 0;
    size_t bytes = 0;
};
PageWindows PageWindowsFor(const std::vector<std::string>& paths);

// Starts the threads the page of these files (DOS paths, slot order) will take, so that they
// are ready when it comes; those that will read the page's bitmaps map their read windows.
void PreparePageWorkers(const std::vector<std::string>& paths);

// As many workers as the cores the program may run on, at most 24; this thread counts as one.
int DefaultPageWorkers();

// The read windows of a page's workers hold at most this much together, so that the memory a
// page takes does not grow with the cores: each worker's window is 1 MiB up to 12 workers and
// shares the 12 MiB beyond (768 KiB for 15, 512 KiB for 24), in whole 64 KiB.
constexpr size_t kPageWindowsBytes = 12 * 1024 * 1024;
size_t PageWindowBytesFor(int workers);

// Test seam: the thumbnails of a page are computed by this many threads, the calling one
// among them, or on the calling thread alone with 0 or 1; a negative count restores
// DefaultPageWorkers().
void SetPageWorkers(int count);
