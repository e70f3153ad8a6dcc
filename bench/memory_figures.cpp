// Peak memory of the paging program and of an empty window, each in a process of its own.

#include "bench/memory_figures.h"

#include "bench/process.h"
#include "bench/program.h"
#include "core/state.h"
#include "settings/wallpaper.h"
#include "platform/forms/page_thumbnails.h"
#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "ui/form1.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

constexpr const char* kReport = "VmHWM ";

// The program on the directory its settings name, then the picture chosen.
int chooseWallpaper(int& argc, char** argv, const std::string& picture)
{
    RecordMessageBoxesForTesting(true);
    StartProgram(argc, argv);
    SelectedPath = DosPathOf(picture);
    ApplyWallpaper();
    return WallpaperApplied != 0 ? 0 : 1;
}

// The program on the directory, then one step of the scroll bar after another to the end,
// each page painted.
int pageThrough(int& argc, char** argv, int workers)
{
    // On a directory without pictures the program says so in a box; here it is answered at
    // once, so that the child goes on to report.
    RecordMessageBoxesForTesting(true);
    SetPageWorkers(workers);
    StartProgram(argc, argv);
    for (int position = 2; position <= FileCount; ++position) {
        form1->HScroll1.setValue(int16_t(position));
        DoEvents();
    }
    return 0;
}

// An empty top-level window as large as the main window, painted.
int showEmptyWindow(int& argc, char** argv, int width, int height)
{
    Application application(argc, argv);
    QWidget window;
    window.resize(width, height);
    window.show();
    for (int i = 0; i < 3; ++i)
        DoEvents();
    return 0;
}

}  // namespace

long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void PrintPeakResident()
{
    std::printf("%s%ld\n", kReport, PeakResidentKiB());
    std::fflush(stdout);
}

long ChildPeakKiB(const std::vector<std::string>& argv, const std::string& windowsDirectory,
                  const EnvironmentChanges& changes)
{
    EnvironmentChanges environment = {{"QT_QPA_PLATFORM", "offscreen"},
                                      {"MURALO_WINDIR", windowsDirectory},
                                      {"MURALO_SAMPLES", windowsDirectory + "/no-samples"},
                                      {"MURALO_DESKTOP", "none"}};
    for (const auto& [name, value] : changes)
        environment[name] = value;
    ChildProcess child(argv, environment);
    // Paging through pictures whose decodes run one at a time (a HEIC without a thumbnail of
    // its own) takes minutes on a loaded machine; the child reports only at the end.
    while (const std::optional<std::string> line = child.readLine(900000))
        if (line->rfind(kReport, 0) == 0) {
            const long peak = std::stol(line->substr(std::strlen(kReport)));
            if (!child.waitSucceeded())
                throw std::runtime_error("the memory child failed");
            return peak;
        }
    throw std::runtime_error("the memory child reported nothing");
}

// The child pages through the directory its settings name.
long PagingPeakKiB(const std::string& self, const std::string& windowsDirectory,
                   const std::string& pictureDirectory, bool allPictures, int workers)
{
    WriteSettingsFor(windowsDirectory, pictureDirectory, allPictures);
    return ChildPeakKiB({self, kPagingChild, std::to_string(workers)}, windowsDirectory);
}

// The child shows its window and reports.
long EmptyWindowPeakKiB(const std::string& self, const std::string& windowsDirectory, int width,
                        int height)
{
    return ChildPeakKiB({self, kEmptyWindowChild, std::to_string(width), std::to_string(height)},
                        windowsDirectory);
}

// The child's own settings name the directory; the backend is the X server's root window.
long WallpaperPeakKiB(const std::string& self, const std::string& windowsDirectory,
                      const std::string& display, const std::string& picture)
{
    return ChildPeakKiB({self, kWallpaperChild, picture}, windowsDirectory,
                        {{"DISPLAY", display}, {"MURALO_DESKTOP", "x11"}});
}

bool IsMemoryChild(const char* mode)
{
    return std::strcmp(mode, kPagingChild) == 0 || std::strcmp(mode, kEmptyWindowChild) == 0 ||
        std::strcmp(mode, kWallpaperChild) == 0;
}

// Runs the child's part and reports its peak on standard output.
int RunMemoryChild(int argc, char** argv)
{
    int qtArgc = 1;
    int code = 0;
    if (std::strcmp(argv[1], kPagingChild) == 0)
        code = pageThrough(qtArgc, argv, argc > 2 ? std::atoi(argv[2]) : -1);
    else if (std::strcmp(argv[1], kWallpaperChild) == 0 && argc > 2)
        code = chooseWallpaper(qtArgc, argv, argv[2]);
    else if (argc > 3)
        code = showEmptyWindow(qtArgc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    PrintPeakResident();
    return code;
}
