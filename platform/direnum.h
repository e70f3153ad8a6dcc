#pragma once
// The listing behind Dir, for the platform's own directory lists.

#include <string>
#include <vector>

// The subdirectories of a Linux directory as Dir lists directories: no hidden ones, none whose
// name a DOS path could not hold (a backslash), links to directories included, sorted case-blind with ties
// by their bytes.
std::vector<std::string> ListSubdirectories(const std::string& linuxDir);
