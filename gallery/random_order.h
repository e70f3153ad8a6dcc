#pragma once
// The random order of the slide show.

// Fills SlideOrder(1 to FileCount) with a random permutation of the file numbers from a freshly
// seeded generator; with no files SlideOrder(1) becomes 1. Later entries are not touched.
void MakeRandomOrder();
