#include "platform/memory.h"

#include <malloc.h>

namespace {

// A compressed photograph is a few megabytes; the thumbnails, rows and read windows of a page
// stay below this or are allocated once per thread.
constexpr int kLargeBlockBytes = 1024 * 1024;

}  // namespace

// Setting the threshold also stops glibc from raising it after each large block is freed,
// which would send the next photographs back into the arenas.
void ReturnLargeBlocksToTheSystem()
{
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}
