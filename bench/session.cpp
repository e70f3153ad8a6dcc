// The work directory, the progress lines and the machine of one benchmark run.

#include "bench/session.h"

#include "bench/program.h"
#include "bench/timing.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string cpuModel()
{
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    // The first matching line is enough, since /proc/cpuinfo repeats it for each processor; the +
    // 2 skips the colon and the space after it.
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

double loadAverage()
{
    // getloadavg returns how many samples it filled in, or -1, so a load that cannot be read
    // counts as 0.
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

// The load when the run began: the first progress line's.
double startLoad = -1;

}  // namespace

WorkDirectory::WorkDirectory(bool keep) : keep_(keep)
{
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/muralo-bench-XXXXXX";
    // mkdtemp replaces the six X's in place, so path_ then holds the real name.
    if (mkdtemp(path_.data()) == nullptr)
        throw std::runtime_error("cannot make a work directory");
}

WorkDirectory::~WorkDirectory()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!keep_)
        fs::remove_all(path_, ignored);
    else
        Progress("kept " + path_);
}

void Progress(const std::string& what)
{
    ExpectNoMessageShown();
    // Set on the first call, so times count from the first progress line, not from process start.
    static const int64_t started = MonotonicNanoseconds();
    const double load = loadAverage();
    if (startLoad < 0)
        startLoad = load;
    std::fprintf(stderr, "bench: %6.1f s  load %5.2f  %s\n",
                 double(MonotonicNanoseconds() - started) / 1e9, load, what.c_str());
}

std::string SelfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

// With the load average at the run's start and now, since the machine may be shared.
std::string MachineText()
{
    utsname system{};
    uname(&system);
    char load[64];
    std::snprintf(load, sizeof load, "load average %.2f at the start, %.2f at the end",
                  std::max(startLoad, 0.0), loadAverage());
    // The byte product is shifted down to whole GiB, rounding down: 15.6 GiB prints as 15.
    return cpuModel() + ", nproc " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + ", " +
        std::to_string(sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE) >> 30) + " GiB, Linux " +
        system.release + ", Qt " + qVersion() + "; " + load;
}
