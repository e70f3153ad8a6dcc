#pragma once
// The window frame as the program measures it: a 20-pixel caption, dialog frames of 4 pixels,
// and the menu bar as tall as the platform's menu bar really is. A form turns its outer size
// into its client area with these same values.

constexpr int kCaptionPixels = 20;
constexpr int kDialogFramePixels = 4;

// Height of a menu bar in the application's font; every form's menu bar is given this height.
int MenuBarHeightPixels();
