// The slide show's random order: every position is drawn anew until its number differs from all
// numbers before it.

#include "gallery/random_order.h"

#include "core/state.h"
#include "platform/runtime.h"

#include <cmath>

namespace {

// A file number from 1 to FileCount with equal chances (1 when the list is empty).
int16_t drawFileNumber()
{
    return int16_t(std::floor(FileCount * Rnd() + 1));
}

// Whether SlideOrder(position) repeats one of the entries before it.
bool repeatsEarlierEntry(int position)
{
    for (int j = 1; j < position; ++j) {
        if (SlideOrder[j] == SlideOrder[position])
            return true;
    }
    return false;
}

} // namespace

// Seeded on every call, so that each pass of a repeating show gets an order of its own.
void MakeRandomOrder()
{
    Randomize();
    SlideOrder[1] = drawFileNumber();
    for (int i = 2; i <= FileCount; ++i) {
        do {
            SlideOrder[i] = drawFileNumber();
        } while (repeatsEarlierEntry(i));
    }
}
