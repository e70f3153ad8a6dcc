#pragma once
// The tables of the page figures: the page beside its floor, on the page's workers and on the
// program's thread alone; the peers in this process and the whole programs, each on as many
// threads as the page's workers where it can use them and on one.

#include "bench/session.h"
#include "bench/table.h"
#include "bench/timing.h"

#include <string>
#include <vector>

struct PageTables {
    Table floor{{"page of 24 thumbnails", "MURALO min / median", "floor min / median",
                 "MURALO ÷ floor min / median", "goal"}};
    Table libraries{
        {"in-process, ÷ floor (median), N threads / 1", "MURALO", "Qt: read + smooth scale",
         "Qt: setScaledSize", "GdkPixbuf at_scale", "Qt smooth ÷ MURALO, all cores / per core",
         "Qt scaled ÷ MURALO, all cores / per core", "GdkPixbuf ÷ MURALO, all cores / per core"}};
    Table programs{{"whole programs, start-up subtracted (median), N threads / 1", "MURALO",
                    "feh --thumbnails (1 thread)", "vipsthumbnail", "feh ÷ MURALO, all / per core",
                    "vipsthumbnail ÷ MURALO, all cores / per core"}};
};

// "min / median" of a pair's times, floors and ratios, as the tables give them.
std::string TimesOf(const Paired& p);
std::string FloorsOf(const Paired& p);
std::string RatiosOf(const Paired& p);

// The rows of the sets whose files are given (an empty list leaves a set out): the page on
// the page's workers and on the program's thread alone, with the peers unless without; for
// the first set also on two cores, at a device-pixel ratio of 2, and the press on the trough
// to the window painted. tiny: 24 one-pixel bitmaps, the programs' start-up.
enum class Peers { With, Without };
void AddPageRows(PageTables& tables, const WorkDirectory& work,
                 const std::vector<std::vector<std::string>>& files,
                 const std::vector<std::string>& tiny, int rounds, Peers peers = Peers::With);

// The first set's rows alone: the page on all cores and on two, and the press.
void AddFirstPageRows(PageTables& tables, const WorkDirectory& work,
                      const std::vector<std::string>& files, int rounds);

// The child of the device-pixel-ratio figure: argv[1] is kPageChild, then the Windows
// directory, the picture directory and the rounds. Prints its pairs; gives the exit code.
inline constexpr const char* kPageChild = "--page-child";
int RunPageChild(char** argv);
