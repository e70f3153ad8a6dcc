#pragma once
// The list of the picture directory's *.bmp files.

#include <string>
#include <vector>

// Rebuilds FileList from DataPath (which then ends with "\"), forgets the chosen wallpaper and
// sets the paging scroll bar's range.
void BuildFileList();

// Starts reading the directory BuildFileList will list, DataPath and FileType as they are now;
// BuildFileList then takes that reading when the directory is unchanged. Nothing else changes.
void PrefetchFileList();

// The files the first page will show as the reading ahead has them, DOS paths in slot order:
// the first names of that reading the list will take, as many as the layout's slots. None
// without a reading ahead. Lists nothing itself and takes the reading from no one.
std::vector<std::string> FirstPageAhead();
