// The program's own application path, in this process, against a real X server of its own:
// ApplyWallpaper returns once the server has drawn the root window (the backend waits for it).
// Each round runs the floor, the program and feh in turn, so that a change in the machine's
// load falls on all three alike.

#include "bench/wallpaper_figure.h"

#include "bench/memory_figures.h"
#include "bench/page_figures.h"
#include "bench/process.h"
#include "bench/program.h"
#include "bench/session.h"
#include "bench/timing.h"
#include "core/state.h"
#include "platform/image/placement.h"
#include "settings/wallpaper.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both sizes repeat the geometry "1920x1080x24" that Xvfb is started with below. Change them
// together, or djpeg's scale and crop are worked out for another screen than the one painted.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// One picture with one placement and the work it is held against. width and height must be the
// file's real size, because djpeg's scale and crop are computed from them without opening the
// file.
struct ChoiceCase {
    std::string label;  // "a 6000×4000 JPEG filled"
    std::string path;
    int width = 0, height = 0;  // of the picture
    Placed placed = Placed::Filled;
    std::string floorLabel;
    std::function<void()> floor;
};

// feh holds one time per round, at the same index as program.times, or stays empty where feh is
// not installed, which leaves out its row.
struct ChoiceFigure {
    Paired program;  // ApplyWallpaper beside the floor
    std::vector<double> feh;
};

// The rectangle the placement gives the picture on the screen, and the part of it shown.
PixelRect placedOnScreen(const ChoiceCase& c)
{
    return PlacePicture(c.width, c.height, kScreenWidth, kScreenHeight,
                        c.placed == Placed::Filled ? Placement::Fill : Placement::Centre);
}

// djpeg at the least of its scales M/8 whose picture still covers the placed rectangle, or,
// where the picture is shown at its own size, only the part of it the screen shows.
std::vector<std::string> djpegArguments(const ChoiceCase& c, const std::string& djpeg)
{
    const PixelRect placed = placedOnScreen(c);
    // The test is on the size, not on the placement, so a filled picture that happens to fit
    // exactly is cropped too rather than scaled.
    if (placed.width == c.width && placed.height == c.height) {
        // A negative left or top is the part of the picture beyond the screen's edge, and so the
        // crop's offset. With left -2040 and top -1460, a 6000×4000 picture gives
        // 1920x1080+2040+1460. A picture smaller than the screen starts at 0 and keeps its own
        // size.
        const int64_t left = std::max<int64_t>(-placed.left, 0);
        const int64_t top = std::max<int64_t>(-placed.top, 0);
        const std::string crop = std::to_string(std::min<int64_t>(c.width, kScreenWidth)) + "x" +
            std::to_string(std::min<int64_t>(c.height, kScreenHeight)) + "+" +
            std::to_string(left) + "+" + std::to_string(top);
        return {djpeg, "-crop", crop, "-outfile", "/dev/null", c.path};
    }
    // For a placed rectangle of 1920×1280, a 6000×4000 picture gives 750×500 at 1/8, 1500×1000 at
    // 2/8 and 2250×1500 at 3/8, the first to cover both sides. The loop ends at 8/8 even when the
    // rectangle is larger than the picture.
    int eighths = 1;
    while (eighths < 8 &&
           (int64_t(c.width) * eighths / 8 < placed.width ||
            int64_t(c.height) * eighths / 8 < placed.height))
        ++eighths;
    return {djpeg, "-scale", std::to_string(eighths) + "/8", "-outfile", "/dev/null", c.path};
}

// Relies on djpegArguments putting the option and its value right after the program, whichever
// branch it took: "djpeg -scale 3/8, one core".
std::string floorText(const std::vector<std::string>& djpeg)
{
    return "djpeg " + djpeg[1] + " " + djpeg[2] + ", one core";
}

// Without djpeg the JPEG cases are left out, since they would have no floor. The sizes given here
// must agree with those WriteWallpaperPictures writes.
std::vector<ChoiceCase> choiceCases(const WallpaperPictures& pictures)
{
    std::vector<ChoiceCase> cases;
    const std::optional<std::string> djpeg = FindProgram("djpeg");
    for (Placed placed : {Placed::Filled, Placed::Centred}) {
        const std::string how = placed == Placed::Filled ? " filled" : " centred";
        if (djpeg) {
            // Label and floor stay empty at first, because the arguments they are made from depend
            // on the size and placement already in the case.
            ChoiceCase jpeg{"a 6000×4000 JPEG" + how, pictures.jpeg, 6000, 4000, placed, "", {}};
            const std::vector<std::string> arguments = djpegArguments(jpeg, *djpeg);
            jpeg.floorLabel = floorText(arguments);
            // The arguments are captured by value: the function is called long after this block's
            // variables are gone. A failed djpeg throws, so that its short time never enters the
            // figures.
            jpeg.floor = [arguments] {
                if (!RunQuietly(arguments))
                    throw std::runtime_error("djpeg failed on " + arguments.back());
            };
            cases.push_back(std::move(jpeg));
        }
        const std::string png = pictures.png;
        cases.push_back({"a 6000×4000 PNG" + how, png, 6000, 4000, placed,
                         "libspng decoding it whole, one core", [png] { DecodePngFloor(png); }});
        const std::string bitmap = pictures.bitmap;
        cases.push_back({"a 4000×3000 24-bit bitmap" + how, bitmap, 4000, 3000, placed,
                         "one core's read of it", [bitmap] { ReadFloor({bitmap}); }});
    }
    return cases;
}

// Applies what SelectedPath and WIN.INI name at that moment, so both must be set beforehand. A
// refusal throws instead of being counted as a very quick choice.
void choose()
{
    ApplyWallpaper();
    if (WallpaperApplied == 0)
        throw std::runtime_error("the wallpaper was refused");
}

ChoiceFigure measureChoice(const ChoiceCase& c, const std::string& windowsDirectory,
                           const std::string& display, int rounds)
{
    // Placement and path are set once, before the rounds and outside the timed part. The program
    // takes its path through DosPathOf, while feh is given c.path as it is.
    WritePlacement(windowsDirectory, c.placed);
    SelectedPath = DosPathOf(c.path);
    const std::optional<std::string> feh = FindProgram("feh");
    // The fallback name only completes the list; the list is run only where feh was found.
    const std::vector<std::string> fehArguments = {
        feh.value_or("feh"), "--no-fehbg", c.placed == Placed::Filled ? "--bg-fill" : "--bg-center",
        c.path};
    ChoiceFigure figure;
    for (int round = 0; round < rounds; ++round) {
        // The same pattern as RunPaired with warm true, written out here so that feh can take its
        // turn within the round. Floor and program each run once untimed and once timed.
        c.floor();
        figure.program.floors.push_back(TimeOnce(c.floor));
        choose();
        figure.program.times.push_back(TimeOnce(choose));
        // feh runs once per round, timed, with no untimed run before it. It needs DISPLAY passed
        // so that it paints the same server's root window.
        if (feh)
            figure.feh.push_back(TimeOnce([&] {
                if (!RunQuietly(fehArguments, {{"DISPLAY", display}}))
                    throw std::runtime_error("feh failed on " + c.path);
            }));
    }
    // Checked once after the last round, so that it adds nothing to the times.
    ExpectNoMessageShown();
    return figure;
}

}  // namespace

// display_ is declared before server_ and is therefore already constructed when StartXvfb fills it
// in. Swapping the two members would hand over a string that does not exist yet.
BenchDesktop::BenchDesktop() : server_(StartXvfb("1920x1080x24", display_))
{
    if (!server_)
        return;
    // These change the environment of the whole process, replacing what was there, and stay in
    // force until the destructor runs.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("MURALO_DESKTOP", "x11", 1);
}

// The earlier values are not restored: DISPLAY is removed and the desktop set to "none". Two of
// these objects must therefore not overlap, as the first to end would take the display from the
// other. One that never became usable changed nothing and leaves the environment alone. The server
// itself goes after this body, with the member.
BenchDesktop::~BenchDesktop()
{
    if (!server_)
        return;
    unsetenv("DISPLAY");
    setenv("MURALO_DESKTOP", "none", 1);
}

// Replaces the whole file, so other sections of an existing WIN.INI are lost. The directory must
// exist already, as opening the file does not create it.
void WritePlacement(const std::string& windowsDirectory, Placed placed)
{
    std::ofstream winIni(std::filesystem::path(windowsDirectory) / "WIN.INI", std::ios::binary);
    winIni << "[Desktop]\nWallpaperStyle=" << (placed == Placed::Filled ? 10 : 0)
           << "\nTileWallpaper=0\n";
    // A failed open is caught here too: it leaves the stream in a failed state, the writes do
    // nothing and the flush reports it.
    if (!winIni.flush())
        throw std::runtime_error("cannot write WIN.INI in " + windowsDirectory);
}

// Each case's row beside its floor, then beside feh: feh's time over the program's, round by
// round.
void AddWallpaperRows(Table& table, const WallpaperPictures& pictures,
                      const std::string& windowsDirectory, int rounds)
{
    // Must outlive every case, since its end takes the server and the environment with it.
    const BenchDesktop desktop;
    if (!desktop.usable())
        return;
    for (const ChoiceCase& c : choiceCases(pictures)) {
        Progress("wallpaper: " + c.label);
        const ChoiceFigure figure = measureChoice(c, windowsDirectory, desktop.display(), rounds);
        const Paired& program = figure.program;
        table.addRow({"choosing " + c.label +
                          " on a 1920×1080 screen, click to the root painted "
                          "(floor: " +
                          c.floorLabel + ")",
                      MinMedian(program.times, Milliseconds),
                      MinMedian(program.floors, Milliseconds), MinMedian(program.ratios(), Ratio),
                      "≤ 2 ×"});
        if (figure.feh.empty())
            continue;
        // Paired with its roles changed: feh's times stand as the times and the program's as the
        // floors, so ratios() gives feh ÷ program. In a round with feh at 300 ms and the program
        // at 20 ms that is 15, and larger is better for the program.
        const Paired feh{figure.feh, program.times};
        table.addRow({"the same beside feh " +
                          std::string(c.placed == Placed::Filled ? "--bg-fill" : "--bg-center") +
                          " (in the floor column; ratio feh ÷ MURALO)",
                      MinMedian(program.times, Milliseconds), MinMedian(figure.feh, Milliseconds),
                      MinMedian(feh.ratios(), Ratio), "≥ 10 ×"});
    }
}

void ProfileWallpaperChoices(const WallpaperPictures& pictures, const std::string& kind,
                             Placed placed, const std::string& windowsDirectory, int count)
{
    const BenchDesktop desktop;
    // Unlike the table's rows, which are simply left out, a profile without a server has nothing
    // to show and fails.
    if (!desktop.usable())
        throw std::runtime_error("Xvfb is not installed");
    // Any kind other than "png" and "bitmap" chooses the JPEG.
    const std::string path = kind == "png" ? pictures.png
        : kind == "bitmap"                 ? pictures.bitmap
                                           : pictures.jpeg;
    WritePlacement(windowsDirectory, placed);
    SelectedPath = DosPathOf(path);
    Progress("profiling " + std::to_string(count) + " choices of " + path);
    std::vector<double> times;
    // Every choice is timed, the first included, with no untimed run before it.
    for (int i = 0; i < count; ++i)
        times.push_back(TimeOnce(choose));
    ExpectNoMessageShown();
    Progress("done, choosing " + MinMedian(times, Milliseconds) + " (min / median)");
}

// The children's settings name an empty directory, so that the page costs nothing beside the
// picture.
void AddWallpaperMemoryRows(Table& table, const WallpaperPictures& pictures,
                            const std::string& workDirectory)
{
    std::string display;
    // Started without BenchDesktop, because the children do the painting: they are given the
    // display's name and this process's environment stays as it is. The pointer must live until
    // the last child has ended.
    const std::unique_ptr<ChildProcess> server = StartXvfb("1920x1080x24", display);
    if (!server)
        return;
    const std::string windows = workDirectory + "/wallpaper-memory-windows";
    fs::create_directories(workDirectory + "/no-pictures");
    WriteSettingsFor(windows, workDirectory + "/no-pictures");
    WritePlacement(windows, Placed::Filled);
    // Measured once and subtracted from every peak below, for both placements. A peak of 40960 KiB
    // over an empty 30720 KiB leaves 10240 KiB, or 10 MiB above.
    const long empty = PagingPeakKiB(SelfPath(), windows, workDirectory + "/no-pictures");
    const std::vector<std::pair<std::string, std::string>> chosen = {
        {"a 6000×4000 JPEG", pictures.jpeg},
        {"a 6000×4000 PNG", pictures.png},
        {"a 4000×3000 24-bit bitmap", pictures.bitmap}};
    for (const Placed placed : {Placed::Filled, Placed::Centred}) {
        // Written before the children of this placement start, replacing the placement of the
        // previous pass.
        WritePlacement(windows, placed);
        const std::string how = placed == Placed::Filled ? " filled" : " centred";
        for (const auto& [label, path] : chosen) {
            Progress("wallpaper memory: " + label + how);
            const long peak = WallpaperPeakKiB(SelfPath(), windows, display, path);
            table.addRow({"peak memory choosing " + label + how + " on a 1920×1080 screen",
                          MiB(peak), MiB(empty) + " (empty directory)", MiBAbove(peak - empty),
                          "≤ +16 MiB"});
        }
    }
}
