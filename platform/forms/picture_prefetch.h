#pragma once
// The next picture of a picture box made ready on a thread of its own while the box shows the
// current one, and handed to the window's thread: showing it then costs nothing but the paint.

#include "platform/forms/picture.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The picture made ready: the first of the files asked for that could be loaded and decoded.
struct PreparedPicture {
    size_t index = 0;  // among the files asked for; their count where none could be
    Picture picture;
    std::optional<BoxPixels> pixels;  // what the box shows (Picture::boxed)

    bool found() const { return pixels.has_value(); }
};

class PicturePrefetch {
public:
    PicturePrefetch() = default;
    // Forgets a picture being made ready: its ready is not called.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Starts making ready, for a box of the target, the first of the files (DOS paths) that can
    // be loaded, trying each in order once; ready then runs on the window's thread, from its
    // event loop, with what was found. A start forgets the one before it.
    void start(std::vector<std::string> dosPaths, const BoxTarget& target,
               std::function<void(PreparedPicture&&)> ready);
    // Forgets the picture being made ready, if any.
    void cancel();
    // Started, and its ready not yet run.
    bool pending() const { return job_ != nullptr; }

    struct Job;

private:
    std::shared_ptr<Job> job_;
};

// Test seams. While held, the pictures started are not begun on; the test releases them.
void HoldPicturePrefetchForTesting(bool on);
// Handles the window's events until every picture started and not forgotten has been handed
// over; none may be held.
void FinishPicturePrefetchesForTesting();
