#pragma once
// The page figures. Every contender runs beside the floor, reading the same 24 files in 1 MiB
// pieces into one page-aligned buffer on one core: floor, contender, floor, next contender,
// within each round, so that each ratio compares two runs made moments apart.

#include "bench/timing.h"

#include <optional>
#include <string>
#include <vector>

// Reads every file whole in 1 MiB read() calls into one page-aligned 1 MiB buffer.
void ReadFloor(const std::vector<std::string>& files);

struct PageFigures {
    Paired page;                     // ShowPage on the 24-image layout
    std::optional<Paired> qt;        // QImageReader to full size, then a smooth scale
    std::optional<Paired> qtScaled;  // QImageReader with setScaledSize
    std::optional<Paired> gdk;       // gdk_pixbuf_new_from_file_at_scale
    std::optional<Paired> feh;       // feh --thumbnails, start-up subtracted
    std::optional<Paired> vips;      // vipsthumbnail, start-up subtracted
};

struct PageRun {
    std::string directory;           // shown by the program first
    std::vector<std::string> files;  // its 24 files in the program's order
    std::vector<std::string> tiny;   // 24 one-pixel bitmaps: the programs' start-up
    std::string output;              // where feh and vipsthumbnail write
    int rounds = 15;                 // for ShowPage and its floor
    int peerRounds = 15;             // for the peers, each timed once a round
    bool peers = true;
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

// The floor of a run: the read, for run-length files the rows written, for PNG files the
// decode by libspng.
void RunFloor(const PageRun& run);

// The program must be running on the 24-image layout.
PageFigures MeasurePage(const PageRun& run);

// From a press on the scroll bar's trough, one page on, to the paint of the window done,
// beside the floor; the program shows directory, whose pages each show the 24 files.
Paired MeasureClickToPainted(const std::string& directory, const std::vector<std::string>& files,
                             int rounds);
