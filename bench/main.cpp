// The benchmark: writes its pictures, measures every figure on this machine and prints one
// table. Run by ./bench.sh; "--rounds N" sets the repetitions, "--keep" keeps the pictures.

#include "bench/list_figures.h"
#include "bench/memory_figures.h"
#include "bench/page_figures.h"
#include "bench/program.h"
#include "bench/sample_files.h"
#include "bench/start_figure.h"
#include "bench/table.h"
#include "bench/timing.h"
#include "gallery/page.h"
#include "ui/form1.h"

#include <QWidget>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kListedBitmaps = 6000;
constexpr int kOtherFiles = 20000;

struct Options {
    int rounds = 11;
    bool keep = false;
    int profilePages = 0;  // only this many pages of the first set, for perf record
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
        else if (std::strcmp(argv[i], "--profile-pages") == 0 && i + 1 < argc)
            options.profilePages = std::max(1, std::atoi(argv[++i]));
        else
            throw std::runtime_error(
                "usage: muralo_bench [--rounds N] [--keep] [--profile-pages N]");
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

std::string selfPath() { return fs::read_symlink("/proc/self/exe").string(); }

// What the benchmark is doing, and since when, on the error output.
void progress(const std::string& what)
{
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

// Nothing but ShowPage over the first set, over and over: what perf record should see.
void profilePages(const WorkDirectory& work, int pages, char* name)
{
    const SampleSet& set = SampleSets()[0];
    WriteSampleSet(work / set.folder, set);
    startProgramOn(work, work / set.folder, name);
    progress("profiling " + std::to_string(pages) + " pages");
    for (int i = 0; i < pages; ++i)
        ShowPage();
    progress("done");
}

// The 24 bitmaps of every set, in the program's order.
std::vector<std::vector<std::string>> writeSampleSets(const WorkDirectory& work)
{
    std::vector<std::vector<std::string>> files;
    for (const SampleSet& set : SampleSets()) {
        progress(std::string("writing 24 bitmaps ") + set.label);
        files.push_back(WriteSampleSet(work / set.folder, set));
    }
    return files;
}

void addPageRows(Table& table, const WorkDirectory& work,
                 const std::vector<std::vector<std::string>>& files, int rounds)
{
    for (size_t i = 0; i < SampleSets().size(); ++i) {
        const SampleSet& set = SampleSets()[i];
        progress(std::string("page ") + set.label);
        // The large sets take seconds a round for Qt and feh; half the rounds do for them.
        const int setRounds = i == 0 ? rounds : (rounds + 1) / 2;
        const PageFigures f =
            MeasurePage(work / set.folder, files[i], work / "feh.png", setRounds);
        table.addRow({"page " + std::string(set.label), Milliseconds(f.page),
                      Milliseconds(f.floor), Milliseconds(f.plain),
                      f.feh ? Milliseconds(*f.feh) : "not installed", Ratio(f.page / f.floor),
                      Ratio(f.plain / f.page), f.feh ? Ratio(*f.feh / f.page) : "–"});
    }
}

void addListRows(Table& table, const std::string& listDirectory, int rounds)
{
    progress("list and order");
    const ListFigures list = MeasureList(listDirectory, rounds);
    table.addRow({"list: BuildFileList, " + std::to_string(list.listed) + " bitmaps among " +
                      std::to_string(kListedBitmaps + kOtherFiles) + " files",
                  Milliseconds(list.list), Milliseconds(list.readdir) + " (readdir)", "–", "–",
                  Ratio(list.list / list.readdir), "–", "–"});
    table.addRow({"order: MakeRandomOrder, " + std::to_string(list.listed) + " files",
                  Milliseconds(list.order), "–", "–", "–", "–", "–", "–"});
}

void addStartRow(Table& table, const WorkDirectory& work, const std::string& listDirectory,
                 int rounds)
{
    progress("start");
    const StartFigure start =
        MeasureStart(MURALO_EXECUTABLE, work / "start-windows", listDirectory, rounds);
    table.addRow({"start to first page painted (" + start.display + "), 24 images, " +
                      std::to_string(kListedBitmaps) + " files",
                  Milliseconds(start.start), "–", "–", "–", "–", "–", "–"});
}

// One-pixel pictures first: they show what the main window itself takes, pictures aside.
void addMemoryRows(Table& table, const WorkDirectory& work)
{
    progress("memory");
    const QSize window = form1->widget()->size();
    const long empty =
        EmptyWindowPeakKiB(selfPath(), work / "memory-windows", window.width(), window.height());
    const SampleSet tiny{"24 one-pixel bitmaps", "tiny24", SampleVariant::Bgr24, 1, 1};
    WriteSampleSet(work / tiny.folder, tiny);
    std::vector<SampleSet> sets = {tiny};
    sets.insert(sets.end(), SampleSets().begin(), SampleSets().end());
    for (const SampleSet& set : sets) {
        const long paging = PagingPeakKiB(selfPath(), work / "memory-windows", work / set.folder);
        table.addRow({"peak memory paging through " + std::string(set.label), MiB(paging),
                      MiB(empty) + " (empty window)", "–", "–", MiBAbove(paging - empty), "–",
                      "–"});
    }
}

// Every figure in turn, then the table on the standard output.
void run(const Options& options, char* name)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const WorkDirectory work(options.keep);
    useRuntimeDirectory(work);
    if (options.profilePages > 0) {
        profilePages(work, options.profilePages, name);
        return;
    }
    const std::vector<std::vector<std::string>> files = writeSampleSets(work);
    progress("writing the list directory");
    WriteListDirectory(work / "list", files[0], kListedBitmaps, kOtherFiles);
    startProgramOn(work, work / SampleSets()[0].folder, name);

    Table table({"figure", "MURALO", "floor", "Qt: read + smooth scale", "feh thumbnails",
                 "MURALO ÷ floor", "Qt ÷ MURALO", "feh ÷ MURALO"});
    addPageRows(table, work, files, options.rounds);
    addListRows(table, work / "list", options.rounds);
    addStartRow(table, work, work / "list", options.rounds);
    addMemoryRows(table, work);
    progress("done");
    std::printf("MURALO benchmark: medians of %d rounds (%d for the 4000×3000 pages), the "
                "second of two runs timed; memory: VmHWM of one child process each\n",
                options.rounds, (options.rounds + 1) / 2);
    std::printf("Machine: %s\n\n%s", machine().c_str(), table.markdown().c_str());
}

} // namespace

// The memory figures run this program again in a child mode; otherwise it is the benchmark.
int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], kPagingChild) == 0 ||
                     std::strcmp(argv[1], kEmptyWindowChild) == 0))
        return RunMemoryChild(argc, argv);
    try {
        run(parseOptions(argc, argv), argv[0]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
}
