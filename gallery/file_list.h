#pragma once
// The list of the picture directory's *.bmp files.

// Rebuilds FileList from DataPath (which then ends with "\"), forgets the chosen wallpaper and
// sets the paging scroll bar's range.
void BuildFileList();

// Starts reading the directory BuildFileList will list, DataPath and FileType as they are now;
// BuildFileList then takes that reading when the directory is unchanged. Nothing else changes.
void PrefetchFileList();
