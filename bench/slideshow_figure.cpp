// The slide show as a person sees it: its own process on a real X server, the ticks of its own
// timer. Each tick's time is taken as it fires, and its picture's paint once the paint is done;
// the show's schedule is its first tick plus one interval a tick after it.

#include "bench/slideshow_figure.h"

#include "bench/memory_figures.h"
#include "bench/process.h"
#include "bench/program.h"
#include "bench/session.h"
#include "bench/timing.h"
#include "core/state.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "slideshow/form5.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kIntervalNs = 1'000'000'000;
// Two screens of 1920 x 1080 pixels of four bytes: the picture on show and the next one.
constexpr long kTwoScreensKiB = 2L * 1920 * 1080 * 4 / 1024;

// The first paint of the picture box after each tick that showed a picture, timed once done.
class PaintAfterTick : public QObject {
public:
    explicit PaintAfterTick(std::vector<int64_t>& paints) : paints_(paints) {}
    bool awaiting = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && awaiting) {
            awaiting = false;
            QTimer::singleShot(0, [this] { paints_.push_back(MonotonicNanoseconds()); });
        }
        return false;
    }

private:
    std::vector<int64_t>& paints_;
};

void writeShowSettings(const std::string& windowsDirectory, const std::string& slides,
                       bool keepAspect)
{
    fs::create_directories(windowsDirectory);
    std::ofstream ini(fs::path(windowsDirectory) / "MURALO.INI", std::ios::binary);
    ini << "[Environment]\nDataPath=" << DosPathOf(slides) << "\nImageValue= 0\nFileType= 1\n"
        << "SlideShowTime= 1\nKeepAspect= " << (keepAspect ? 1 : 0) << "\n";
    if (!ini.flush())
        throw std::runtime_error("cannot write the settings in " + windowsDirectory);
}

struct ShowRun {
    std::vector<int64_t> ticks, paints;
    long peakKiB = 0;
};

ShowRun runShow(const std::string& windowsDirectory, const std::string& display)
{
    ChildProcess child({SelfPath(), kSlideShowChild},
                       {{"QT_QPA_PLATFORM", "xcb"},
                        {"DISPLAY", display},
                        {"MURALO_WINDIR", windowsDirectory},
                        {"MURALO_SAMPLES", windowsDirectory + "/no-samples"},
                        {"MURALO_DESKTOP", "none"}});
    ShowRun run;
    while (const std::optional<std::string> line = child.readLine(120000)) {
        std::istringstream words(*line);
        std::string word;
        words >> word;
        if (word == "tick") {
            int64_t tick = 0, paint = 0;
            words >> tick >> paint;
            run.ticks.push_back(tick);
            run.paints.push_back(paint);
        } else if (word == "VmHWM") {
            words >> run.peakKiB;
            if (!child.waitSucceeded())
                throw std::runtime_error("the slide-show child failed");
            return run;
        }
    }
    throw std::runtime_error("the slide-show child reported nothing");
}

// Picture n's paint against the first tick's time plus n - 1 intervals, from the second.
std::vector<double> lateness(const ShowRun& run)
{
    std::vector<double> late;
    for (size_t n = 1; n < run.ticks.size(); ++n)
        late.push_back(double(run.paints[n] - run.ticks[0] - int64_t(n) * kIntervalNs) / 1e6);
    return late;
}

}  // namespace

void AddSlideShowRows(Table& table, const std::string& workDirectory,
                      const std::vector<std::string>& slides)
{
    std::string display;
    const std::unique_ptr<ChildProcess> server = StartXvfb("1920x1080x24", display);
    if (!server || slides.empty())
        return;
    const std::string emptyWindows = workDirectory + "/slideshow-empty-windows";
    fs::create_directories(workDirectory + "/no-pictures");
    WriteSettingsFor(emptyWindows, workDirectory + "/no-pictures");
    const long empty = ChildPeakKiB({SelfPath(), kPagingChild, "-1"}, emptyWindows,
                                    {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}});
    const std::string count = std::to_string(slides.size());
    for (bool keepAspect : {false, true}) {
        const std::string how = keepAspect ? "shrunk to fit" : "at their own size";
        Progress("slide show, " + how);
        const std::string windows = workDirectory + "/slideshow-windows";
        writeShowSettings(windows, fs::path(slides.front()).parent_path().string(), keepAspect);
        const ShowRun run = runShow(windows, display);
        const std::vector<double> late = lateness(run);
        table.addRow({"slide show over " + count + " 6000×4000 JPEGs " + how +
                          " at 1 s, 1920×1080: each picture painted after its tick's time, from "
                          "the second (median / most)",
                      MedianMost(late, Milliseconds), "–", "–", "≤ 16 ms"});
        table.addRow({"the same show's peak memory, beside the program on an empty directory",
                      MiB(run.peakKiB), MiB(empty) + " (empty directory)",
                      MiBAbove(run.peakKiB - empty),
                      "≤ +16 MiB + two screens (" + MiBAbove(16 * 1024 + kTwoScreensKiB) + ")"});
    }
}

// The show as the main window's command runs it, its timer's ticks and its box's paints timed.
int RunSlideShowChild(int /*argc*/, char** argv)
{
    RecordMessageBoxesForTesting(true);
    int qtArgc = 1;
    StartProgram(qtArgc, argv);
    std::vector<int64_t> ticks, paints;
    {
        Screen::setMousePointer(MousePointer::Hourglass);
        Form5 show;
        PaintAfterTick painted(paints);
        show.Picture1.widget()->installEventFilter(&painted);
        show.Timer1.Tick = [&] {
            const int64_t now = MonotonicNanoseconds();
            show.Timer1_Timer();
            if (show.visible() && show.SlideIndex <= FileCount) {
                ticks.push_back(now);
                painted.awaiting = true;
            }
        };
        show.showModal();
        show.Picture1.widget()->removeEventFilter(&painted);
    }
    const size_t shown = std::min(ticks.size(), paints.size());
    for (size_t n = 0; n < shown; ++n)
        std::printf("tick %lld %lld\n", static_cast<long long>(ticks[n]),
                    static_cast<long long>(paints[n]));
    PrintPeakResident();
    return 0;
}
