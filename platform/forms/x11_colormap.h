#pragma once
// The program's windows on X11 use the screen's own colormap.

// From now on, every window the application creates (forms, menus, lists, message boxes).
void UseScreenColormapForEveryWindow();
