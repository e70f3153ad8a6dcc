#pragma once
// The page of thumbnails on the main window.

// Paints a raised panel with a picture border for every cell of the current layout.
void DrawCellFrames();

// Fills the slots with the files that start at the scroll bar's position. The thumbnails are
// computed by worker threads while this empties the slots; the controls are filled here, in
// slot order, each as soon as its thumbnail is there, and while the next one is still being
// computed this thread computes one too.
void ShowPage();

// As many workers as the cores the program may run on, at most 24; this thread counts as one.
int DefaultPageWorkers();

// Test seam: the thumbnails of a page are computed by this many threads, the calling one
// among them, or on the calling thread alone with 0 or 1; a negative count restores
// DefaultPageWorkers().
void SetPageWorkers(int count);
