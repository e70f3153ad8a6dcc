#pragma once
// The page of thumbnails on the main window.

// Paints a raised panel with a picture border for every cell of the current layout.
void DrawCellFrames();

// Fills the slots with the files that start at the scroll bar's position.
void ShowPage();
