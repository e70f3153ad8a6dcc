#pragma once
// The list of the picture directory's *.bmp files.

// Rebuilds FileList from DataPath (which then ends with "\"), forgets the chosen wallpaper and
// sets the paging scroll bar's range.
void BuildFileList();
