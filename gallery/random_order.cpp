// The slide show's random order: every position is drawn anew until its number differs from all
// numbers before it.

#include "gallery/random_order.h"

#include "core/state.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A file number from 1 to FileCount with equal chances (1 when the list is empty).
int16_t drawFileNumber()
{
    return int16_t(std::floor(FileCount * Rnd() + 1));
}

}  // namespace

// Seeded on every call, so that each pass of a repeating show gets an order of its own.
// A draw is rejected when it equals an earlier entry; a table of the numbers already placed
// answers that at once instead of a walk over the earlier entries, with the same draws and so
// the same order.
void MakeRandomOrder()
{
    Randomize();
    std::vector<bool> placed(size_t(std::max<int>(FileCount, 1)) + 1, false);
    SlideOrder[1] = drawFileNumber();
    placed[size_t(SlideOrder[1])] = true;
    for (int i = 2; i <= FileCount; ++i) {
        do {
            SlideOrder[i] = drawFileNumber();
        } while (placed[size_t(SlideOrder[i])]);
        placed[size_t(SlideOrder[i])] = true;
    }
}
