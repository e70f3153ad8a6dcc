#pragma once
// The program's peers on the same 24 files: Qt's and GdkPixbuf's decoders in this process,
// feh and vipsthumbnail as programs of their own. Each runs on as many threads as the page's
// workers where it can use them, and on one thread, each time beside the floor.

#include "bench/timing.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Runs work(file) for every file on threads threads (a QThreadPool of that many, the calling
// thread waiting), or on the calling thread alone with 1 or fewer.
void EachFileOn(int threads, const std::vector<std::string>& files,
                const std::function<void(const std::string&)>& work);

// A peer's figures on as many threads as the page's workers and on one.
struct PeerPair {
    Paired all;
    Paired one;
};

struct ThumbnailSize {
    int width;
    int height;
};

// What the peers run on and beside.
struct PeerRun {
    std::vector<std::string> files;  // the page's 24 files
    std::vector<std::string> tiny;   // 24 one-pixel files of their format: a program's start-up
    std::string output;              // where feh and vipsthumbnail write
    ThumbnailSize size{};            // the page's first control, in pixels
    int threads = 1;                 // as many as the page's workers
    int rounds = 15;                 // each peer timed once a round
    std::function<void(int threads)> floor;  // the floor on that many threads
};

struct PeerFigures {
    PeerPair qt;                   // QImageReader to full size, then a smooth scale
    PeerPair qtScaled;             // QImageReader with setScaledSize
    PeerPair gdk;                  // gdk_pixbuf_new_from_file_at_scale
    std::optional<Paired> feh;     // feh --thumbnails, one thread (it has no other), start-up
                                   // subtracted
    std::optional<PeerPair> vips;  // vipsthumbnail, VIPS_CONCURRENCY threads, start-up
                                   // subtracted
};

PeerFigures MeasurePeers(const PeerRun& run);
