// The benchmark: writes its pictures, measures every figure on this machine and prints one
// table. Run by ./bench.sh; "--rounds N" sets the repetitions, "--keep" keeps the pictures.

#include "bench/format_figures.h"
#include "bench/list_figures.h"
#include "bench/memory_figures.h"
#include "bench/page_figures.h"
#include "bench/page_tables.h"
#include "bench/program.h"
#include "bench/sample_files.h"
#include "bench/start_figure.h"
#include "bench/session.h"
#include "bench/table.h"
#include "bench/timing.h"
#include "bench/limit_figure.h"
#include "bench/slideshow_figure.h"
#include "bench/wallpaper_figure.h"
#include "bench/wallpaper_pictures.h"
#include "gallery/page.h"
#include "platform/forms/page_thumbnails.h"
#include "ui/form1.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kListedBitmaps = 6000;
constexpr int kOtherFiles = 20000;

struct Options {
    int rounds = 15;
    bool keep = false;
    int profilePages = 0;        // only this many pages of one set, for perf record
    int profileSet = 0;          // which set, counted from 0 as the table lists them
    int profileWorkers = -1;     // the profiled pages' workers; as many as the cores
    int profileClicks = 0;       // only this many presses on the trough, each to the window painted
    int profileWallpapers = 0;   // only this many choices of one wallpaper picture
    std::string profileKind;     // "jpeg", "png" or "bitmap", "-centred" after it to centre it
    bool formatsOnly = false;    // only the page and memory rows of the JPEG and PNG sets
    bool startOnly = false;      // only the list, order and start rows
    bool firstPageOnly = false;  // only the 1920x1080 page on all cores and on two, and the click
    bool memoryOnly = false;     // only the memory rows, every set
    bool wallpaperOnly = false;  // only the wallpaper rows
    bool slideShowOnly = false;  // only the slide-show rows
    int memoryWorkers = -1;      // the page workers of the memory rows; as many as the cores
    std::vector<bool> sets;      // only the page and peer rows of these sets, when any
};

// "0,6,8": the sets counted from 0 as the tables list them.
std::vector<bool> setsNamed(const char* list)
{
    std::vector<bool> sets(SampleSets().size(), false);
    for (const char* at = list; *at;) {
        char* end = nullptr;
        const long index = std::strtol(at, &end, 10);
        if (end == at || index < 0 || size_t(index) >= sets.size())
            throw std::runtime_error(std::string("--sets takes indexes of sets: ") + list);
        sets[size_t(index)] = true;
        at = *end == ',' ? end + 1 : end;
    }
    return sets;
}

// Anything but the options stops the run with a usage line.
Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            options.keep = true;
        else if (std::strcmp(argv[i], "--formats-only") == 0)
            options.formatsOnly = true;
        else if (std::strcmp(argv[i], "--start-only") == 0)
            options.startOnly = true;
        else if (std::strcmp(argv[i], "--first-page-only") == 0)
            options.firstPageOnly = true;
        else if (std::strcmp(argv[i], "--sets") == 0 && i + 1 < argc)
            options.sets = setsNamed(argv[++i]);
        else if (std::strcmp(argv[i], "--memory-only") == 0)
            options.memoryOnly = true;
        else if (std::strcmp(argv[i], "--wallpaper-only") == 0)
            options.wallpaperOnly = true;
        else if (std::strcmp(argv[i], "--slideshow-only") == 0)
            options.slideShowOnly = true;
        else if (std::strcmp(argv[i], "--memory-workers") == 0 && i + 1 < argc)
            options.memoryWorkers = std::clamp(std::atoi(argv[++i]), 1, 24);
        else if (std::strcmp(argv[i], "--profile-pages") == 0 && i + 1 < argc)
            options.profilePages = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--profile-clicks") == 0 && i + 1 < argc)
            options.profileClicks = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--profile-wallpaper") == 0 && i + 2 < argc) {
            options.profileWallpapers = std::max(1, std::atoi(argv[++i]));
            options.profileKind = argv[++i];
        } else if (std::strcmp(argv[i], "--profile-workers") == 0 && i + 1 < argc)
            options.profileWorkers = std::clamp(std::atoi(argv[++i]), 0, 24);
        else if (std::strcmp(argv[i], "--profile-set") == 0 && i + 1 < argc)
            options.profileSet = std::clamp(std::atoi(argv[++i]), 0, int(ProfileSets().size()) - 1);
        else
            throw std::runtime_error(
                "usage: muralo_bench [--rounds N] [--keep] [--formats-only] [--start-only] "
                "[--first-page-only] [--sets I,J,...] [--memory-only [--memory-workers N]] "
                "[--wallpaper-only] [--slideshow-only] "
                "[--profile-pages N [--profile-set I] [--profile-workers N]] [--profile-clicks N] "
                "[--profile-wallpaper N jpeg|png|bitmap[-centred]]");
    }
    return options;
}

// Qt wants a private runtime directory; one in the work directory keeps it quiet.
void useRuntimeDirectory(const WorkDirectory& work)
{
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr)
        return;
    const std::string runtime = work / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// The program in this process on the first set, as a person starts it.
void startProgramOn(const WorkDirectory& work, const std::string& pictures, char* name)
{
    UseWindowsDirectory(work / "windows");
    WriteSettingsFor(work / "windows", pictures);
    int qtArgc = 1;
    char* qtArgv[] = {name, nullptr};
    StartProgram(qtArgc, qtArgv);
}

// Nothing but ShowPage over one set, over and over: what perf record should see; the pages'
// least and median time at the end.
void profilePages(const WorkDirectory& work, const Options& options, char* name)
{
    const int pages = options.profilePages;
    const SampleSet& set = ProfileSets()[size_t(options.profileSet)];
    WriteSampleSet(work / set.folder, set);
    UseWindowsDirectory(work / "windows");
    WriteSettingsFor(work / "windows", work / set.folder, IsOtherFormat(set.variant));
    int qtArgc = 1;
    char* qtArgv[] = {name, nullptr};
    StartProgram(qtArgc, qtArgv);
    SetPageWorkers(options.profileWorkers);
    Progress("profiling " + std::to_string(pages) + " pages");
    std::vector<double> times;
    for (int i = 0; i < pages; ++i)
        times.push_back(TimeOnce([] { ShowPage(); }));
    Progress("done, ShowPage " + MinMedian(times, Milliseconds) + " (min / median)");
}

// The 24 pictures of every set, in the program's order; with formatsOnly the bitmap sets
// are left empty (and their rows out), and so are those not among the sets when any are named.
std::vector<std::vector<std::string>> writeSampleSets(const WorkDirectory& work,
                                                      const Options& options)
{
    std::vector<std::vector<std::string>> files;
    for (size_t i = 0; i < SampleSets().size(); ++i) {
        const SampleSet& set = SampleSets()[i];
        if ((options.formatsOnly && !IsOtherFormat(set.variant)) ||
            (!options.sets.empty() && !options.sets[i])) {
            files.emplace_back();
            continue;
        }
        Progress(std::string("writing 24 pictures ") + set.label);
        files.push_back(WriteSampleSet(work / set.folder, set));
    }
    return files;
}

void addListRows(Table& table, const std::string& listDirectory, int rounds, ListFigures& list)
{
    Progress("list and order");
    list = MeasureList(listDirectory, rounds);
    table.addRow({"list: BuildFileList, " + std::to_string(list.listed) + " bitmaps among " +
                      std::to_string(kListedBitmaps + kOtherFiles) + " files",
                  Milliseconds(list.list), Milliseconds(list.readdir) + " (readdir)",
                  Ratio(list.list / list.readdir), "≤ 3 ×"});
    table.addRow({"order: MakeRandomOrder, " + std::to_string(list.listed) + " files",
                  Milliseconds(list.order), "–", "–", "–"});
}

// BuildFileList and the first page in this process, beside `ls -f` run with it in each round:
// the start's own work on a large directory, without the process's and Qt's start.
void addShownDirectoryRow(Table& table, const std::string& listDirectory, int rounds, double pageMs)
{
    Progress("BuildFileList and the first page");
    const ShownDirectoryFigures shown = MeasureShownDirectory(listDirectory, rounds);
    std::string floor = "–", ratio = "–";
    if (shown.listing > 0) {
        floor = Milliseconds(shown.listing) + " (ls -f) + " + Milliseconds(pageMs) + " (page)";
        ratio = Ratio(shown.shown / (2 * shown.listing + pageMs)) + " of 2 × ls -f + page";
    }
    table.addRow({"start-up work: BuildFileList and the first page shown, " +
                      std::to_string(kListedBitmaps) + " bitmaps among " +
                      std::to_string(kListedBitmaps + kOtherFiles) + " files",
                  Milliseconds(shown.shown), floor, ratio, "≤ 1 ×"});
}

// The floor of the start: `ls -f` over the directory, a process of its own, twice, plus the
// page's own time measured above; beside it Qt's own start, which no program of Qt's can go
// below.
void addStartRow(Table& table, const WorkDirectory& work, const std::string& listDirectory,
                 int rounds, double pageMs)
{
    Progress("start");
    const StartFigure start = MeasureStart(work / "start-windows", listDirectory, rounds);
    std::string floor = "–", ratio = "–", bareRatio = "–", beyondRatio = "–";
    if (start.listing > 0) {
        const double floorMs = 2 * start.listing + pageMs;
        floor = Milliseconds(start.listing) + " (ls -f) + " + Milliseconds(pageMs) + " (page)";
        ratio = Ratio(start.start / floorMs) + " of 2 × ls -f + page";
        bareRatio = Ratio(start.bareWindow / floorMs) + " of 2 × ls -f + page";
        beyondRatio = Ratio(start.beyondBare / floorMs) + " of 2 × ls -f + page";
    }
    table.addRow({"start to first page painted (" + start.display + "), 24 images, " +
                      std::to_string(kListedBitmaps) + " bitmaps among " +
                      std::to_string(kListedBitmaps + kOtherFiles) + " files",
                  Milliseconds(start.start), floor, ratio, "–"});
    table.addRow({"Qt alone (" + start.display +
                      "): a window with a menu bar and a Japanese label, to its first paint",
                  Milliseconds(start.bareWindow), floor, bareRatio, "–"});
    table.addRow({"the program's start beyond Qt alone (median of the rounds' differences)",
                  Milliseconds(start.beyondBare), floor, beyondRatio, "–"});
}

// The 24 one-pixel bitmaps the program is started on where its own page is not measured.
const SampleSet kTinySet{"24 one-pixel bitmaps", "tiny24", SampleVariant::Bgr24, 1, 1};

std::vector<std::string> writeTinySet(const WorkDirectory& work)
{
    return WriteSampleSet(work / kTinySet.folder, kTinySet);
}

// The baseline is the program itself on a directory without pictures; one-pixel pictures
// then show what the page's machinery takes, pictures aside.
void addMemoryRows(Table& table, const WorkDirectory& work,
                   const std::vector<std::vector<std::string>>& files, int workers = -1)
{
    Progress("memory");
    fs::create_directories(work / "no-pictures");
    const long empty = PagingPeakKiB(SelfPath(), work / "memory-windows", work / "no-pictures");
    std::vector<SampleSet> sets;
    if (!files[0].empty())
        sets.push_back(kTinySet);
    for (size_t i = 0; i < SampleSets().size(); ++i)
        if (!files[i].empty())
            sets.push_back(SampleSets()[i]);
    for (const SampleSet& set : sets) {
        const long paging = PagingPeakKiB(SelfPath(), work / "memory-windows", work / set.folder,
                                          IsOtherFormat(set.variant), workers);
        table.addRow({"peak memory paging through " + std::string(set.label) + ", " +
                          std::to_string(workers > 0 ? workers : DefaultPageWorkers()) + " workers",
                      MiB(paging), MiB(empty) + " (empty directory)", MiBAbove(paging - empty),
                      "≤ +16 MiB"});
    }
}

WallpaperPictures writeWallpaperPictures(const WorkDirectory& work)
{
    Progress("writing the wallpaper pictures");
    return WriteWallpaperPictures(work / "wallpaper-pictures");
}

// Choosing the large pictures and those near the limit as the wallpaper, and their memory.
// The near-limit pictures are chosen fewer times: each takes seconds.
void addWallpaperRows(Table& table, const WorkDirectory& work, const WallpaperPictures& pictures,
                      int rounds)
{
    AddWallpaperRows(table, pictures, work / "windows", rounds);
    Progress("writing the pictures near the limit");
    const std::vector<LimitPicture> limit = WriteLimitPictures(work / "limit-pictures");
    AddLimitRows(table, limit, work / "windows", std::max(3, rounds / 3));
    AddWallpaperMemoryRows(table, pictures, work / "wallpaper-memory");
}

// A show over 24 copies of the JPEG.
void addSlideShowRows(Table& table, const WorkDirectory& work, const WallpaperPictures& pictures)
{
    AddSlideShowRows(table, work / "slideshow", WriteSlides(work / "slides", pictures.jpeg, 24));
}

// The first set and the list directory only: the list, order and start rows.
void startRows(const Options& options, const WorkDirectory& work, char* name)
{
    const SampleSet& set = SampleSets()[0];
    Progress(std::string("writing 24 pictures ") + set.label);
    const std::vector<std::string> files = WriteSampleSet(work / set.folder, set);
    Progress("writing the list directory");
    WriteListDirectory(work / "list", files, kListedBitmaps, kOtherFiles);
    const int64_t written = MonotonicNanoseconds();
    startProgramOn(work, work / set.folder, name);
    Table table({"figure", "MURALO", "floor", "MURALO ÷ floor", "goal"});
    ListFigures list;
    addListRows(table, work / "list", options.rounds, list);
    PageRun first;
    first.directory = work / set.folder;
    first.files = files;
    first.peers = false;
    first.alone = false;
    first.rounds = options.rounds;
    const double pageMs = MedianOf(MeasurePage(first).page.times);
    // A picture directory is seldom started on within seconds of its last change, and the
    // program reads only a directory left alone for 3 s ahead; so the start waits as the full
    // run's other rows make it wait.
    std::this_thread::sleep_for(std::chrono::nanoseconds(
        std::max<int64_t>(0, written + 4'000'000'000 - MonotonicNanoseconds())));
    addShownDirectoryRow(table, work / "list", options.rounds, pageMs);
    addStartRow(table, work, work / "list", options.rounds, pageMs);
    Progress("done");
    std::printf("MURALO benchmark, start rows: %d rounds, medians\nMachine: %s\n\n%s",
                options.rounds, MachineText().c_str(), table.markdown().c_str());
}

// The rows of the first set that the page's own thread decides most: the page on all cores
// and on two, and the press on the trough to the window painted.
void firstPageRows(const WorkDirectory& work, int rounds, char* name)
{
    const SampleSet& set = SampleSets()[0];
    Progress(std::string("writing 24 pictures ") + set.label);
    const std::vector<std::string> files = WriteSampleSet(work / set.folder, set);
    Progress("writing the list directory");
    WriteListDirectory(work / "list", files, kListedBitmaps, kOtherFiles);
    startProgramOn(work, work / set.folder, name);
    PageTables pages;
    AddFirstPageRows(pages, work, files, rounds);
    Progress("done");
    std::printf("MURALO benchmark, first set only: %d rounds, min / median\nMachine: %s\n\n%s",
                rounds, MachineText().c_str(), pages.floor.markdown().c_str());
}

void startOnTinySet(const WorkDirectory& work, char* name)
{
    writeTinySet(work);
    startProgramOn(work, work / kTinySet.folder, name);
}

// Presses on the trough alone, for perf record.
void profileClicks(const WorkDirectory& work, const Options& options, char* name)
{
    const SampleSet& set = SampleSets()[0];
    const std::vector<std::string> files = WriteSampleSet(work / set.folder, set);
    WriteListDirectory(work / "list", files, kListedBitmaps, kOtherFiles);
    startProgramOn(work, work / set.folder, name);
    Progress("profiling " + std::to_string(options.profileClicks) + " presses");
    const Paired clicks = MeasureClickToPainted(work / "list", files, options.profileClicks);
    Progress("done, press to painted " + TimesOf(clicks) + ", floor " + FloorsOf(clicks) +
             ", ratio " + RatiosOf(clicks) + " (min / median)");
}

// Choices of one wallpaper picture alone, for perf record.
void profileWallpapers(const WorkDirectory& work, const Options& options, char* name)
{
    startOnTinySet(work, name);
    const std::string& kind = options.profileKind;
    const bool centred = kind.size() > 8 && kind.ends_with("-centred");
    ProfileWallpaperChoices(
        writeWallpaperPictures(work), centred ? kind.substr(0, kind.size() - 8) : kind,
        centred ? Placed::Centred : Placed::Filled, work / "windows", options.profileWallpapers);
}

void wallpaperAndSlideShowRows(const WorkDirectory& work, const Options& options, char* name)
{
    startOnTinySet(work, name);
    Table table({"figure", "MURALO min / median", "floor min / median",
                 "MURALO ÷ floor min / median", "goal"});
    const WallpaperPictures pictures = writeWallpaperPictures(work);
    if (options.wallpaperOnly)
        addWallpaperRows(table, work, pictures, options.rounds);
    if (options.slideShowOnly)
        addSlideShowRows(table, work, pictures);
    Progress("done");
    std::printf("MURALO benchmark, wallpaper and slide-show rows: %d rounds\nMachine: %s\n\n%s",
                options.rounds, MachineText().c_str(), table.markdown().c_str());
}

void memoryRows(const WorkDirectory& work, const Options& options,
                const std::vector<std::vector<std::string>>& files)
{
    Table memory({"figure", "MURALO", "floor", "MURALO ÷ floor", "goal"});
    addMemoryRows(memory, work, files, options.memoryWorkers);
    Progress("done");
    std::printf("MURALO benchmark, memory rows: VmHWM of one child process each\n"
                "Machine: %s\n\n%s",
                MachineText().c_str(), memory.markdown().c_str());
}

// The page and peer rows of the sets named, or with the memory rows of the JPEG and PNG sets.
void pageRows(const WorkDirectory& work, const Options& options,
              const std::vector<std::vector<std::string>>& files,
              const std::vector<std::string>& tiny, char* name)
{
    const bool formats = options.sets.empty();
    if (!formats && !files[0].empty())
        WriteListDirectory(work / "list", files[0], kListedBitmaps, kOtherFiles);
    startProgramOn(work, work / kTinySet.folder, name);
    PageTables pages;
    AddPageRows(pages, work, files, tiny, options.rounds);
    std::string memoryTable;
    if (formats) {
        Table memory({"figure", "MURALO", "floor", "MURALO ÷ floor", "goal"});
        addMemoryRows(memory, work, files);
        memoryTable = "\n" + memory.markdown();
    }
    Progress("done");
    std::printf("MURALO benchmark, %s: %d rounds, min / median; peers of the 4000×3000 sets %d "
                "rounds\nMachine: %s\n\n%s\n%s\n%s%s",
                formats ? "JPEG and PNG sets" : "the sets named", options.rounds,
                std::max(3, options.rounds / 3), MachineText().c_str(),
                pages.floor.markdown().c_str(), pages.libraries.markdown().c_str(),
                pages.programs.markdown().c_str(), memoryTable.c_str());
}

// Every figure in turn, then the tables.
void everyRow(const WorkDirectory& work, const Options& options,
              const std::vector<std::vector<std::string>>& files,
              const std::vector<std::string>& tiny, char* name)
{
    Progress("writing the list directory");
    WriteListDirectory(work / "list", files[0], kListedBitmaps, kOtherFiles);
    startProgramOn(work, work / SampleSets()[0].folder, name);

    PageTables pages;
    AddPageRows(pages, work, files, tiny, options.rounds);
    Table other({"figure", "MURALO", "floor", "MURALO ÷ floor", "goal"});
    ListFigures list;
    addListRows(other, work / "list", options.rounds, list);
    PageRun first;
    first.directory = work / SampleSets()[0].folder;
    first.files = files[0];
    first.peers = false;
    first.alone = false;
    first.rounds = options.rounds;
    const double pageMs = MedianOf(MeasurePage(first).page.times);
    addShownDirectoryRow(other, work / "list", options.rounds, pageMs);
    addStartRow(other, work, work / "list", options.rounds, pageMs);
    const WallpaperPictures pictures = writeWallpaperPictures(work);
    addWallpaperRows(other, work, pictures, options.rounds);
    addSlideShowRows(other, work, pictures);
    addMemoryRows(other, work, files);
    Progress("done");
    std::printf("MURALO benchmark: %d rounds, min / median; the floor reads the same 24 files "
                "in 1 MiB read() calls into one page-aligned buffer on one core (the PNG and "
                "run-length sets: decodes them, on as many threads as the contender), run "
                "beside each contender within each round (the files were written in 1 MiB "
                "blocks, then read once, so the page cache holds them whole); the peers and "
                "the page on one thread of the 4000×3000 sets %d rounds, timed once a round; "
                "memory: VmHWM of one child process each\n",
                options.rounds, std::max(3, options.rounds / 3));
    std::printf("Machine: %s\n\n%s\n%s\n%s\n%s", MachineText().c_str(),
                pages.floor.markdown().c_str(), pages.libraries.markdown().c_str(),
                pages.programs.markdown().c_str(), other.markdown().c_str());
}

// The rows the options ask for.
void run(const Options& options, char* name)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const WorkDirectory work(options.keep);
    useRuntimeDirectory(work);
    if (options.profilePages > 0)
        return profilePages(work, options, name);
    if (options.profileClicks > 0)
        return profileClicks(work, options, name);
    if (options.profileWallpapers > 0)
        return profileWallpapers(work, options, name);
    if (options.firstPageOnly)
        return firstPageRows(work, options.rounds, name);
    if (options.startOnly)
        return startRows(options, work, name);
    if (options.wallpaperOnly || options.slideShowOnly)
        return wallpaperAndSlideShowRows(work, options, name);
    const std::vector<std::vector<std::string>> files = writeSampleSets(work, options);
    const std::vector<std::string> tiny = writeTinySet(work);
    if (options.memoryOnly)
        return memoryRows(work, options, files);
    if (!options.sets.empty() || options.formatsOnly)
        return pageRows(work, options, files, tiny, name);
    everyRow(work, options, files, tiny, name);
}

}  // namespace

// The memory figures run this program again in a child mode; otherwise it is the benchmark.
int main(int argc, char** argv)
{
    if (argc > 1 && IsMemoryChild(argv[1]))
        return RunMemoryChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kSlideShowChild) == 0)
        return RunSlideShowChild(argc, argv);
    try {
        if (IsFormatFiguresMode(argc, argv))
            return RunFormatFigures(argc, argv);
        if (argc == 5 && std::strcmp(argv[1], kPageChild) == 0)
            return RunPageChild(argv);
        run(parseOptions(argc, argv), argv[0]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
}
