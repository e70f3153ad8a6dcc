// Crash safety of the profile writes. A child process writes MURALO.INI and WIN.INI in a loop
// with alternating values and is killed with SIGKILL at a random moment, over and over; after
// every kill each file must be whole, exactly as it was before or after one of the writes.
// The same on a tmpfs left with room for little more than the files, and on a full one,
// where every write must fail with 0 and leave the files as they were. The moments come from a
// seed that is printed; MURALO_CRASH_SEED=N runs the same moments again.

#include "platform/winapi.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <iostream>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kKillsOnDisk = 250;
constexpr int kKillsOnTmpfs = 100;
constexpr int kMaxDelayMicroseconds = 20000;
constexpr int kWriteFailed = 3;
constexpr int kSkipped = 77;

// The value each file starts with, then the values the writer cycles through. Three of
// different lengths, so that a write may follow a cut one of a longer value as well as of a
// shorter one (with two, the file always holds the other one and a cut write is of the same
// length as the next).
const std::vector<std::string> kImageValues = {"0", "1", "24", "365"};
const std::vector<std::string> kWallpapers = {"(None)", "C:\\PICS\\SEA.BMP",
                                              "H:\\壁紙\\富士山の見える海岸の朝焼けと松の木.BMP",
                                              "C:\\WINDOWS\\ARCHES.BMP"};
constexpr size_t kCycle = 3;

// MURALO.INI with one ImageValue; LF line ends.
std::string muraloIni(const std::string& imageValue)
{
    return "; MURALO\n[Settings]\nImageValue=" + imageValue + "\nSlideShowTime=5\nRandom=0\n";
}

// A user's WIN.INI with one Wallpaper, CR LF line ends, long enough that a write is not one
// small step, short enough to take one page of a tmpfs.
std::string winIni(const std::string& wallpaper)
{
    std::string text = "; WIN.INI of this machine\r\n[windows]\r\nload=\r\nrun=\r\n";
    text += "[Desktop]\r\nPattern=(None)\r\nWallpaper=" + wallpaper + "\r\nTileWallpaper=0\r\n";
    text += "[fonts]\r\n";
    for (int i = 0; i < 60; ++i)
        text += "Font " + std::to_string(i) + " (TrueType)=FONT" + std::to_string(i) + ".TTF\r\n";
    return text;
}

std::string readAll(const std::string& path)
{
    std::string content;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, size_t(got));
    close(fd);
    return content;
}

bool writeAll(const std::string& path, const std::string& content)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = write(fd, content.data(), content.size()) == ssize_t(content.size());
    return close(fd) == 0 && ok;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The temporary and lock files of the profile writes in a directory: what a cut write leaves.
std::vector<std::string> leftovers(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.find(".muralo-") != std::string::npos)
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

bool hasTemporary(const std::string& dir)
{
    for (const std::string& name : leftovers(dir)) {
        if (name.find(".muralo-tmp") != std::string::npos)
            return true;
    }
    return false;
}

// Which of the complete states a file is in, or a description of what it holds instead.
std::string checkComplete(const std::string& path, const std::vector<std::string>& states)
{
    const std::string content = readAll(path);
    for (const std::string& state : states) {
        if (content == state)
            return "";
    }
    return path + " is not one of its complete states; it holds " + std::to_string(content.size()) +
        " bytes:\n" + content;
}

// Writes the two files by turns, cycling through their values from the given one, until
// killed; a write that fails ends it with kWriteFailed.
[[noreturn]] void writeForever(size_t first)
{
    for (size_t i = first;; ++i) {
        const size_t k = 1 + i % kCycle;
        if (WritePrivateProfileString("Settings", "ImageValue", kImageValues[k].c_str(),
                                      "MURALO.INI") == 0)
            _exit(kWriteFailed);
        if (WriteProfileString("Desktop", "Wallpaper", kWallpapers[k].c_str()) == 0)
            _exit(kWriteFailed);
    }
}

struct KillReport {
    std::string failure;       // empty when every file was whole after every kill
    int staleTemporaries = 0;  // kills that left a temporary file behind: a write was cut
};

// Starts a writer, kills it after a random delay, checks both files; kills times over.
KillReport killWritersRepeatedly(const std::string& windowsDirectory, int kills,
                                 std::mt19937& random)
{
    std::vector<std::string> muraloStates, winStates;
    for (const std::string& v : kImageValues)
        muraloStates.push_back(muraloIni(v));
    for (const std::string& w : kWallpapers)
        winStates.push_back(winIni(w));
    const std::string muralo = windowsDirectory + "/MURALO.INI";
    const std::string win = windowsDirectory + "/WIN.INI";
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);
    KillReport report;
    for (int kill = 0; kill < kills; ++kill) {
        const size_t first = random() % kCycle;
        const pid_t child = fork();
        if (child < 0)
            return {"fork failed: " + std::string(std::strerror(errno))};
        if (child == 0)
            writeForever(first);
        usleep(useconds_t(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string at = " (kill " + std::to_string(kill + 1) + ")";
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return {"the writer ended on its own: a write failed" + at};
        for (const std::string& problem :
             {checkComplete(muralo, muraloStates), checkComplete(win, winStates)}) {
            if (!problem.empty())
                return {problem + at};
        }
        if (hasTemporary(windowsDirectory))
            ++report.staleTemporaries;
    }
    return report;
}

class CrashSafetyTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        const char* given = std::getenv("MURALO_CRASH_SEED");
        const auto seed = given != nullptr
            ? static_cast<std::mt19937::result_type>(std::strtoul(given, nullptr, 10))
            : static_cast<std::mt19937::result_type>(std::random_device()());
        random.seed(seed);
        RecordProperty("seed", std::to_string(seed));
        std::cout << "crash-safety seed " << seed << " (MURALO_CRASH_SEED=" << seed
                  << " repeats it)" << std::endl;
    }

    std::mt19937 random;
};

TEST_F(CrashSafetyTest, AWriterKilledAtAnyMomentLeavesEachFileWhole)
{
    makeDir("windir");
    writeFile("windir/MURALO.INI", muraloIni(kImageValues[0]));
    writeFile("windir/WIN.INI", winIni(kWallpapers[0]));

    const KillReport report = killWritersRepeatedly(path("windir"), kKillsOnDisk, random);
    ASSERT_EQ(report.failure, "");
    // Most kills land inside a write; none at all would mean the test never cut one.
    EXPECT_GT(report.staleTemporaries, 0);

    // What the last kill left (a temporary file, a lock file) is cleared away by the next
    // writes (of values the files cannot hold yet, so that the writes do happen).
    EXPECT_NE(WriteProfileString("Desktop", "Wallpaper", "A:\\LAST.BMP"), 0);
    EXPECT_NE(WritePrivateProfileString("Settings", "ImageValue", "4", "MURALO.INI"), 0);
    EXPECT_EQ(readFile("windir/WIN.INI"), winIni("A:\\LAST.BMP"));
    EXPECT_EQ(readFile("windir/MURALO.INI"), muraloIni("4"));
    EXPECT_EQ(leftovers(path("windir")), std::vector<std::string>{});
}

// What the child in its own mount namespace reports: an empty text on success.
struct Outcome {
    int code;
    std::string message;
};

std::string blockCount(const std::string& dir, unsigned long long& free)
{
    struct statvfs vfs {};
    if (statvfs(dir.c_str(), &vfs) != 0)
        return "statvfs failed";
    free = vfs.f_bavail;
    return "";
}

// Fills the file system with one file until no block is left.
std::string fill(const std::string& filler)
{
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot create the filler";
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    const int error = errno;
    close(fd);
    return error == ENOSPC ? "" : "filling ended with " + std::string(std::strerror(error));
}

// Gives back blocks of the filler until exactly `blocks` are free.
std::string freeBlocks(const std::string& dir, const std::string& filler, unsigned long long blocks)
{
    for (;;) {
        unsigned long long free = 0;
        if (std::string problem = blockCount(dir, free); !problem.empty())
            return problem;
        if (free >= blocks)
            return free == blocks ? "" : "the tmpfs frees more than one block at a time";
        struct stat st {};
        if (stat(filler.c_str(), &st) != 0 || st.st_size < 4096)
            return "the filler is too small to free " + std::to_string(blocks) + " blocks";
        if (truncate(filler.c_str(), (st.st_size - 1) / 4096 * 4096) != 0)
            return "cannot shrink the filler";
    }
}

std::string checkWritesFailCleanly(const std::string& windir)
{
    const std::string muraloBefore = readAll(windir + "/MURALO.INI");
    const std::string winBefore = readAll(windir + "/WIN.INI");
    if (WritePrivateProfileString("Settings", "ImageValue", "365", "MURALO.INI") != 0)
        return "a write of MURALO.INI on a full file system reported success";
    if (WriteProfileString("Desktop", "Wallpaper", kWallpapers[2].c_str()) != 0)
        return "a write of WIN.INI on a full file system reported success";
    if (WritePrivateProfileString("Settings", "NewKey", "1", "NEW.INI") != 0)
        return "creating a file on a full file system reported success";
    if (readAll(windir + "/MURALO.INI") != muraloBefore ||
        readAll(windir + "/WIN.INI") != winBefore)
        return "a failed write changed a file";
    if (exists(windir + "/NEW.INI"))
        return "a failed write left /NEW.INI";
    if (const std::vector<std::string> left = leftovers(windir); !left.empty())
        return "a failed write left " + left.front();
    return "";
}

// In a private mount namespace: a 64 KiB tmpfs over dir, kills with two blocks to spare, then
// writes with none.
Outcome onSmallTmpfs(const std::string& dir, std::mt19937& random)
{
    if (unshare(CLONE_NEWNS) != 0)
        return {kSkipped, "no private mount namespace: " + std::string(std::strerror(errno))};
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return {kSkipped, "cannot make the mounts private: " + std::string(std::strerror(errno))};
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        return {kSkipped, "cannot mount a tmpfs: " + std::string(std::strerror(errno))};
    const std::string windir = dir + "/windir";
    setenv("MURALO_WINDIR", windir.c_str(), 1);
    if (mkdir(windir.c_str(), 0755) != 0 || mkdir((windir + "/dosdevices").c_str(), 0755) != 0 ||
        !writeAll(windir + "/MURALO.INI", muraloIni(kImageValues[0])) ||
        !writeAll(windir + "/WIN.INI", winIni(kWallpapers[0])))
        return {1, "cannot set up the Windows directory on the tmpfs"};
    const std::string filler = dir + "/filler";
    // Two blocks: each write needs one for its temporary file, and a killed one may hold one
    // until the next write of the same file clears it away (lock files are empty: an inode
    // and no block).
    for (const std::string& problem : {fill(filler), freeBlocks(dir, filler, 2)}) {
        if (!problem.empty())
            return {kSkipped, "this tmpfs cannot be filled block by block: " + problem};
    }
    const KillReport report = killWritersRepeatedly(windir, kKillsOnTmpfs, random);
    if (!report.failure.empty())
        return {1, "with two blocks free: " + report.failure};
    // Writes that finish clear the temporary files the last kill may have left, which would
    // otherwise give back a block to the first write on the full file system.
    if (WritePrivateProfileString("Settings", "ImageValue", "4", "MURALO.INI") == 0 ||
        WriteProfileString("Desktop", "Wallpaper", "A:\\LAST.BMP") == 0)
        return {1, "with two blocks free, a write after the kills failed"};
    if (std::string problem = fill(filler); !problem.empty())
        return {1, problem};
    if (std::string problem = checkWritesFailCleanly(windir); !problem.empty())
        return {1, problem};
    return {0, ""};
}

TEST_F(CrashSafetyTest, OnANearlyFullAndAFullFileSystemWritesStayWholeOrFailCleanly)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    makeDir("tmpfs");
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        const Outcome outcome = onSmallTmpfs(path("tmpfs"), random);
        const ssize_t ignored = write(pipeFds[1], outcome.message.data(), outcome.message.size());
        (void)ignored;
        _exit(outcome.code);
    }
    close(pipeFds[1]);
    std::string message;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, size_t(got));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << message;
    if (WEXITSTATUS(status) == kSkipped)
        GTEST_SKIP() << message;
    EXPECT_EQ(WEXITSTATUS(status), 0) << message;
}

}  // namespace
