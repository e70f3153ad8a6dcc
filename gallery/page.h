#pragma once
// The page of thumbnails on the main window.

// Paints a raised panel with a picture border for every cell of the current layout.
void DrawCellFrames();

// Gives the slots' image controls the thumbnails' shape the settings ask for: stretched over the
// picture area, or fitted whole in it with the picture's shape kept. Thumbnails on show are
// computed again in the new shape, in place.
void ApplyThumbnailShape();

// Fills the slots with the files that start at the scroll bar's position. The thumbnails are
// computed by the page's workers (platform/forms/page_thumbnails.h) while this empties the
// slots; the controls are filled here, in slot order, each as soon as its thumbnail is there.
void ShowPage();
