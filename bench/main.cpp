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

// Qt wants a private runtime directory; one in the work directory keeps it quiet.
void useRuntimeDirectory(const std::string& work)
{
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr)
        return;
    const std::string runtime = work + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

std::string workDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/muralo-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a work directory");
    return pattern;
}

void addPageRow(Table& table, const SampleSet& set, const PageFigures& f)
{
    table.addRow({"page " + std::string(set.label), Milliseconds(f.page), Milliseconds(f.floor),
                  Milliseconds(f.plain), f.feh ? Milliseconds(*f.feh) : "not installed",
                  Ratio(f.page / f.floor), Ratio(f.plain / f.page),
                  f.feh ? Ratio(*f.feh / f.page) : "–"});
}

// Nothing but ShowPage over the first set, over and over: what perf record should see.
int profilePages(const std::string& work, int pages)
{
    const SampleSet& set = SampleSets()[0];
    const std::string directory = work + "/" + set.folder;
    WriteSampleSet(directory, set);
    UseWindowsDirectory(work + "/windows");
    WriteSettingsFor(work + "/windows", directory);
    int qtArgc = 1;
    char name[] = "muralo_bench";
    char* qtArgv[] = {name, nullptr};
    StartProgram(qtArgc, qtArgv);
    progress("profiling " + std::to_string(pages) + " pages");
    for (int i = 0; i < pages; ++i)
        ShowPage();
    progress("done");
    fs::remove_all(work);
    return 0;
}

int run(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string work = workDirectory();
    useRuntimeDirectory(work);
    const std::string windows = work + "/windows";
    std::vector<std::vector<std::string>> files;
    if (options.profilePages > 0)
        return profilePages(work, options.profilePages);
    for (const SampleSet& set : SampleSets()) {
        progress(std::string("writing 24 bitmaps ") + set.label);
        files.push_back(WriteSampleSet(work + "/" + set.folder, set));
    }
    progress("writing the list directory");
    const std::string listDirectory = work + "/list";
    WriteListDirectory(listDirectory, files[0], kListedBitmaps, kOtherFiles);

    UseWindowsDirectory(windows);
    WriteSettingsFor(windows, work + "/" + SampleSets()[0].folder);
    int qtArgc = 1;
    StartProgram(qtArgc, argv);

    Table table({"figure", "MURALO", "floor", "Qt: read + smooth scale", "feh thumbnails",
                 "MURALO ÷ floor", "Qt ÷ MURALO", "feh ÷ MURALO"});
    for (size_t i = 0; i < SampleSets().size(); ++i) {
        const SampleSet& set = SampleSets()[i];
        progress(std::string("page ") + set.label);
        const std::string directory = work + "/" + set.folder;
        addPageRow(table, set, MeasurePage(directory, files[i], work, options.rounds));
    }

    progress("list and order");
    const ListFigures list = MeasureList(listDirectory, options.rounds);
    table.addRow({"list: BuildFileList, " + std::to_string(list.listed) + " bitmaps among " +
                      std::to_string(kListedBitmaps + kOtherFiles) + " files",
                  Milliseconds(list.list), Milliseconds(list.readdir) + " (readdir)", "–", "–",
                  Ratio(list.list / list.readdir), "–", "–"});
    table.addRow({"order: MakeRandomOrder, " + std::to_string(list.listed) + " files",
                  Milliseconds(list.order), "–", "–", "–", "–", "–", "–"});

    progress("start");
    const StartFigure start =
        MeasureStart(MURALO_EXECUTABLE, work + "/start-windows", listDirectory, options.rounds);
    table.addRow({"start to first page painted (" + start.display + "), 24 images, " +
                      std::to_string(kListedBitmaps) + " files",
                  Milliseconds(start.start), "–", "–", "–", "–", "–", "–"});

    progress("memory");
    const QSize window = form1->widget()->size();
    const long empty =
        EmptyWindowPeakKiB(selfPath(), work + "/memory-windows", window.width(), window.height());
    for (const SampleSet& set : SampleSets()) {
        const long paging =
            PagingPeakKiB(selfPath(), work + "/memory-windows", work + "/" + set.folder);
        table.addRow({"peak memory paging through " + std::string(set.label), MiB(paging),
                      MiB(empty) + " (empty window)", "–", "–", "+" + MiB(paging - empty), "–",
                      "–"});
    }

    progress("done");
    std::printf("MURALO benchmark, medians of %d rounds; memory: VmHWM of one child process each\n",
                options.rounds);
    std::printf("Machine: %s\n\n%s", machine().c_str(), table.markdown().c_str());
    if (!options.keep)
        fs::remove_all(work);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], kPagingChild) == 0 ||
                     std::strcmp(argv[1], kEmptyWindowChild) == 0))
        return RunMemoryChild(argc, argv);
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
}
