// Profile writes from several processes at once: each write takes the lock beside the file,
// so that no update is lost and no writer removes another's temporary file; a writer killed
// while it holds the lock leaves the next one free to write; a writer waits for as long as the
// others ahead of it make progress, and gives up only when they stop.

#include "platform/profile.h"
#include "platform/profile_lock.h"
#include "platform/winapi.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A user's own lines, which every write must carry over.
const std::string kUserContent = "; the user's own notes\n[User]\nName=Hanako\nColour=blue\n\n";

// Built piece by piece: GCC 12 wrongly sees an overlap in "W" + std::string.
std::string keyName(int writer, int key)
{
    std::string name = "W";
    name.append(std::to_string(writer)).append("K").append(std::to_string(key));
    return name;
}

std::string valueOf(int round, int writer, int key)
{
    std::string value = "r";
    value.append(std::to_string(round)).append("-").append(std::to_string(writer));
    value.append("-").append(std::to_string(key));
    return value;
}

// The names in a directory other than . and ..
std::vector<std::string> entriesOf(const std::string& dir)
{
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, the same as an empty directory.
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// Children started together from a pipe that the parent closes once all are forked; each runs
// the function with its number and exits with what it returns. Fewer when a fork failed.
std::vector<pid_t> startTogether(int writers, const std::function<int(int writer)>& run)
{
    int barrier[2];
    if (pipe(barrier) != 0)
        return {};
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = fork();
        if (child < 0)
            break;
        if (child == 0) {
            close(barrier[1]);
            char byte;
            while (::read(barrier[0], &byte, 1) > 0) {
            }
            _exit(run(w));
        }
        children.push_back(child);
    }
    close(barrier[0]);
    close(barrier[1]);
    return children;
}

class ProfileLockTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        makeDir("windir/dosdevices");
    }
    void TearDown() override
    {
        SetProfileLockStallLimitForTesting(std::nullopt);
        SetProfileWriteLockedHookForTesting(nullptr);
        PlatformFixture::TearDown();
    }

    // A key that is not there reads as "<missing>", which no writer ever stores.
    std::string read(const std::string& key, const char* file = "SHARED.INI")
    {
        char buffer[256];
        const int16_t count = GetPrivateProfileString("Shared", key.c_str(), "<missing>", buffer,
                                                      sizeof buffer, file);
        return std::string(buffer, size_t(count));
    }
};

struct WritersCase {
    const char* name;
    int writers;
    int keysEach;
    int rounds;
};

// The writers start together from a pipe that the parent closes; each writes its own keys and
// exits with the number of its writes that failed.
TEST_F(ProfileLockTest, WritersAtOnceLoseNoKeyAndLeaveNoTemporaryFile)
{
    const WritersCase cases[] = {
        {"two writers", 2, 60, 8},
        {"eight writers", 8, 20, 5},
    };
    for (const WritersCase& c : cases) {
        writeFile("windir/SHARED.INI", kUserContent);
        for (int round = 0; round < c.rounds; ++round) {
            const std::vector<pid_t> children = startTogether(c.writers, [&](int w) {
                int failed = 0;
                for (int k = 0; k < c.keysEach; ++k) {
                    if (WritePrivateProfileString("Shared", keyName(w, k).c_str(),
                                                  valueOf(round, w, k).c_str(), "SHARED.INI") == 0)
                        ++failed;
                }
                return failed > 255 ? 255 : failed;
            });
            ASSERT_EQ(children.size(), size_t(c.writers)) << c.name;
            for (const pid_t child : children) {
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status)) << c.name;
                EXPECT_EQ(WEXITSTATUS(status), 0)
                    << c.name << ", round " << round << ": writes failed";
            }
            int missing = 0;
            for (int w = 0; w < c.writers; ++w) {
                for (int k = 0; k < c.keysEach; ++k)
                    missing += read(keyName(w, k)) != valueOf(round, w, k);
            }
            EXPECT_EQ(missing, 0) << c.name << ", round " << round << ": keys lost of "
                                  << c.writers * c.keysEach;
            EXPECT_EQ(readFile("windir/SHARED.INI").substr(0, kUserContent.size()), kUserContent)
                << c.name;
            std::vector<std::string> stray;
            for (const std::string& name : entriesOf(path("windir"))) {
                if (name != "SHARED.INI" && name != "dosdevices")
                    stray.push_back(name);
            }
            EXPECT_EQ(stray, std::vector<std::string>{}) << c.name << ", round " << round;
            if (HasFailure())
                return;
        }
    }
}

// A child that takes the lock of a write and stops there until it is killed.
pid_t startWriterHoldingTheLock(const char* file)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        // The hook never returns, so the child's write gets no further than the point where the
        // hook is called. The byte tells the parent that this point has been reached.
        SetProfileWriteLockedHookForTesting([fd = ready[1]] {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
            for (;;)
                pause();
        });
        WritePrivateProfileString("Shared", "Held", "by the child", file);
        // Reached when the write returns without having stopped in the hook; the exit closes the
        // pipe, and the parent reads no byte.
        _exit(1);
    }
    // Without this close, the parent's own write end would keep the read below waiting when the
    // child ends without a byte.
    close(ready[1]);
    char byte = 0;
    const bool locked = child > 0 && ::read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (!locked && child > 0) {
        // The child is ended and reaped before the failure is reported. On success the caller has
        // to do both.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

TEST_F(ProfileLockTest, AWriterKilledWhileHoldingTheLockLeavesTheNextFreeToWrite)
{
    for (const char* file : {"SHARED.INI", "WIN.INI"}) {
        const std::string relative = std::string("windir/") + file;
        const std::string before = kUserContent + "[Shared]\nKey=old\n";
        writeFile(relative, before);
        const pid_t holder = startWriterHoldingTheLock(file);
        ASSERT_GT(holder, 0) << file;

        // Reading takes no lock; a write waits while nothing moves, then fails without a change.
        EXPECT_EQ(read("Key", file), "old") << file;
        SetProfileLockStallLimitForTesting(200ms);
        EXPECT_EQ(WritePrivateProfileString("Shared", "Key", "new", file), 0) << file;
        EXPECT_EQ(readFile(relative), before) << file;

        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        EXPECT_EQ(WritePrivateProfileString("Shared", "Key", "new", file), 1) << file;
        EXPECT_EQ(read("Key", file), "new") << file;
        EXPECT_EQ(read("Held", file), "<missing>") << file << ": the killed write got through";
        std::vector<std::string> stray;
        for (const std::string& name : entriesOf(path("windir"))) {
            if (name != file && name != "dosdevices" && name != "SHARED.INI" && name != "WIN.INI")
                stray.push_back(name);
        }
        EXPECT_EQ(stray, std::vector<std::string>{}) << file;
    }
}

// Writers that each hold the lock for a while: the last of them waits far longer in all than
// the limit on waiting without progress, and still writes, because the lock changes hands all
// the time.
TEST_F(ProfileLockTest, AWriterWaitsAsLongAsTheWritersAheadOfItProgress)
{
    constexpr int kWriters = 6;
    constexpr auto kHeld = 500ms;
    constexpr auto kStallLimit = 2000ms;
    static_assert((kWriters - 1) * kHeld > kStallLimit);
    writeFile("windir/SHARED.INI", kUserContent);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<pid_t> children = startTogether(kWriters, [&](int w) {
        SetProfileLockStallLimitForTesting(kStallLimit);
        SetProfileWriteLockedHookForTesting([held = kHeld] { std::this_thread::sleep_for(held); });
        return WritePrivateProfileString("Shared", keyName(w, 0).c_str(), valueOf(0, w, 0).c_str(),
                                         "SHARED.INI") == 1
            ? 0
            : 1;
    });
    ASSERT_EQ(children.size(), size_t(kWriters));
    for (int w = 0; w < kWriters; ++w) {
        int status = 0;
        ASSERT_EQ(waitpid(children[size_t(w)], &status, 0), children[size_t(w)]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w << " failed";
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, kWriters * kHeld)
        << "the writers did not hold the lock one after another";
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(read(keyName(w, 0)), valueOf(0, w, 0)) << "writer " << w;
}

// A holder that keeps changing the file is making progress too; once it stops, the waiter gives
// up after the limit, and the file keeps what the holder left.
TEST_F(ProfileLockTest, AChangingFileKeepsAWriterWaitingUntilItStops)
{
    constexpr auto kStallLimit = 1000ms;
    constexpr auto kStep = 100ms;
    constexpr int kSteps = 25;
    static_assert(kSteps * kStep > 2 * kStallLimit);
    writeFile("windir/SHARED.INI", kUserContent);
    const std::string target = path("windir/SHARED.INI");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        SetProfileWriteLockedHookForTesting([&] {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = write(ready[1], &byte, 1);
            for (int step = 0; step < kSteps; ++step) {
                std::this_thread::sleep_for(kStep);
                utimensat(AT_FDCWD, target.c_str(), nullptr, 0);
            }
            for (;;)
                pause();
        });
        WritePrivateProfileString("Shared", "Held", "by the child", "SHARED.INI");
        _exit(1);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    close(ready[0]);
    SetProfileLockStallLimitForTesting(kStallLimit);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WritePrivateProfileString("Shared", "Key", "new", "SHARED.INI"), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kSteps * kStep)
        << "the waiter gave up while the file was still changing";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(readFile("windir/SHARED.INI"), kUserContent);
}

}  // namespace
