/*
 * Maps paths between DOS drives and Linux directories and checks the results against a small tree
 * built afresh for each test. The tables hold paths below the temporary root, and the test bodies
 * pass them through path() to get the absolute form. One group of tests goes from DOS to Linux,
 * another back, and the rest check the drive list and the name matching both rely on. Tests of
 * relative paths call enter() first, because the current directory of the process decides the
 * current drive.
 */
#include "platform/dospath.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// d: holds the tree; e: is a directory inside d: (for the longest prefix); n: is dangling;
// l: is reached through a symbolic link.
class DosPathTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // Mixed case on disk, so that a lookup as SEA.BMP shows whether the real spelling comes
        // back.
        writeFile("d/Pics/Sea.bmp", "");
        makeDir("d/Pics/sub");
        makeDir("d/deep/x");
        // Begins with the same letters as deep, the target of e:, so a prefix compared by
        // characters alone would put it on e:.
        makeDir("d/deeper");
        // These two differ in case only. ABC comes first in byte order (0x41 before 0x61), so a
        // lookup of Abc, which matches neither exactly, must give ABC.
        makeDir("d/dup/ABC");
        makeDir("d/dup/abc");
        makeDir("real");
        std::filesystem::create_directory_symlink(path("real"), path("linked"));
        makeDrive('d', "d");
        makeDrive('e', "d/deep");
        makeDrive('n', "gone");
        makeDrive('l', "linked");
    }

    // A failed ASSERT returns from this helper only: the failure is recorded, but the calling test
    // goes on in the old directory.
    void enter(const std::string& relative) const
    {
        ASSERT_EQ(chdir(path(relative).c_str()), 0) << relative;
    }
};

TEST_F(DosPathTest, ListsTheDriveLinksInLetterOrder)
{
    const std::vector<Drive> drives = ListDrives();
    // Must be an ASSERT: the loop below indexes expected[] by the size of drives.
    ASSERT_EQ(drives.size(), 4u);
    // SetUp makes n: before l:, so the order here comes from sorting. The target of l: is the link
    // itself, not the directory it resolves to.
    const struct {
        char letter;
        std::string target;
        bool ready;
    } expected[] = {{'d', path("d"), true},
                    {'e', path("d/deep"), true},
                    {'l', path("linked"), true},
                    {'n', path("gone"), false}};
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].letter, expected[i].letter) << i;
        EXPECT_EQ(drives[i].target, expected[i].target) << expected[i].letter;
        EXPECT_EQ(drives[i].ready, expected[i].ready) << expected[i].letter;
    }
    EXPECT_EQ(FindDrive('E')->target, path("d/deep"));
    EXPECT_FALSE(FindDrive('q'));
}

TEST_F(DosPathTest, UnreadableTargetIsNotReady)
{
    makeDir("closed");
    makeDrive('u', "closed");
    writeFile("plain-file", "");
    makeDrive('f', "plain-file");
    EXPECT_FALSE(FindDrive('f')->ready);
    if (geteuid() != 0) {  // root reads every directory
        // Set only after the drive exists. The checks are EXPECTs, so the mode is put back below
        // even when one fails.
        chmod(path("closed").c_str(), 0);
        EXPECT_FALSE(FindDrive('u')->ready);
        chmod(path("closed").c_str(), 0755);
    }
}

TEST_F(DosPathTest, WithoutDosDevicesTheDefaultDrivesApply)
{
    // Takes the drive links away with the directory that holds them.
    std::filesystem::remove_all(path("windir"));
    const std::vector<Drive> drives = ListDrives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'c');
    EXPECT_EQ(drives[0].target, "/");
    EXPECT_EQ(drives[1].letter, 'h');
    EXPECT_EQ(drives[1].target, path("home"));
    EXPECT_EQ(ToLinuxPath("C:\\"), "/");
    EXPECT_FALSE(exists("windir")) << "mapping a path created the Windows directory";
}

struct LinuxCase {
    const char* name;
    const char* dos;
    std::optional<std::string> linux;  // below the temporary root
};

// Matching goes component by component. In D:\No\PICS the missing No ends it, so PICS stays as
// written although d/Pics exists; in D:\..\..\pics both steps up are dropped at the root, which
// leaves d/Pics.
const LinuxCase kLinuxCases[] = {
    {"as written", "D:\\Pics\\Sea.bmp", "d/Pics/Sea.bmp"},
    {"case-blind components", "d:\\PICS\\SEA.BMP", "d/Pics/Sea.bmp"},
    {"forward slashes", "D:/pics/sea.bmp", "d/Pics/Sea.bmp"},
    {"trailing backslash", "D:\\PICS\\", "d/Pics"},
    {"drive root", "D:\\", "d"},
    {"missing last component kept as written", "D:\\PICS\\New.INI", "d/Pics/New.INI"},
    {"below a missing component kept as written", "D:\\No\\PICS", "d/No/PICS"},
    {"dot and dot-dot", "D:\\Pics\\.\\sub\\..\\Sea.bmp", "d/Pics/Sea.bmp"},
    {"no climbing above the root", "D:\\..\\..\\pics", "d/Pics"},
    {"exact spelling wins", "D:\\dup\\abc", "d/dup/abc"},
    {"first case-blind match in byte order", "D:\\dup\\Abc", "d/dup/ABC"},
    {"drive inside another drive", "E:\\X", "d/deep/x"},
    {"drive through a symbolic link", "L:\\", "linked"},
    {"drive not ready", "N:\\x", std::nullopt},
    {"drive without a link", "Q:\\x", std::nullopt},
};

TEST_F(DosPathTest, MapsDosPathsOntoTheDrives)
{
    for (const LinuxCase& c : kLinuxCases) {
        const std::optional<std::string> expected =
            c.linux ? std::optional(path(*c.linux)) : std::nullopt;
        EXPECT_EQ(ToLinuxPath(c.dos), expected) << c.name;
    }
}

TEST_F(DosPathTest, PathWithoutDriveIsOnTheCurrentDrive)
{
    enter("d/Pics");
    EXPECT_EQ(CurrentDriveLetter(), 'd');
    // D:sub continues from d/Pics because d: is the current drive. E:x starts at the root of e:,
    // giving d/deep/x.
    const LinuxCase cases[] = {
        {"root of the current drive", "\\", "d"},
        {"from the root", "\\DEEP", "d/deep"},
        {"relative to the current directory", "SUB", "d/Pics/sub"},
        {"empty is the current directory", "", "d/Pics"},
        {"parent of the current directory", "..\\dup", "d/dup"},
        {"letter of the current drive, relative", "D:sub", "d/Pics/sub"},
        {"letter of another drive, relative", "E:x", "d/deep/x"},
    };
    for (const LinuxCase& c : cases)
        EXPECT_EQ(ToLinuxPath(c.dos), path(*c.linux)) << c.name;
}

TEST_F(DosPathTest, CurrentDriveIsTheLongestPrefixOfTheCurrentDirectory)
{
    // Lies on both d: and e:; the target of e: is the longer one.
    enter("d/deep/x");
    EXPECT_EQ(CurrentDriveLetter(), 'e');
    enter("d/deeper");
    EXPECT_EQ(CurrentDriveLetter(), 'd');
    enter("real");
    EXPECT_EQ(CurrentDriveLetter(), 'l') << "the link target of l: is the real directory";
    enter("home");
    EXPECT_EQ(CurrentDriveLetter(), 'c') << "outside every drive";
    EXPECT_FALSE(ToLinuxPath("\\x")) << "the fallback drive c: has no link here";
}

struct DosCase {
    const char* name;
    std::string linux;  // below the temporary root
    std::optional<std::string> dos;
};

// Several of these files do not exist, such as d/deeper/y and real/a: the mapping works on the
// name. The row for gone/a lies under the target of n:, which does not count because that drive is
// not ready.
const DosCase kDosCases[] = {
    {"file on a drive", "d/Pics/Sea.bmp", "D:\\Pics\\Sea.bmp"},
    {"drive root has its backslash", "d", "D:\\"},
    {"longest prefix wins", "d/deep/x", "E:\\x"},
    {"prefix on a component boundary only", "d/deeper/y", "D:\\deeper\\y"},
    {"doubled slashes, dots and a trailing slash", "d//Pics/./sub/../", "D:\\Pics"},
    {"through the resolved link of a drive", "real/a", "L:\\a"},
    {"outside every ready drive", "gone/a", std::nullopt},
    {"backslash in a Linux name", "d/a\\b", std::nullopt},
};

TEST_F(DosPathTest, MapsLinuxPathsToTheLongestDrive)
{
    for (const DosCase& c : kDosCases)
        EXPECT_EQ(ToDosPath(path(c.linux)), c.dos) << c.name;
    enter("d/Pics");
    EXPECT_EQ(ToDosPath("sub"), "D:\\Pics\\sub") << "relative to the current directory";
}

TEST_F(DosPathTest, MatchNameCaseBlindKeepsUnknownNames)
{
    EXPECT_EQ(MatchNameCaseBlind(path("d/Pics"), "SEA.BMP"), "Sea.bmp");
    EXPECT_EQ(MatchNameCaseBlind(path("d/Pics"), "other.bmp"), "other.bmp");
    // A directory that cannot be listed gives the name back unchanged, like a name without a
    // match.
    EXPECT_EQ(MatchNameCaseBlind(path("nowhere"), "X"), "X");
}

}  // namespace
