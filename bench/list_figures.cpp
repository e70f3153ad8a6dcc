// Listing a directory of many files, and ordering what was listed.

#include "bench/list_figures.h"

#include "bench/process.h"
#include "bench/program.h"
#include "bench/timing.h"
#include "core/state.h"
#include "gallery/file_list.h"
#include "gallery/random_order.h"

#include <stdexcept>
#include <vector>

#include <dirent.h>

namespace {

// Every name of the directory, as readdir gives them: the least any listing must do.
std::vector<std::string> readNames(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        throw std::runtime_error("cannot list " + directory);
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

}  // namespace

// Both listings in turn, then the order of the program's list on its own.
ListFigures MeasureList(const std::string& directory, int rounds)
{
    // The bitmaps, whatever the set shown before listed: every picture of this directory,
    // its empty .jpg and .png files among them, would be more than the list takes.
    FileType = FileTypeBitmaps;
    DataPath = DosPathOf(directory);
    size_t names = 0;
    const std::vector<double> listing = RoundRobinMedians(
        {[] { BuildFileList(); }, [&] { names += readNames(directory).size(); }}, rounds);
    ListFigures figures;
    figures.list = listing[0];
    figures.readdir = listing[1];
    figures.listed = FileCount;
    figures.order = RoundRobinMedians({[] { MakeRandomOrder(); }}, rounds)[0];
    if (names == 0)
        throw std::runtime_error("the directory read found nothing");
    return figures;
}

// Each in turn within a round, so that both meet the same load.
ShownDirectoryFigures MeasureShownDirectory(const std::string& directory, int rounds)
{
    const std::optional<std::string> ls = FindProgram("ls");
    const std::vector<std::string> lsArgv = {ls.value_or("ls"), "-f", directory};
    const std::vector<double> medians =
        RoundRobinMedians({[&] { ShowDirectory(directory); },
                           [&] {
                               if (ls && !RunQuietly(lsArgv))
                                   throw std::runtime_error("ls -f failed on " + directory);
                           }},
                          rounds);
    if (FileCount == 0)
        throw std::runtime_error("the program listed nothing in " + directory);
    ShownDirectoryFigures figures;
    figures.shown = medians[0];
    figures.listing = ls ? medians[1] : 0;
    return figures;
}
