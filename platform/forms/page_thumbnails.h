#pragma once
// The thumbnails of a page of pictures, computed by the page's worker threads and the calling
// thread together, and handed to the calling thread in slot order.

#include "platform/forms/picture.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a slot asks for: its file (a DOS path) at the size and shape its image control shows it
// in, in device pixels (0 x 0: the picture alone, no pixels).
struct ThumbnailRequest {
    std::string dosPath;
    StretchTarget target;
};

// What the slot gets: the picture as LoadPicture gives it, and its pixels at the asked size;
// no pixels where the file cannot be decoded or memory ran out.
struct SlotThumbnail {
    Picture picture;
    std::optional<Bitmap> pixels;
};

// Computes the thumbnails of these slots on the page's workers, the calling thread among them.
// Meanwhile runs on the calling thread once the workers have begun; then shown(i, thumbnail),
// in slot order, as soon as the thumbnail of slot i and those before it are there. While the
// next one is still being computed, the calling thread computes one itself. Returns when all
// are shown. A shown that runs a page of its own (an event loop) finds this page finished
// first.
void ComputeThumbnails(const std::vector<ThumbnailRequest>& slots,
                       const std::function<void()>& meanwhile,
                       const std::function<void(size_t, SlotThumbnail&&)>& shown);

// For a shown that must not run beside the workers: returns when the page's thumbnails have
// all been computed.
void FinishThumbnails();

// Starts the threads a page of these files (DOS paths, slot order) will take, so that they are
// ready when it comes; those that will read the page's bitmaps map their read windows.
void PreparePageWorkers(const std::vector<std::string>& dosPaths);

// As many workers as the cores the program may run on (taskset narrows them), at most 24; the
// calling thread counts as one.
int DefaultPageWorkers();

// Test seam: the thumbnails of a page are computed by this many threads, the calling one among
// them, or on the calling thread alone with 0 or 1; a negative count restores
// DefaultPageWorkers().
void SetPageWorkers(int count);

// The read windows a page of these files (DOS paths) fills: one for each bitmap there, as far
// as the largest of them, at most a window's size.
struct PageWindows {
    size_t count = 0;
    size_t bytes = 0;
};
PageWindows PageWindowsFor(const std::vector<std::string>& dosPaths);

// The read windows of a page's workers hold at most this much together, so that the memory a
// page takes does not grow with the cores: each worker's window is 1 MiB up to 12 workers and
// shares the 12 MiB beyond (768 KiB for 15, 512 KiB for 24), in whole 64 KiB.
constexpr size_t kPageWindowsBytes = 12 * 1024 * 1024;
size_t PageWindowBytesFor(int workers);
