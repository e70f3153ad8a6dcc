#pragma once
// How the program's memory is handed back to the system.

// The page's thumbnails are decoded on many threads at once, and glibc gives each thread an
// arena of its own that keeps what was freed in it: after a page of large photographs every
// arena would hold a compressed file's worth of memory for good. Blocks of a megabyte and more
// are therefore mapped on their own and unmapped when freed. Called once at the start of main().
void ReturnLargeBlocksToTheSystem();
