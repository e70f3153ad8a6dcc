#pragma once
// The PNG copies for compositors that draw a file on each output themselves (sway, swaybg): one
// per output, drawn by us at the output's size (the picture placed on the desktop colour, a
// spanned picture's part), so that the compositor shows it pixel for pixel whatever its own
// scaling does; a tile as the tile. Each is named after its output, under our own names.

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/backend.h"

struct OutputCopy {
    std::string output;  // the output's name; "*" for every output where none is known
    std::string path;
    const char* mode;  // the compositor's name of the placement
};

// Which outputs get a copy: those the request changes (every one, or its target), or every
// output (a program that draws them all at once).
enum class OutputsWanted { Changed, All };

// The copies, or nothing when one could not be written or an output's name is not one the
// compositor's command line takes as it is. Where the request knows no outputs, one copy of
// the picture itself for every output.
std::optional<std::vector<OutputCopy>> WriteOutputCopies(const WallpaperRequest& request,
                                                         OutputsWanted wanted);
