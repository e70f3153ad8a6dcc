/*
 * Tests the POSIX file helpers, from splitting and joining path strings to calls on real files,
 * links and descriptors. The string tests need no files; the tree tests build theirs below the
 * temporary root that PlatformFixture makes and removes. Writing is tried hardest: a pipe with a
 * slow reader thread and a repeating timer forces partial progress. That test depends on its
 * order, because the timer must stop before the old signal handler returns, and the write end must
 * close before the reader is joined.
 */
#include "platform/posix_file.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

struct PathCase {
    const char* name;
    const char* path;
    const char* parent;
    const char* base;
};

// With a trailing slash the cut still falls at the last slash, so "/home/user/" has the parent
// "/home/user" and an empty base name. A file in the root keeps "/" as its parent rather than an
// empty string.
const PathCase kPathCases[] = {
    {"bare name", "WIN.INI", ".", "WIN.INI"},
    {"in the root", "/WIN.INI", "/", "WIN.INI"},
    {"deeper", "/home/user/WIN.INI", "/home/user", "WIN.INI"},
    {"relative", "windir/WIN.INI", "windir", "WIN.INI"},
    {"trailing slash", "/home/user/", "/home/user", ""},
};

TEST(PosixFileTest, PathsTakenApartAtTheLastSlash)
{
    for (const PathCase& c : kPathCases) {
        EXPECT_EQ(ParentOf(c.path), c.parent) << c.name;
        EXPECT_EQ(BaseNameOf(c.path), c.base) << c.name;
    }
}

TEST(PosixFileTest, JoinPathPutsOneSlashBetween)
{
    EXPECT_EQ(JoinPath("/home/user", "WIN.INI"), "/home/user/WIN.INI");
    EXPECT_EQ(JoinPath("/home/user/", "WIN.INI"), "/home/user/WIN.INI");
    EXPECT_EQ(JoinPath("/", "WIN.INI"), "/WIN.INI");
    // An empty directory also gets the slash, so the result is a path in the root and not a
    // relative one.
    EXPECT_EQ(JoinPath("", "WIN.INI"), "/WIN.INI");
}

class PosixFileTreeTest : public platformtest::PlatformFixture {};

TEST_F(PosixFileTreeTest, DirectoriesAndLinksToThemCountAsDirectories)
{
    makeDir("pictures");
    writeFile("file.bmp", "x");
    ASSERT_EQ(symlink(path("pictures").c_str(), path("to-pictures").c_str()), 0);
    ASSERT_EQ(symlink(path("file.bmp").c_str(), path("to-file").c_str()), 0);
    // The target is never created, so this link leads nowhere and must count as no directory.
    ASSERT_EQ(symlink(path("gone").c_str(), path("dangling").c_str()), 0);

    EXPECT_TRUE(IsDirectory(path("pictures")));
    EXPECT_TRUE(IsDirectory(path("to-pictures")));
    EXPECT_FALSE(IsDirectory(path("file.bmp")));
    EXPECT_FALSE(IsDirectory(path("to-file")));
    EXPECT_FALSE(IsDirectory(path("dangling")));
    EXPECT_FALSE(IsDirectory(path("missing")));
}

TEST_F(PosixFileTreeTest, ReadLinkGivesTheLinkTextAsWritten)
{
    writeFile("file.bmp", "x");
    ASSERT_EQ(symlink("../elsewhere/file.bmp", path("relative").c_str()), 0);
    ASSERT_EQ(symlink(path("file.bmp").c_str(), path("absolute").c_str()), 0);
    // Linux takes at most 4095 bytes of link text (PATH_MAX, 4096, less the terminator), so this
    // row shows that the longest link is not cut.
    const std::string longest(4095, 'a');
    ASSERT_EQ(symlink(longest.c_str(), path("longest").c_str()), 0);

    EXPECT_EQ(ReadLink(path("relative")), "../elsewhere/file.bmp");
    EXPECT_EQ(ReadLink(path("absolute")), path("file.bmp"));
    EXPECT_EQ(ReadLink(path("longest")), longest);
    EXPECT_EQ(ReadLink(path("file.bmp")), std::nullopt);
    EXPECT_EQ(ReadLink(path("missing")), std::nullopt);
}

// The handler does nothing, but it has to exist: SIGALRM would end the process by default, and an
// ignored signal would not interrupt the write.
void noteAlarm(int)
{
}

// A slow reader and a timer that keeps interrupting the writer: its writes come back short or
// with EINTR, and the whole megabyte must still arrive, in order.
TEST(PosixFileTest, WriteAllGoesOnAfterShortAndInterruptedWrites)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string data(1 << 20, '\0');
    // The pattern repeats after 251 bytes, which does not divide the 4096-byte reads, so a lost or
    // swapped block shows up as a difference.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 % 251);

    struct sigaction alarm = {};
    alarm.sa_handler = noteAlarm;  // no SA_RESTART: the write is interrupted
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGALRM, &alarm, &previous), 0);

    std::string received;
    std::thread reader([&] {
        // The timer's signal goes to the process, and any thread that does not block it may take
        // it. Blocking it in the reader leaves the writing thread to be interrupted.
        sigset_t alarmOnly;
        sigemptyset(&alarmOnly);
        sigaddset(&alarmOnly, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarmOnly, nullptr);
        char buffer[4096];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
            received.append(buffer, std::size_t(got));
            usleep(50);
        }
    });
    // The first alarm comes after 500 microseconds and another follows every 500 microseconds.
    const itimerval every{{0, 500}, {0, 500}};
    setitimer(ITIMER_REAL, &every, nullptr);
    const bool written = WriteAll(fds[1], data);
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    // Closing the write end gives the reader its end of file; joining it before that would wait
    // forever.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    // The default action may come back here, so the timer has to be off already: a late alarm
    // would end the test program.
    sigaction(SIGALRM, &previous, nullptr);

    EXPECT_TRUE(written);
    EXPECT_EQ(received.size(), data.size());
    // Compared as a bool, so that a mismatch does not print the megabyte.
    EXPECT_TRUE(received == data);
}

TEST_F(PosixFileTreeTest, WriteAllReportsAFileThatCannotBeWritten)
{
    writeFile("read-only", "kept");
    const int fd = open(path("read-only").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Writing to a descriptor opened for reading fails whatever the user's rights, so this holds
    // for root too.
    EXPECT_FALSE(WriteAll(fd, "lost"));
    close(fd);
    EXPECT_EQ(readFile("read-only"), "kept");
}

TEST_F(PosixFileTreeTest, ReadAtReadsFromItsOffsetUpToTheEndOfTheFile)
{
    writeFile("digits", "0123456789");
    const int fd = open(path("digits").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Case {
        const char* name;
        size_t length;
        uint64_t offset;
        std::string expected;
    };
    const Case cases[] = {
        {"inside", 4, 3, "3456"},         {"the whole file", 10, 0, "0123456789"},
        {"past the end", 20, 5, "56789"}, {"from the end", 4, 10, ""},
        {"beyond the end", 4, 99, ""},
    };
    for (const Case& c : cases) {
        std::string into(c.length, '.');
        // The count returned is what the file had left: 20 bytes asked for at offset 5 of 10 give
        // 5, and at or past the end 0.
        const size_t got = ReadAt(fd, into.data(), c.length, c.offset);
        EXPECT_EQ(into.substr(0, got), c.expected) << c.name;
    }
    close(fd);
    char byte;
    EXPECT_EQ(ReadAt(-1, &byte, 1, 0), 0u) << "no file";
}

}  // namespace
