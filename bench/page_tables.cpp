// The page figures of every set, measured and put into the tables' rows.

#include "bench/page_tables.h"

#include "bench/page_figures.h"
#include "bench/process.h"
#include "bench/program.h"
#include "bench/sample_files.h"
#include "platform/forms/page_thumbnails.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <sched.h>

namespace fs = std::filesystem;

namespace {

// The median is taken over the rounds' own ratios, not as the median time over the median floor. A
// slow spell that hits both runs of one round therefore largely cancels out.
double medianRatio(const Paired& p)
{
    return MedianOf(p.ratios());
}

// "N threads / 1 thread" of a peer's median ratios to its floors.
std::string bothRatios(const PeerPair& p)
{
    return Ratio(medianRatio(p.all)) + " / " + Ratio(medianRatio(p.one));
}

// How many times the program's median ratio to its floor the peer's is, on all the page's
// threads and per core (one thread each).
std::string timesSlower(const PeerPair& peer, const Paired& muralo, const Paired& alone)
{
    // A ratio of two ratios, so each side is first measured against its own floor. A peer at 6.0
    // times its floor beside a program at 0.5 gives 12; a value below 1 means the peer was the
    // faster. The second figure divides one-thread ratios only, which is why it needs alone and
    // not muralo.
    return Ratio(medianRatio(peer.all) / medianRatio(muralo)) + " / " +
        Ratio(medianRatio(peer.one) / medianRatio(alone));
}

// The goal is only text for the table's last column; nothing here compares a figure with it. The
// order of the tests matters: the first set gets its goal by position, whatever its variant, and
// variants not named fall through to the last line.
std::string goalOf(const SampleSet& set, size_t index)
{
    if (index == 0)
        return "≤ 0.5 ×";
    if (set.variant == SampleVariant::Jpeg90)
        return "≤ vipsthumbnail";
    if (set.variant == SampleVariant::Png)
        return "≤ 1.5 ×";
    if (set.variant == SampleVariant::Indexed8 || set.variant == SampleVariant::Rle8 ||
        set.variant == SampleVariant::Rle4)
        return "≤ 2 ×";
    return "≤ 0.6 ×";
}

// Every thread of this process on the given cores.
void keepThreadsOn(const cpu_set_t& cpus)
{
    // On Linux sched_setaffinity changes a single thread, so each thread listed under
    // /proc/self/task is set by its id. Threads started later inherit the mask of the thread that
    // creates them.
    for (const auto& task : fs::directory_iterator("/proc/self/task"))
        sched_setaffinity(pid_t(std::stoi(task.path().filename().string())), sizeof cpus, &cpus);
}

cpu_set_t currentCores()
{
    // Process id 0 stands for the calling thread, so its mask is taken as that of the whole
    // process.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    return cpus;
}

cpu_set_t firstTwoCores(const cpu_set_t& all)
{
    cpu_set_t two;
    CPU_ZERO(&two);
    // Takes the lowest-numbered cores the mask allows: from cores 2, 3 and 6 it keeps 2 and 3. A
    // mask of one core gives back that one core.
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++kept;
        }
    return two;
}

// A page measured in a fresh process with its environment changed (the device-pixel ratio):
// the child starts the program on the set and prints its pairs.
Paired pageInChild(const WorkDirectory& work, const std::string& folder, int rounds,
                   const EnvironmentChanges& changes)
{
    // The order after the mode is the one RunPageChild reads: settings directory, picture
    // directory, rounds. Change both together.
    std::vector<std::string> argv = {SelfPath(), kPageChild, work / "child-windows", work / folder,
                                     std::to_string(rounds)};
    EnvironmentChanges env = changes;
    // Set after the copy, so it wins over a platform named in changes.
    env["QT_QPA_PLATFORM"] = "offscreen";
    ChildProcess child(argv, env);
    Paired paired;
    // Lines that are not a pair are skipped, so other output of the child does no harm. Time and
    // floor are pushed together, which keeps the same index in both vectors for the same round.
    while (const std::optional<std::string> line = child.readLine(300000)) {
        double time = 0, floor = 0;
        if (std::sscanf(line->c_str(), "pair %lf %lf", &time, &floor) == 2) {
            paired.times.push_back(time);
            paired.floors.push_back(floor);
        }
    }
    // A child that ends well but printed no pair counts as failed too, since there would be
    // nothing to take a median of.
    if (!child.waitSucceeded() || paired.times.empty())
        throw std::runtime_error("the page child failed");
    return paired;
}

// The 1920 x 1080 set's page on its workers, on all cores.
std::string workersRow(const SampleSet& set)
{
    return std::string(set.label) + ", " + std::to_string(DefaultPageWorkers()) + " workers";
}

void addClickRow(PageTables& tables, const WorkDirectory& work,
                 const std::vector<std::string>& files, int rounds)
{
    // The program pages through the "list" directory, while the floor reads the files passed in,
    // those of the first set, whose label the row bears.
    Progress("click to page painted");
    const Paired click = MeasureClickToPainted(work / "list", files, rounds);
    tables.floor.addRow({std::string(SampleSets()[0].label) +
                             ", press on the scroll bar's trough to the window painted",
                         TimesOf(click), FloorsOf(click), RatiosOf(click), "≤ 0.8 ×"});
}

void addTwoCoresRow(PageTables& tables, const PageRun& run)
{
    Progress("page on two cores");
    // The full mask has to be saved before the threads are narrowed, because it is what the
    // process goes back to afterwards.
    const cpu_set_t all = currentCores();
    keepThreadsOn(firstTwoCores(all));
    // A copy, so that the caller's run keeps its own peers and alone settings.
    PageRun two = run;
    two.peers = false;
    two.alone = false;
    const PageFigures onTwo = MeasurePage(two);
    keepThreadsOn(all);
    tables.floor.addRow({std::string(SampleSets()[0].label) + ", 2 cores (2 workers)",
                         TimesOf(onTwo.page), FloorsOf(onTwo.page), RatiosOf(onTwo.page),
                         "≤ 1.0 ×"});
}

// The run of one set: its floor and the peers' rounds.
PageRun runOf(const WorkDirectory& work, const SampleSet& set,
              const std::vector<std::string>& files, const std::vector<std::string>& tiny,
              int rounds)
{
    PageRun run;
    run.directory = work / set.folder;
    run.files = files;
    run.allPictures = IsOtherFormat(set.variant);
    run.pngFloor = set.variant == SampleVariant::Png;
    run.tiny = tiny;
    // The tiny files stand for the peers' start-up cost, so they have to be of the set's own
    // format; JPEG and PNG sets replace the list passed in.
    if (run.allPictures) {
        const SampleSet tinySet = set.variant == SampleVariant::Jpeg90
            ? SampleSet{"24 one-pixel JPEGs", "tinyjpeg", SampleVariant::Jpeg90, 1, 1}
            : SampleSet{"24 one-pixel PNGs", "tinypng", SampleVariant::Png, 1, 1};
        run.tiny = WriteSampleSet(work / tinySet.folder, tinySet);
    }
    run.output = work / "peer-output";
    fs::create_directories(run.output);
    // With 15 rounds, a set 4000 or more pixels wide gets 5 peer rounds; with 6 it gets 3, the
    // least allowed. The page on the program's thread alone uses the peer count as well.
    run.rounds = rounds;
    // The large sets take seconds a round for the peers; a third of the rounds do.
    run.peerRounds = set.width < 4000 ? rounds : std::max(3, rounds / 3);
    // The decoded rows' bytes: an index a byte in RLE8, two a byte in RLE4.
    if (set.variant == SampleVariant::Rle8)
        run.floorRows = {set.width, set.height};
    // Rounded up, so an odd last pixel still has its byte: a width of 5 gives 3 bytes a row.
    if (set.variant == SampleVariant::Rle4)
        run.floorRows = {(set.width + 1) / 2, set.height};
    return run;
}

void addSetRows(PageTables& tables, const SampleSet& set, size_t index, const PageRun& run,
                const PageFigures& f)
{
    const std::string label = set.label;
    const std::string threads = std::to_string(DefaultPageWorkers());
    // Both notes stay empty when the floor is the plain read. Otherwise floorAlone is built from
    // floor while that still lacks its ending, and only then does floor get its own thread count
    // and closing bracket.
    std::string floor, floorAlone;
    if (run.pngFloor)
        floor = " (floor: read + libspng decode", floorAlone = floor + ", 1 thread)";
    else if (FloorIsDecode(run))
        floor = " (floor: read + rows written", floorAlone = floor + ", 1 thread)";
    if (!floor.empty())
        floor += ", " + threads + " threads)";
    tables.floor.addRow({workersRow(set) + floor, TimesOf(f.page), FloorsOf(f.page),
                         RatiosOf(f.page), goalOf(set, index)});
    if (f.alone)
        tables.floor.addRow({label + ", the program's thread alone" + floorAlone, TimesOf(*f.alone),
                             FloorsOf(*f.alone), RatiosOf(*f.alone), "–"});
    // The library and program tables divide by the one-thread page, so they get a row only when
    // both the peers and that page were measured.
    if (!f.peers || !f.alone)
        return;
    const PeerFigures& p = *f.peers;
    const Paired& alone = *f.alone;
    tables.libraries.addRow(
        {label, Ratio(medianRatio(f.page)) + " / " + Ratio(medianRatio(alone)), bothRatios(p.qt),
         bothRatios(p.qtScaled), bothRatios(p.gdk), timesSlower(p.qt, f.page, alone),
         timesSlower(p.qtScaled, f.page, alone), timesSlower(p.gdk, f.page, alone)});
    // The programs' table shows median times, whereas the libraries' table shows ratios to the
    // floor.
    const auto ms = [](const Paired& paired) { return Milliseconds(MedianOf(paired.times)); };
    const std::string feh = p.feh ? ms(*p.feh) : "not installed";
    // feh has one series of runs, not one for all threads and one for a single thread, so the same
    // ratio is divided by the program's two.
    const std::string fehSlower = p.feh ? Ratio(medianRatio(*p.feh) / medianRatio(f.page)) + " / " +
            Ratio(medianRatio(*p.feh) / medianRatio(alone))
                                        : "–";
    tables.programs.addRow({label, ms(f.page) + " / " + ms(alone), feh,
                            p.vips ? ms(p.vips->all) + " / " + ms(p.vips->one) : "not installed",
                            fehSlower, p.vips ? timesSlower(*p.vips, f.page, alone) : "–"});
}

}  // namespace

std::string TimesOf(const Paired& p)
{
    return MinMedian(p.times, Milliseconds);
}

std::string FloorsOf(const Paired& p)
{
    return MinMedian(p.floors, Milliseconds);
}

// The smallest ratio comes from a single round and need not equal the smallest time over the
// smallest floor.
std::string RatiosOf(const Paired& p)
{
    return MinMedian(p.ratios(), Ratio);
}

void AddPageRows(PageTables& tables, const WorkDirectory& work,
                 const std::vector<std::vector<std::string>>& files,
                 const std::vector<std::string>& tiny, int rounds, Peers peers)
{
    for (size_t i = 0; i < SampleSets().size(); ++i) {
        const SampleSet& set = SampleSets()[i];
        // files runs parallel to SampleSets() and needs an entry for every set; an empty entry
        // leaves that set out. If the first is empty, the two-core, device-pixel ratio and click
        // rows are missing too.
        if (files[i].empty())
            continue;
        Progress(std::string("page ") + set.label);
        PageRun run = runOf(work, set, files[i], tiny, rounds);
        run.peers = peers == Peers::With;
        addSetRows(tables, set, i, run, MeasurePage(run));
        if (i != 0)
            continue;
        addTwoCoresRow(tables, run);
        Progress("page at device-pixel ratio 2");
        // Qt reads the scale factor when the application starts, so this page needs a process of
        // its own.
        const Paired hiDpi = pageInChild(work, set.folder, rounds, {{"QT_SCALE_FACTOR", "2"}});
        tables.floor.addRow({std::string(set.label) + ", device-pixel ratio 2 (QT_SCALE_FACTOR=2)",
                             TimesOf(hiDpi), FloorsOf(hiDpi), RatiosOf(hiDpi), "–"});
        // Beside the first set's pages, as --first-page-only measures it: after the large sets
        // and their peers the press and its floor both took up to twice as long.
        addClickRow(tables, work, files[0], rounds);
    }
}

void AddFirstPageRows(PageTables& tables, const WorkDirectory& work,
                      const std::vector<std::string>& files, int rounds)
{
    const SampleSet& set = SampleSets()[0];
    PageRun run;
    run.directory = work / set.folder;
    run.files = files;
    run.rounds = rounds;
    // With peers and alone off, neither tiny, output nor peerRounds is needed, and they keep their
    // defaults.
    run.peers = false;
    run.alone = false;
    Progress("page");
    const PageFigures all = MeasurePage(run);
    tables.floor.addRow({workersRow(set), TimesOf(all.page), FloorsOf(all.page), RatiosOf(all.page),
                         goalOf(set, 0)});
    addTwoCoresRow(tables, run);
    addClickRow(tables, work, files, rounds);
}

int RunPageChild(char** argv)
{
    const std::string windows = argv[2], pictures = argv[3];
    const int rounds = std::atoi(argv[4]);
    // The directory and its settings have to be in place before StartProgram, which opens on the
    // pictures they name.
    UseWindowsDirectory(windows);
    WriteSettingsFor(windows, pictures);
    // Qt is given the program's name alone, not the child mode and its arguments.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    StartProgram(qtArgc, qtArgv);
    PageRun run;
    run.directory = pictures;
    // The floor reads P001.BMP to P024.BMP, so the picture directory must hold files of these
    // names.
    for (int n = 1; n <= 24; ++n) {
        char file[16];
        std::snprintf(file, sizeof file, "/P%03d.BMP", n);
        run.files.push_back(pictures + file);
    }
    run.rounds = rounds;
    run.peers = false;
    run.alone = false;
    const PageFigures f = MeasurePage(run);
    // One line a round, in the form pageInChild scans, printed once all rounds are over so that
    // printing does not fall into a timed run.
    for (size_t i = 0; i < f.page.times.size(); ++i)
        std::printf("pair %f %f\n", f.page.times[i], f.page.floors[i]);
    std::fflush(stdout);
    return 0;
}
