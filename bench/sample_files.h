#pragma once
// The pictures the benchmark runs on, written by it: sets of 24 distinct bitmaps in one
// variant each, and a directory of many bitmaps among other files.

#include <string>
#include <vector>

enum class SampleVariant { Bgr24, Indexed8, Rle8, Bgrx32 };

struct SampleSet {
    const char* label;  // as the table names it
    const char* folder;
    SampleVariant variant;
    int width;
    int height;
};

// The sets of the page figures: the 1920 x 1080 set first, the 4000 x 3000 ones after it.
const std::vector<SampleSet>& SampleSets();

// Writes the 24 bitmaps of the set into directory (created) and gives their paths in the
// order the program lists them.
std::vector<std::string> WriteSampleSet(const std::string& directory, const SampleSet& set);

// Fills directory (created) with bitmapCount bitmaps, each a hard link to one of pictures in
// turn (so that the first page shows them all), among otherCount files of other kinds.
void WriteListDirectory(const std::string& directory, const std::vector<std::string>& pictures,
                        int bitmapCount, int otherCount);
