#pragma once
// The page figures: ShowPage over 24 large bitmaps beside reading the same files, Qt's reader
// with a smooth scale, and feh's thumbnail mode.

#include <optional>
#include <string>
#include <vector>

struct PageFigures {
    double page = 0;          // ms per ShowPage
    double floor = 0;         // ms to read the 24 files into memory
    double plain = 0;         // ms for Qt's reader to full size and a smooth scale
    std::optional<double> feh;  // ms for feh's thumbnail mode, where feh is installed
};

// The program must be running on the 24-image layout. The files are those of directory, in
// the program's order; feh writes its montage to fehOutput.
PageFigures MeasurePage(const std::string& directory, const std::vector<std::string>& files,
                        const std::string& fehOutput, int rounds);
