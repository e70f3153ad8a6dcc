#pragma once
// The desktop wallpaper: applied at once when a picture is chosen, recorded in WIN.INI on
// leaving when the user asked for it.

// Applies SelectedPath; the result is left in WallpaperApplied.
void ApplyWallpaper();

// Writes the picture on the desktop into WIN.INI; false (after its message) on failure.
bool RecordWallpaper();
