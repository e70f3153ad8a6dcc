#pragma once
// The pictures the benchmark runs on, written by it: sets of 24 distinct pictures in one
// variant each (bitmaps, JPEG, PNG), and a directory of many bitmaps among other files.

#include <string>
#include <vector>

// Jpeg90: baseline JPEG of quality 90, 4:2:0, through the project's writer; Png: opaque
// 24-bit PNG through the project's writer.
enum class SampleVariant { Bgr24, Indexed8, Rle8, Bgrx32, Jpeg90, Png, Rle4 };

// Whether the program lists the set only with every format chosen (FileType= 1).
bool IsOtherFormat(SampleVariant variant);

struct SampleSet {
    const char* label;  // as the table names it
    const char* folder;
    SampleVariant variant;
    int width;
    int height;
};

// The sets of the page figures: the 1920 x 1080 bitmaps first, the 4000 x 3000 ones after
// them, then the JPEG and PNG sets.
const std::vector<SampleSet>& SampleSets();

// The sets --profile-pages can run: those of the tables, then 24 bitmaps of 120 x 90, whose
// page is little but the page's own fixed cost.
const std::vector<SampleSet>& ProfileSets();

// Writes the 24 pictures of the set into directory (created) and gives their paths in the
// order the program lists them.
std::vector<std::string> WriteSampleSet(const std::string& directory, const SampleSet& set);

// Fills directory (created) with bitmapCount bitmaps, each a hard link to one of pictures in
// turn (so that the first page shows them all), among otherCount files of other kinds.
void WriteListDirectory(const std::string& directory, const std::vector<std::string>& pictures,
                        int bitmapCount, int otherCount);
