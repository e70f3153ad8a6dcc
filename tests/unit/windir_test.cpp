/*
 * Checks where the Windows directory lies, when it is made and how its name comes back as a DOS
 * path. The tests arrange environment variables and files below the fixture's temporary root, call
 * the platform functions, then look at the links, files or buffer that result. Lookups leave the
 * disk alone; GetWindowsDirectory, EnsureWindowsDirectory and the first profile write make the
 * directory with its dosdevices links, and copy sample bitmaps only into a directory that is new.
 * Samples and environment therefore have to be in place before the first call that creates it.
 */
#include "platform/windir.h"

#include "platform/dospath.h"
#include "platform/profile.h"
#include "platform/winapi.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Occurs in none of the expected paths, so any other character found after the terminator was
// written by the call.
constexpr char kFill = '#';

class WindowsDirectoryTest : public platformtest::PlatformFixture {
protected:
    // GetWindowsDirectory into a buffer pre-filled beyond what it may write.
    std::string windowsDirectory(int16_t size, int16_t* count = nullptr)
    {
        // Larger than the 256 the tests pass as size, so a write somewhat past the limit lands in
        // the fill and is seen instead of damaging other memory.
        std::string buffer(300, kFill);
        const int16_t written = GetWindowsDirectory(buffer.data(), size);
        if (count != nullptr)
            *count = written;
        // The count leaves out the terminator, so it is also the terminator's index. On failure it
        // is 0 and the buffer holds an empty string.
        EXPECT_EQ(buffer[static_cast<std::size_t>(written)], '\0');
        EXPECT_EQ(buffer.find_first_not_of(kFill, static_cast<std::size_t>(written) + 1),
                  std::string::npos)
            << "written past the terminator";
        return buffer.substr(0, static_cast<std::size_t>(written));
    }

    // Only Sea.bmp and FUJI.BMP qualify as samples: the extension matches in either case. The
    // others each fail on one point: another extension, a hidden name, a directory.
    void makeSamples()
    {
        writeFile("samples/Sea.bmp", "sea");
        writeFile("samples/FUJI.BMP", "fuji");
        writeFile("samples/notes.txt", "no");
        writeFile("samples/.hidden.bmp", "no");
        makeDir("samples/dir.bmp");
        setEnv("MURALO_SAMPLES", path("samples"));
    }

    // Reads the link's own text without following it, so a target need not exist. A path that is
    // no link throws, which fails the test.
    std::string linkOf(const std::string& relative) const
    {
        return std::filesystem::read_symlink(path(relative)).string();
    }
};

// In the two optional fields nullopt means the variable is unset; an empty string means it is set
// to nothing, which is a case of its own.
struct LocationCase {
    const char* name;
    std::optional<std::string> windir;
    std::optional<std::string> dataHome;
    std::string expected;  // below the temporary root
};

TEST_F(WindowsDirectoryTest, LocationFollowsTheEnvironment)
{
    const LocationCase cases[] = {
        {"MURALO_WINDIR first", path("w"), path("xdg"), "w"},
        {"trailing slashes dropped", path("w") + "//", std::nullopt, "w"},
        {"XDG_DATA_HOME next", std::nullopt, path("xdg"), "xdg/muralo"},
        {"relative XDG_DATA_HOME ignored", std::nullopt, "rel/xdg", "home/.local/share/muralo"},
        {"empty MURALO_WINDIR ignored", "", std::nullopt, "home/.local/share/muralo"},
        {"home by default", std::nullopt, std::nullopt, "home/.local/share/muralo"},
    };
    for (const LocationCase& c : cases) {
        // Both variables are set or removed for each case, so nothing is left over from the one
        // before. The cast gives both arms of the conditional the type void, as unsetenv returns
        // an int.
        c.windir ? setEnv("MURALO_WINDIR", *c.windir) : void(unsetenv("MURALO_WINDIR"));
        c.dataHome ? setEnv("XDG_DATA_HOME", *c.dataHome) : void(unsetenv("XDG_DATA_HOME"));
        EXPECT_EQ(WindowsDirectoryPath(), path(c.expected)) << c.name;
        EXPECT_EQ(DosDevicesPath(), path(c.expected) + "/dosdevices") << c.name;
    }
}

TEST_F(WindowsDirectoryTest, ReadingNeverCreatesIt)
{
    char buffer[16];
    // With no file to read, the default comes back with its leading blank, hence a length of 2.
    EXPECT_EQ(GetPrivateProfileString("Environment", "ImageValue", " 0", buffer, sizeof buffer,
                                      "MURALO.INI"),
              2);
    EXPECT_EQ(ProfileFilePath("MURALO.INI"), path("windir/MURALO.INI"));
    // H: resolves although no dosdevices directory exists, because the default drives stand in for
    // it.
    EXPECT_TRUE(ToLinuxPath("H:\\"));
    ListDrives();
    EXPECT_FALSE(exists("windir"));
}

TEST_F(WindowsDirectoryTest, GetWindowsDirectoryMakesANewOneWithDrivesAndSamples)
{
    makeSamples();
    // A place below home can be named through C:, which is /, or through H:. The shorter H: form
    // is expected: 3 characters for the root, then .local, share and muralo with two backslashes,
    // 22 in all.
    setEnv("MURALO_WINDIR", path("home/.local/share/muralo"));
    int16_t count = 0;
    EXPECT_EQ(windowsDirectory(256, &count), "H:\\.local\\share\\muralo");
    EXPECT_EQ(count, 22);
    EXPECT_EQ(linkOf("home/.local/share/muralo/dosdevices/c:"), "/");
    EXPECT_EQ(linkOf("home/.local/share/muralo/dosdevices/h:"), path("home"));
    EXPECT_EQ(readFile("home/.local/share/muralo/Sea.bmp"), "sea");
    EXPECT_EQ(readFile("home/.local/share/muralo/FUJI.BMP"), "fuji");
    for (const char* skipped : {"notes.txt", ".hidden.bmp", "dir.bmp"})
        EXPECT_FALSE(exists(std::string("home/.local/share/muralo/") + skipped)) << skipped;
}

TEST_F(WindowsDirectoryTest, ExistingDirectoryGetsNoSamples)
{
    makeSamples();
    makeDir("windir");
    EXPECT_FALSE(windowsDirectory(256).empty());
    // The two parts are decided separately: missing drive links are added to an existing
    // directory, samples are not.
    EXPECT_TRUE(exists("windir/dosdevices/c:"));
    EXPECT_FALSE(exists("windir/Sea.bmp"));
}

TEST_F(WindowsDirectoryTest, DosDevicesIsRemadeOnlyWhenMissing)
{
    makeDrive('d', "home");  // the user's own drive list, without c: and h:
    ASSERT_TRUE(EnsureWindowsDirectory());
    EXPECT_FALSE(exists("windir/dosdevices/c:"));
    EXPECT_TRUE(exists("windir/dosdevices/d:"));
    // Taking away the whole dosdevices directory, not one link in it, is what brings the default
    // links back.
    std::filesystem::remove_all(path("windir/dosdevices"));
    ASSERT_TRUE(EnsureWindowsDirectory());
    EXPECT_EQ(linkOf("windir/dosdevices/c:"), "/");
    EXPECT_EQ(linkOf("windir/dosdevices/h:"), path("home"));
}

// A drive link that cannot be made (a home path longer than a link may hold) takes its new
// dosdevices/ away again: the default drives still apply, and the next start makes the links.
TEST_F(WindowsDirectoryTest, ALinkThatCannotBeMadeLeavesNoDosDevices)
{
    // Linux limits a link's target to less than 4096 bytes, so the h: link with its 5001 cannot be
    // made.
    setEnv("HOME", "/" + std::string(5000, 'h'));
    ASSERT_TRUE(EnsureWindowsDirectory());
    EXPECT_FALSE(exists("windir/dosdevices"));
    const std::optional<Drive> c = FindDrive('c');
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->target, "/");
    EXPECT_TRUE(c->ready);

    // This second try works only because no dosdevices was left behind: a directory holding c:
    // alone would pass for the user's own list and never gain h:.
    setEnv("HOME", path("home"));
    ASSERT_TRUE(EnsureWindowsDirectory());
    EXPECT_EQ(linkOf("windir/dosdevices/c:"), "/");
    EXPECT_EQ(linkOf("windir/dosdevices/h:"), path("home"));
}

TEST_F(WindowsDirectoryTest, FirstWriteMakesTheDirectory)
{
    makeSamples();
    EXPECT_EQ(WritePrivateProfileString("Environment", "ImageValue", " 2", "MURALO.INI"), 1);
    // The blank that begins the value must survive the write.
    EXPECT_EQ(readFile("windir/MURALO.INI"), "[Environment]\nImageValue= 2\n");
    EXPECT_TRUE(exists("windir/dosdevices/h:"));
    EXPECT_TRUE(exists("windir/Sea.bmp"));
}

TEST_F(WindowsDirectoryTest, CannotBeMadeBelowAFile)
{
    // A plain file stands where a parent directory is needed, so creation fails whatever the
    // user's rights.
    writeFile("file", "");
    setEnv("MURALO_WINDIR", path("file/windir"));
    EXPECT_FALSE(EnsureWindowsDirectory());
    EXPECT_EQ(windowsDirectory(256), "");
    EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "x"), 0);
}

// The size counts the terminator, the result on success does not. H:\win has 6 characters and fits
// in 7 bytes; with 6 the text is empty and the result is 7, the size to ask for. A result below
// the size passed therefore means success.
struct SizeCase {
    const char* name;
    int16_t size;
    const char* text;
    int16_t result;
};

TEST_F(WindowsDirectoryTest, ABufferTooSmallGetsNothingAndTheSizeItNeeds)
{
    setEnv("MURALO_WINDIR", path("home/win"));
    const SizeCase cases[] = {
        {"whole", 256, "H:\\win", 6},
        {"exactly fits", 7, "H:\\win", 6},
        {"no room for the terminator", 6, "", 7},
        {"terminator only", 1, "", 7},
    };
    for (const SizeCase& c : cases) {
        std::string buffer(300, kFill);
        EXPECT_EQ(GetWindowsDirectory(buffer.data(), c.size), c.result) << c.name;
        EXPECT_EQ(std::string(buffer.c_str()), c.text) << c.name;
        EXPECT_EQ(buffer.find_first_not_of(kFill, std::strlen(c.text) + 1), std::string::npos)
            << c.name << ": written past the terminator";
    }
    // A size of zero leaves no room even for a terminator, so the byte must stay as it was.
    char untouched = kFill;
    EXPECT_EQ(GetWindowsDirectory(&untouched, 0), 0);
    EXPECT_EQ(untouched, kFill);
}

TEST_F(WindowsDirectoryTest, APathLongerThan255BytesIsHadWholeInALargerBuffer)
{
    std::string relative = "home";
    // Each round adds 28 bytes of UTF-8, a slash and nine characters of three bytes. Starting from
    // 4, fifteen rounds reach 424, while each name stays far below the usual limit of 255 bytes.
    while (relative.size() < 400)
        relative += "/壁紙のディレクトリ";
    setEnv("MURALO_WINDIR", path(relative));
    // Drops "home", which H: stands for: 424 - 4 + 2 makes 422 bytes, so the call must ask for
    // 423.
    std::string expected = "H:" + relative.substr(4);
    // Going byte by byte cannot harm the Japanese names, since no byte of a multibyte UTF-8
    // character equals a slash.
    for (char& c : expected)
        c = c == '/' ? '\\' : c;
    std::string small(256, kFill);
    const int16_t needed = GetWindowsDirectory(small.data(), 256);
    ASSERT_EQ(needed, int16_t(expected.size() + 1));
    EXPECT_EQ(small[0], '\0');
    std::string large(size_t(needed), kFill);
    EXPECT_EQ(GetWindowsDirectory(large.data(), needed), int16_t(expected.size()));
    EXPECT_EQ(std::string(large.c_str()), expected);
}

TEST_F(WindowsDirectoryTest, DriveRootKeepsItsBackslash)
{
    // The drive points at the Windows directory itself, so nothing follows the root; "W:" without
    // the backslash would mean the drive's current directory.
    makeDrive('w', "windir");
    EXPECT_EQ(windowsDirectory(256), "W:\\");
}

TEST_F(WindowsDirectoryTest, SamplesDirectoryFromTheEnvironment)
{
    makeSamples();
    EXPECT_EQ(SamplesDirectory(), path("samples"));
    setEnv("MURALO_SAMPLES", path("none"));
    EXPECT_EQ(SamplesDirectory(), "") << "a missing directory means no samples";
}

}  // namespace
