// The benchmark: writes its pictures, measures every figure on this machine and prints one
// table. Run by ./bench.sh; "--rounds N" sets the repetitions, "--keep" keeps the pictures.

#include "bench/list_figures.h"
#include "bench/memory_figures.h"
#include "bench/page_figures.h"
#include "bench/process.h"
#include "bench/program.h"
#include "bench/sample_files.h"
#include "bench/start_figure.h"
#include "bench/table.h"
#include "bench/timing.h"
#include "gallery/page.h"
#include "platform/forms/page_thumbnails.h"
#include "ui/form1.h"

#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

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
    bool formatsOnly = false;    // only the page and memory rows of the JPEG and PNG sets
    bool startOnly = false;      // only the list, order and start rows
    bool firstPageOnly = false;  // only the 1920x1080 page on all cores and on two, and the click
    bool memoryOnly = false;     // only the memory rows, every set
    int memoryWorkers = -1;      // the page workers of the memory rows; as many as the cores
};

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
        else if (std::strcmp(argv[i], "--memory-only") == 0)
            options.memoryOnly = true;
        else if (std::strcmp(argv[i], "--memory-workers") == 0 && i + 1 < argc)
            options.memoryWorkers = std::clamp(std::atoi(argv[++i]), 1, 24);
        else if (std::strcmp(argv[i], "--profile-pages") == 0 && i + 1 < argc)
            options.profilePages = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--profile-clicks") == 0 && i + 1 < argc)
            options.profileClicks = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--profile-workers") == 0 && i + 1 < argc)
            options.profileWorkers = std::clamp(std::atoi(argv[++i]), 0, 24);
        else if (std::strcmp(argv[i], "--profile-set") == 0 && i + 1 < argc)
            options.profileSet = std::clamp(std::atoi(argv[++i]), 0, int(ProfileSets().size()) - 1);
        else
            throw std::runtime_error(
                "usage: muralo_bench [--rounds N] [--keep] [--formats-only] [--start-only] "
                "[--first-page-only] [--memory-only [--memory-workers N]] "
                "[--profile-pages N [--profile-set I] [--profile-workers N]] [--profile-clicks N]");
    }
    return options;
}

std::string cpuModel()
{
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

std::string machine()
{
    utsname system{};
    uname(&system);
    return cpuModel() + ", nproc " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + ", " +
        std::to_string(sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE) >> 30) + " GiB, Linux " +
        system.release + ", Qt " + qVersion();
}

std::string selfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

// What the benchmark is doing, and since when, on the error output.
// Each step begins by checking that the program showed no message in the one before.
void progress(const std::string& what)
{
    ExpectNoMessageShown();
    static const int64_t started = MonotonicNanoseconds();
    std::fprintf(stderr, "bench: %5.1f s  %s\n", double(MonotonicNanoseconds() - started) / 1e9,
                 what.c_str());
}

// The pictures and Windows directories of one run, under $TMPDIR; removed at the end, also
// when a step fails, unless they are to be kept.
class WorkDirectory {
public:
    explicit WorkDirectory(bool keep) : keep_(keep)
    {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/muralo-bench-XXXXXX";
        if (mkdtemp(path_.data()) == nullptr)
            throw std::runtime_error("cannot make a work directory");
    }
    ~WorkDirectory()
    {
        std::error_code ignored;
        if (!keep_)
            fs::remove_all(path_, ignored);
        else
            progress("kept " + path_);
    }
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    bool keep_;
    std::string path_;
};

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
    progress("profiling " + std::to_string(pages) + " pages");
    std::vector<double> times;
    for (int i = 0; i < pages; ++i)
        times.push_back(TimeOnce([] { ShowPage(); }));
    progress("done, ShowPage " + Milliseconds(MinOf(times)) + " / " +
             Milliseconds(MedianOf(times)) + " (min / median)");
}

// The 24 pictures of every set, in the program's order; with formatsOnly the bitmap sets
// are left empty (and their rows out).
std::vector<std::vector<std::string>> writeSampleSets(const WorkDirectory& work, bool formatsOnly)
{
    std::vector<std::vector<std::string>> files;
    for (const SampleSet& set : SampleSets()) {
        if (formatsOnly && !IsOtherFormat(set.variant)) {
            files.emplace_back();
            continue;
        }
        progress(std::string("writing 24 pictures ") + set.label);
        files.push_back(WriteSampleSet(work / set.folder, set));
    }
    return files;
}

// The programs' start-up is measured on 24 one-pixel files of the set's own format, so that
// a peer's loader for that format is started as it is on the page.
SampleSet tinySetOf(SampleVariant variant)
{
    switch (variant) {
    case SampleVariant::Jpeg90:
        return {"24 one-pixel JPEGs", "tinyjpeg", SampleVariant::Jpeg90, 1, 1};
    case SampleVariant::Png:
        return {"24 one-pixel PNGs", "tinypng", SampleVariant::Png, 1, 1};
    default:
        return {"24 one-pixel bitmaps", "tiny24", SampleVariant::Bgr24, 1, 1};
    }
}

// Min and median of a series, as the tables give them.
std::string minMedian(const std::vector<double>& values, std::string (*format)(double))
{
    return format(MinOf(values)) + " / " + format(MedianOf(values));
}

std::string timesOf(const Paired& p)
{
    return minMedian(p.times, Milliseconds);
}
std::string floorsOf(const Paired& p)
{
    return minMedian(p.floors, Milliseconds);
}
std::string ratiosOf(const Paired& p)
{
    return minMedian(p.ratios(), Ratio);
}

// How many times the program's median ratio to its floor the peer's is.
std::string timesSlower(const std::optional<Paired>& peer, const Paired& muralo)
{
    if (!peer)
        return "–";
    return Ratio(MedianOf(peer->ratios()) / MedianOf(muralo.ratios()));
}

// Every thread of this process on the first two cores it may use, or back on all of them.
void keepThreadsOn(const cpu_set_t& cpus)
{
    for (const auto& task : fs::directory_iterator("/proc/self/task"))
        sched_setaffinity(pid_t(std::stoi(task.path().filename().string())), sizeof cpus, &cpus);
}

cpu_set_t firstTwoCores(const cpu_set_t& all)
{
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    return two;
}

constexpr const char* kPageChild = "--page-child";

// A page measured in a fresh process with its environment changed (the device-pixel ratio):
// the child starts the program on the set and prints its pairs.
Paired pageInChild(const WorkDirectory& work, const std::string& folder, int rounds,
                   const EnvironmentChanges& changes)
{
    std::vector<std::string> argv = {selfPath(), kPageChild, work / "child-windows", work / folder,
                                     std::to_string(rounds)};
    EnvironmentChanges env = changes;
    env["QT_QPA_PLATFORM"] = "offscreen";
    ChildProcess child(argv, env);
    Paired paired;
    while (const std::optional<std::string> line = child.readLine(300000)) {
        double time = 0, floor = 0;
        if (std::sscanf(line->c_str(), "pair %lf %lf", &time, &floor) == 2) {
            paired.times.push_back(time);
            paired.floors.push_back(floor);
        }
    }
    if (!child.waitSucceeded() || paired.times.empty())
        throw std::runtime_error("the page child failed");
    return paired;
}

struct PageTables {
    Table floor{{"page of 24 thumbnails", "MURALO min / median", "floor min / median",
                 "MURALO ÷ floor min / median", "goal"}};
    Table libraries{{"in-process, ÷ floor (median)", "MURALO", "Qt: read + smooth scale",
                     "Qt: setScaledSize", "GdkPixbuf at_scale", "Qt smooth ÷ MURALO",
                     "Qt scaled ÷ MURALO", "GdkPixbuf ÷ MURALO"}};
    Table programs{{"whole programs, start-up subtracted (median)", "MURALO", "feh --thumbnails",
                    "vipsthumbnail", "feh ÷ MURALO", "vipsthumbnail ÷ MURALO"}};
};

std::string goalOf(const SampleSet& set)
{
    if (set.variant == SampleVariant::Jpeg90)
        return "≤ vipsthumbnail";
    if (set.variant == SampleVariant::Png)
        return "≤ 1.5 ×";
    if (set.variant == SampleVariant::Indexed8 || set.variant == SampleVariant::Rle8 ||
        set.variant == SampleVariant::Rle4)
        return "≤ 2 ×";
    return "≤ 0.6 ×";
}

void addClickRow(PageTables& tables, const WorkDirectory& work,
                 const std::vector<std::string>& files, int rounds)
{
    progress("click to page painted");
    const Paired click = MeasureClickToPainted(work / "list", files, rounds);
    tables.floor.addRow({std::string(SampleSets()[0].label) +
                             ", press on the scroll bar's trough to the window painted",
                         timesOf(click), floorsOf(click), ratiosOf(click), "≤ 1.0 ×"});
}

void addPageRows(PageTables& tables, const WorkDirectory& work,
                 const std::vector<std::vector<std::string>>& files,
                 const std::vector<std::string>& tiny, int rounds)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    for (size_t i = 0; i < SampleSets().size(); ++i) {
        const SampleSet& set = SampleSets()[i];
        if (files[i].empty())
            continue;
        progress(std::string("page ") + set.label);
        PageRun run;
        run.directory = work / set.folder;
        run.files = files[i];
        run.allPictures = IsOtherFormat(set.variant);
        run.pngFloor = set.variant == SampleVariant::Png;
        if (run.allPictures) {
            const SampleSet tinySet = tinySetOf(set.variant);
            run.tiny = WriteSampleSet(work / tinySet.folder, tinySet);
        } else {
            run.tiny = tiny;
        }
        run.output = work / "peer-output";
        fs::create_directories(run.output);
        run.rounds = rounds;
        // The large sets take seconds a round for the peers; a third of the rounds do.
        run.peerRounds = set.width < 4000 ? rounds : std::max(3, rounds / 3);
        // The decoded rows' bytes: an index a byte in RLE8, two a byte in RLE4.
        if (set.variant == SampleVariant::Rle8)
            run.floorRows = {set.width, set.height};
        if (set.variant == SampleVariant::Rle4)
            run.floorRows = {(set.width + 1) / 2, set.height};
        const PageFigures f = MeasurePage(run);
        const std::string label = std::string(set.label);
        tables.floor.addRow({label + ", " + std::to_string(DefaultPageWorkers()) + " workers" +
                                 (run.pngFloor ? " (floor: read + libspng decode)" : ""),
                             timesOf(f.page), floorsOf(f.page), ratiosOf(f.page), goalOf(set)});
        tables.libraries.addRow(
            {label, Ratio(MedianOf(f.page.ratios())), f.qt ? Ratio(MedianOf(f.qt->ratios())) : "–",
             f.qtScaled ? Ratio(MedianOf(f.qtScaled->ratios())) : "–",
             f.gdk ? Ratio(MedianOf(f.gdk->ratios())) : "–", timesSlower(f.qt, f.page),
             timesSlower(f.qtScaled, f.page), timesSlower(f.gdk, f.page)});
        const auto ms = [](const std::optional<Paired>& p) {
            return p ? Milliseconds(MedianOf(p->times)) : std::string("not installed");
        };
        tables.programs.addRow({label, Milliseconds(MedianOf(f.page.times)), ms(f.feh), ms(f.vips),
                                timesSlower(f.feh, f.page), timesSlower(f.vips, f.page)});
        if (run.allPictures) {
            // The floor is one core; the page on one core too (the program's thread alone)
            // shows what the workers' parallelism hides.
            progress(std::string("page on the program's thread alone ") + set.label);
            SetPageWorkers(0);
            PageRun alone = run;
            alone.peers = false;
            alone.rounds = run.peerRounds;
            const PageFigures serial = MeasurePage(alone);
            SetPageWorkers(-1);
            tables.floor.addRow({label + ", the program's thread alone, " +
                                     std::to_string(alone.rounds) + " rounds",
                                 timesOf(serial.page), floorsOf(serial.page), ratiosOf(serial.page),
                                 "–"});
        }
        if (i != 0)
            continue;

        progress("page on two cores");
        keepThreadsOn(firstTwoCores(all));
        PageRun two = run;
        two.peers = false;
        const PageFigures onTwo = MeasurePage(two);
        keepThreadsOn(all);
        tables.floor.addRow({label + ", 2 cores (2 workers)", timesOf(onTwo.page),
                             floorsOf(onTwo.page), ratiosOf(onTwo.page), "≤ 1.2 ×"});

        progress("page at device-pixel ratio 2");
        const Paired hiDpi = pageInChild(work, set.folder, rounds, {{"QT_SCALE_FACTOR", "2"}});
        tables.floor.addRow({label + ", device-pixel ratio 2 (QT_SCALE_FACTOR=2)", timesOf(hiDpi),
                             floorsOf(hiDpi), ratiosOf(hiDpi), "–"});

        // Beside the first set's pages, as --first-page-only measures it: after the large sets
        // and their peers the press and its floor both took up to twice as long.
        addClickRow(tables, work, files[0], rounds);
    }
}

void addListRows(Table& table, const std::string& listDirectory, int rounds, ListFigures& list)
{
    progress("list and order");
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
    progress("BuildFileList and the first page");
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
    progress("start");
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

// The baseline is the program itself on a directory without pictures; one-pixel pictures
// then show what the page's machinery takes, pictures aside.
void addMemoryRows(Table& table, const WorkDirectory& work,
                   const std::vector<std::vector<std::string>>& files, int workers = -1)
{
    progress("memory");
    fs::create_directories(work / "no-pictures");
    const long empty = PagingPeakKiB(selfPath(), work / "memory-windows", work / "no-pictures");
    const SampleSet tiny{"24 one-pixel bitmaps", "tiny24", SampleVariant::Bgr24, 1, 1};
    std::vector<SampleSet> sets;
    if (!files[0].empty())
        sets.push_back(tiny);
    for (size_t i = 0; i < SampleSets().size(); ++i)
        if (!files[i].empty())
            sets.push_back(SampleSets()[i]);
    for (const SampleSet& set : sets) {
        const long paging = PagingPeakKiB(selfPath(), work / "memory-windows", work / set.folder,
                                          IsOtherFormat(set.variant), workers);
        table.addRow({"peak memory paging through " + std::string(set.label) + ", " +
                          std::to_string(workers > 0 ? workers : DefaultPageWorkers()) + " workers",
                      MiB(paging), MiB(empty) + " (empty directory)", MiBAbove(paging - empty),
                      "≤ +16 MiB"});
    }
}

// The first set and the list directory only: the list, order and start rows.
void startRows(const Options& options, const WorkDirectory& work, char* name)
{
    const SampleSet& set = SampleSets()[0];
    progress(std::string("writing 24 pictures ") + set.label);
    const std::vector<std::string> files = WriteSampleSet(work / set.folder, set);
    progress("writing the list directory");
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
    first.rounds = options.rounds;
    const double pageMs = MedianOf(MeasurePage(first).page.times);
    // A picture directory is seldom started on within seconds of its last change, and the
    // program reads only a directory left alone for 3 s ahead; so the start waits as the full
    // run's other rows make it wait.
    std::this_thread::sleep_for(std::chrono::nanoseconds(
        std::max<int64_t>(0, written + 4'000'000'000 - MonotonicNanoseconds())));
    addShownDirectoryRow(table, work / "list", options.rounds, pageMs);
    addStartRow(table, work, work / "list", options.rounds, pageMs);
    progress("done");
    std::printf("MURALO benchmark, start rows: %d rounds, medians\nMachine: %s\n\n%s",
                options.rounds, machine().c_str(), table.markdown().c_str());
}

// The rows of the first set that the page's own thread decides most: the page on all cores
// and on two, and the press on the trough to the window painted.
void firstPageRows(const WorkDirectory& work, int rounds, char* name)
{
    const SampleSet& set = SampleSets()[0];
    progress(std::string("writing 24 pictures ") + set.label);
    const std::vector<std::string> files = WriteSampleSet(work / set.folder, set);
    progress("writing the list directory");
    WriteListDirectory(work / "list", files, kListedBitmaps, kOtherFiles);
    startProgramOn(work, work / set.folder, name);
    PageTables pages;
    PageRun run;
    run.directory = work / set.folder;
    run.files = files;
    run.rounds = rounds;
    run.peers = false;
    progress("page");
    const PageFigures all = MeasurePage(run);
    pages.floor.addRow(
        {std::string(set.label) + ", " + std::to_string(DefaultPageWorkers()) + " workers",
         timesOf(all.page), floorsOf(all.page), ratiosOf(all.page), "≤ 0.6 ×"});
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    progress("page on two cores");
    keepThreadsOn(firstTwoCores(cpus));
    const PageFigures two = MeasurePage(run);
    keepThreadsOn(cpus);
    pages.floor.addRow({std::string(set.label) + ", 2 cores (2 workers)", timesOf(two.page),
                        floorsOf(two.page), ratiosOf(two.page), "≤ 1.2 ×"});
    addClickRow(pages, work, files, rounds);
    progress("done");
    std::printf("MURALO benchmark, first set only: %d rounds, min / median\nMachine: %s\n\n%s",
                rounds, machine().c_str(), pages.floor.markdown().c_str());
}

// Every figure in turn, then the table on the standard output.
void run(const Options& options, char* name)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const WorkDirectory work(options.keep);
    useRuntimeDirectory(work);
    if (options.profilePages > 0) {
        profilePages(work, options, name);
        return;
    }
    if (options.profileClicks > 0) {
        const SampleSet& set = SampleSets()[0];
        const std::vector<std::string> files = WriteSampleSet(work / set.folder, set);
        WriteListDirectory(work / "list", files, kListedBitmaps, kOtherFiles);
        startProgramOn(work, work / set.folder, name);
        progress("profiling " + std::to_string(options.profileClicks) + " presses");
        const Paired clicks = MeasureClickToPainted(work / "list", files, options.profileClicks);
        progress("done, press to painted " + timesOf(clicks) + ", floor " + floorsOf(clicks) +
                 ", ratio " + ratiosOf(clicks) + " (min / median)");
        return;
    }
    if (options.firstPageOnly) {
        firstPageRows(work, options.rounds, name);
        return;
    }
    if (options.startOnly) {
        startRows(options, work, name);
        return;
    }
    const std::vector<std::vector<std::string>> files = writeSampleSets(work, options.formatsOnly);
    const SampleSet tinySet{"24 one-pixel bitmaps", "tiny24", SampleVariant::Bgr24, 1, 1};
    const std::vector<std::string> tiny = WriteSampleSet(work / tinySet.folder, tinySet);
    if (options.memoryOnly) {
        Table memory({"figure", "MURALO", "floor", "MURALO ÷ floor", "goal"});
        addMemoryRows(memory, work, files, options.memoryWorkers);
        progress("done");
        std::printf("MURALO benchmark, memory rows: VmHWM of one child process each\n"
                    "Machine: %s\n\n%s",
                    machine().c_str(), memory.markdown().c_str());
        return;
    }
    if (options.formatsOnly) {
        startProgramOn(work, work / tinySet.folder, name);
        PageTables pages;
        addPageRows(pages, work, files, tiny, options.rounds);
        Table memory({"figure", "MURALO", "floor", "MURALO ÷ floor", "goal"});
        addMemoryRows(memory, work, files);
        progress("done");
        std::printf("MURALO benchmark, JPEG and PNG sets: %d rounds, min / median; peers of the "
                    "4000×3000 set %d rounds\nMachine: %s\n\n%s\n%s\n%s\n%s",
                    options.rounds, std::max(3, options.rounds / 3), machine().c_str(),
                    pages.floor.markdown().c_str(), pages.libraries.markdown().c_str(),
                    pages.programs.markdown().c_str(), memory.markdown().c_str());
        return;
    }
    progress("writing the list directory");
    WriteListDirectory(work / "list", files[0], kListedBitmaps, kOtherFiles);
    startProgramOn(work, work / SampleSets()[0].folder, name);

    PageTables pages;
    addPageRows(pages, work, files, tiny, options.rounds);
    Table other({"figure", "MURALO", "floor", "MURALO ÷ floor", "goal"});
    ListFigures list;
    addListRows(other, work / "list", options.rounds, list);
    PageRun first;
    first.directory = work / SampleSets()[0].folder;
    first.files = files[0];
    first.peers = false;
    first.rounds = options.rounds;
    const double pageMs = MedianOf(MeasurePage(first).page.times);
    addShownDirectoryRow(other, work / "list", options.rounds, pageMs);
    addStartRow(other, work, work / "list", options.rounds, pageMs);
    addMemoryRows(other, work, files);
    progress("done");
    std::printf("MURALO benchmark: %d rounds, min / median; the floor reads the same 24 files "
                "in 1 MiB read() calls into one page-aligned buffer on one core, run beside "
                "each contender within each round (the files were written in 1 MiB blocks, "
                "then read once, so the page cache holds them whole); the peers of the "
                "4000×3000 sets %d rounds, timed once a round; memory: VmHWM of one child "
                "process each\n",
                options.rounds, std::max(3, options.rounds / 3));
    std::printf("Machine: %s\n\n%s\n%s\n%s\n%s", machine().c_str(), pages.floor.markdown().c_str(),
                pages.libraries.markdown().c_str(), pages.programs.markdown().c_str(),
                other.markdown().c_str());
}

// The child of the device-pixel-ratio figure: the program on the set, its pairs printed.
int runPageChild(char** argv)
{
    const std::string windows = argv[2], pictures = argv[3];
    const int rounds = std::atoi(argv[4]);
    UseWindowsDirectory(windows);
    WriteSettingsFor(windows, pictures);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    StartProgram(qtArgc, qtArgv);
    PageRun run;
    run.directory = pictures;
    for (int n = 1; n <= 24; ++n) {
        char file[16];
        std::snprintf(file, sizeof file, "/P%03d.BMP", n);
        run.files.push_back(pictures + file);
    }
    run.rounds = rounds;
    run.peers = false;
    const PageFigures f = MeasurePage(run);
    for (size_t i = 0; i < f.page.times.size(); ++i)
        std::printf("pair %f %f\n", f.page.times[i], f.page.floors[i]);
    std::fflush(stdout);
    return 0;
}

}  // namespace

// The memory figures run this program again in a child mode; otherwise it is the benchmark.
int main(int argc, char** argv)
{
    if (argc > 1 &&
        (std::strcmp(argv[1], kPagingChild) == 0 || std::strcmp(argv[1], kEmptyWindowChild) == 0))
        return RunMemoryChild(argc, argv);
    try {
        if (argc == 5 && std::strcmp(argv[1], kPageChild) == 0)
            return runPageChild(argv);
        run(parseOptions(argc, argv), argv[0]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
}
