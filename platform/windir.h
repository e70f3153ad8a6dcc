#pragma once
// The Windows directory: $MURALO_WINDIR, else $XDG_DATA_HOME/muralo (~/.local/share/muralo).

#include <string>

// Its Linux path; reading never creates it.
std::string WindowsDirectoryPath();

// Its dosdevices/, which holds the drive links.
std::string DosDevicesPath();

// The user's home directory: $HOME, else the one of the password database.
std::string HomeDirectory();

// Creates the directory when missing (with the sample wallpapers, when it is new) and its
// dosdevices/ with the drives c: -> / and h: -> the home directory; false when it cannot be made.
bool EnsureWindowsDirectory();

// Where the sample wallpapers are: $MURALO_SAMPLES, else beside the executable's build or
// install tree; empty when there are none.
std::string SamplesDirectory();
