#pragma once
// The page figures. Every contender runs beside the floor, floor then contender within each
// round, so that each ratio compares two runs made moments apart. The floor of most sets is
// one core reading the same 24 files in 1 MiB pieces into one page-aligned buffer; that of the
// PNG and run-length sets, whose least work is a decode, runs on as many threads as the page's
// workers when beside them, and on one thread beside the page on one.

#include "bench/peer_figures.h"
#include "bench/timing.h"

#include <optional>
#include <string>
#include <vector>

// Reads every file whole in 1 MiB read() calls into one page-aligned 1 MiB buffer.
void ReadFloor(const std::vector<std::string>& files);

// The least a program must do with a PNG file: read it whole into memory (1 MiB read() calls)
// and decode it with libspng into a reused buffer of RGBA8, the output the program asks of it.
void DecodePngFloor(const std::string& path);

struct PageRun {
    std::string directory;           // shown by the program first
    std::vector<std::string> files;  // its 24 files in the program's order
    std::vector<std::string> tiny;   // 24 one-pixel files of their format: the programs' start-up
    std::string output;              // where feh and vipsthumbnail write
    int rounds = 15;                 // for ShowPage and its floor
    int peerRounds = 15;             // for the peers and the page on one thread, timed once a round
    bool peers = true;
    bool alone = true;         // the page on the program's thread alone too
    bool allPictures = false;  // the program lists every format (JPEG, PNG sets)
    // PNG files: the floor decodes each file whole with libspng alone, after the read.
    bool pngFloor = false;
    // Run-length files: the floor also writes every decoded row's bytes, width x height a
    // file, with memset into one row.
    struct Rows {
        int width = 0;
        int height = 0;
    } floorRows;
};

// Whether the run's floor is a decode, run on as many threads as its contender.
bool FloorIsDecode(const PageRun& run);

// The floor of a run on that many threads: the read, for run-length files the rows written,
// for PNG files the decode by libspng. The read alone is one core's, whatever the threads.
void RunFloor(const PageRun& run, int threads);

struct PageFigures {
    Paired page;                  // ShowPage on the 24-image layout, on the page's workers
    std::optional<Paired> alone;  // the same on the program's thread alone, beside one thread
    std::optional<PeerFigures> peers;
};

// The program must be running on the 24-image layout.
PageFigures MeasurePage(const PageRun& run);

// From a press on the scroll bar's trough, one page on, to the paint of the window done,
// beside the floor; the program shows directory, whose pages each show the 24 files.
Paired MeasureClickToPainted(const std::string& directory, const std::vector<std::string>& files,
                             int rounds);
