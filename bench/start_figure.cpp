// The program marks the first paint of a thumbnail with the monotonic clock when
// MURALO_BENCH_MARK_FIRST_PAINT is set, and the bare window marks its first paint the same
// way; the time from spawning either to that mark is its start.

#include "bench/start_figure.h"

#include "bench/process.h"
#include "bench/program.h"
#include "bench/timing.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kTimeoutMs = 60000;
constexpr std::chrono::milliseconds kSettleTime{200};
constexpr const char* kMark = "muralo-first-paint ";

// One start: spawn, wait for the mark, end the program.
double timeOneStart(const std::string& executable, const EnvironmentChanges& environment)
{
    const int64_t spawned = MonotonicNanoseconds();
    ChildProcess program({executable}, environment);
    if (!program.started())
        throw std::runtime_error("cannot start " + executable);
    while (const std::optional<std::string> line = program.readLine(kTimeoutMs)) {
        if (line->rfind(kMark, 0) == 0) {
            const int64_t painted = std::stoll(line->substr(std::string(kMark).size()));
            program.terminate();
            return double(painted - spawned) / 1e6;
        }
    }
    throw std::runtime_error(executable + " never marked its first paint");
}

}  // namespace

// The first round creates the Windows directory's drives; it is not counted.
StartFigure MeasureStart(const std::string& windowsDirectory, const std::string& pictureDirectory,
                         int rounds)
{
    std::filesystem::create_directories(windowsDirectory);
    WriteSettingsFor(windowsDirectory, pictureDirectory);
    StartFigure figure;
    std::string display;
    const std::unique_ptr<ChildProcess> server = StartXvfb("1920x1080x24", display);
    EnvironmentChanges environment = {
        {"MURALO_BENCH_MARK_FIRST_PAINT", "1"},
        {"MURALO_WINDIR", windowsDirectory},
        {"MURALO_SAMPLES", windowsDirectory + "/no-samples"},
        {"MURALO_DESKTOP", "none"},
    };
    if (server) {
        environment["DISPLAY"] = display;
        environment["QT_QPA_PLATFORM"] = std::nullopt;
        environment["WAYLAND_DISPLAY"] = std::nullopt;
        figure.display = "Xvfb";
    } else {
        environment["QT_QPA_PLATFORM"] = "offscreen";
        figure.display = "offscreen";
    }
    const std::optional<std::string> ls = FindProgram("ls");
    const std::vector<std::string> lsArgv = {ls.value_or("ls"), "-f", pictureDirectory};
    const std::vector<std::function<double()>> contenders = {
        [&] { return timeOneStart(MURALO_EXECUTABLE, environment); },
        [&] { return timeOneStart(MURALO_BARE_WINDOW, environment); },
        [&] { return ls ? TimeOnce([&] { RunQuietly(lsArgv); }) : 0.0; },
    };
    std::vector<std::vector<double>> times(contenders.size());
    for (int round = 0; round <= rounds; ++round) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            contenders[i]();
            // The X server goes on with a client for some 20 to 40 ms after it has ended (its
            // windows, its keymap), and a start right then waits for that: measured so, the
            // program's own start shortened by 14 ms showed as no faster. A person's start
            // finds the server idle.
            std::this_thread::sleep_for(kSettleTime);
            const double time = contenders[i]();
            if (round > 0)
                times[i].push_back(time);
        }
    }
    figure.start = MedianOf(times[0]);
    figure.bareWindow = MedianOf(times[1]);
    figure.listing = MedianOf(times[2]);
    std::vector<double> beyond;
    for (size_t round = 0; round < times[0].size(); ++round)
        beyond.push_back(times[0][round] - times[1][round]);
    figure.beyondBare = MedianOf(beyond);
    return figure;
}
