/*
 * Runs the profile reads and writes against real files below the fixture's directory and compares
 * the returned text, the exact bytes on disk, inodes and permission bits. Most tests walk a table:
 * a row prepares a file, makes the call and puts its name into the failure message. Reads go into
 * buffers filled with a marker byte, so a missing terminator or a byte written too far shows up.
 * The write fault is a process-wide switch that has to be off again before the next test. The
 * counter of file reads is compared by difference, since nothing here resets it.
 */
#include "platform/profile.h"
#include "platform/profile_lock.h"
#include "platform/winapi.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Marks buffer bytes the call has not touched. The texts of the tests that look for it do not
// contain this character, so finding it means "never written".
constexpr char kFill = '#';
// Size passed to the calls, terminator included: at most 254 bytes of text come back. It stays
// below the 300 bytes the helpers allocate, so the returned count is a valid index.
constexpr int16_t kIniBuffer = 255;

class ProfileTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // Tests that start without a file need the directory too, for example when the write
        // itself has to create MURALO.INI in it.
        makeDir("windir");
    }
    void TearDown() override
    {
        // A fault left on would make writes in later tests of the same process return 0.
        SetProfileWriteFaultForTesting(false);
        PlatformFixture::TearDown();
    }

    // Returns the bytes the call counted, without the terminator; a text of more than 254 bytes
    // comes back cut.
    std::string read(const char* section, const char* key, const char* def,
                     const char* file = "WIN.INI")
    {
        std::string buffer(300, kFill);
        // The count excludes the terminator, so it is also the terminator's index.
        const int16_t count =
            GetPrivateProfileString(section, key, def, buffer.data(), kIniBuffer, file);
        // EXPECT, not ASSERT: an ASSERT returns without a value, which does not compile in a
        // function returning a string.
        EXPECT_EQ(buffer[static_cast<std::size_t>(count)], '\0');
        return buffer.substr(0, static_cast<std::size_t>(count));
    }

    // The temporary and lock files of profile writes left in a directory.
    std::vector<std::string> leftovers(const std::string& relative = "windir") const
    {
        std::vector<std::string> names;
        // A directory that cannot be opened yields an empty list.
        if (DIR* dir = opendir(path(relative).c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                // This part is common to the temporary names (.WIN.INI.muralo-tmp...) and the lock
                // names (.zero.muralo-lock), so one search finds both kinds.
                if (name.find(".muralo-") != std::string::npos)
                    names.push_back(name);
            }
            closedir(dir);
        }
        return names;
    }

    // Follows symbolic links, so for a link it gives the mode of the target.
    mode_t modeOf(const std::string& relative) const
    {
        struct stat st;
        EXPECT_EQ(stat(path(relative).c_str(), &st), 0) << relative;
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky.
        return st.st_mode & 07777;
    }
};

// A WIN.INI as users have them: comments, odd spacing, lines the format does not know.
const std::string kUserWinIni = "; WIN.INI of this machine\n"
                                "[windows]\n"
                                "load=\n"
                                "run = notepad.exe   \n"
                                "\n"
                                "[Desktop]\n"
                                "Pattern=(None)\n"
                                "  wallpaper =   old.bmp  \n"
                                "TileWallpaper=0\n"
                                "a line without an equals sign\n"
                                "; a comment at the end of the section\n"
                                "\n"
                                "[colors]\n"
                                "Background=0 128 128\n";

// One read, with content as the whole WIN.INI. Where a row has "d" as both def and expected, the
// key must not be found; an empty expected text with def "d" means that the key was found without
// a value.
struct ReadCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    const char* def;
    std::string expected;
};

// Blanks go first and one matching pair of quotes after that, so K="  q  " keeps the blanks inside
// its quotes. The search ends with the first section of the name: in [S] A=1, [s] A=2 B=3, key B
// gives the default although the second section has it. The scope test walks the same rows again.
const ReadCase kReadCases[] = {
    {"plain key", kUserWinIni, "colors", "Background", "d", "0 128 128"},
    {"blanks around key and value", kUserWinIni, "Desktop", "Wallpaper", "d", "old.bmp"},
    {"names are case-blind", kUserWinIni, "DESKTOP", "tilewallpaper", "d", "0"},
    {"empty value is a value", kUserWinIni, "windows", "load", "d", ""},
    {"blanks around the section name", "  [ Desktop ]  \nK=v\n", "desktop", "K", "d", "v"},
    {"text after the section's bracket", "[S] ; note\nK=v\n", "S", "K", "d", "v"},
    {"double quotes dropped", "[S]\nK=\"  q  \"\n", "S", "K", "d", "  q  "},
    {"single quotes dropped", "[S]\nK='v'\n", "S", "K", "d", "v"},
    {"unmatched quotes kept", "[S]\nK=\"v'\n", "S", "K", "d", "\"v'"},
    {"a lone quote kept", "[S]\nK=\"\n", "S", "K", "d", "\""},
    {"equals sign inside the value", "[S]\nK=a=b\n", "S", "K", "d", "a=b"},
    {"commented key is no key", "[S]\n;K=x\n", "S", "K", "d", "d"},
    {"first of duplicate keys", "[S]\nK=1\nk=2\n", "S", "K", "d", "1"},
    {"first of duplicate sections only", "[S]\nA=1\n[s]\nA=2\nB=3\n", "S", "B", "d", "d"},
    {"first duplicate section's key", "[S]\nA=1\n[s]\nA=2\n", "S", "A", "d", "1"},
    {"key of another section", "[T]\nK=x\n[S]\n", "S", "K", "d", "d"},
    {"key before any section", "K=x\n[S]\n", "S", "K", "d", "d"},
    {"missing section: default less trailing blanks", kUserWinIni, "none", "K", "  dft \t ",
     "  dft"},
    {"byte-order mark skipped", "\xEF\xBB\xBF[S]\nK=v\n", "S", "K", "d", "v"},
    {"CR LF line ends", "[S]\r\nK=v\r\nL=w\r\n", "S", "L", "d", "w"},
    {"CR-only line ends", "[S]\rK=v\rL=w\r", "S", "L", "d", "w"},
    {"last line without line end", "[S]\nK=v", "S", "K", "d", "v"},
    {"UTF-8 value", "[S]\nK=壁紙.bmp\n", "S", "K", "d", "壁紙.bmp"},
};

TEST_F(ProfileTest, ReadsKeysAsWindowsDoes)
{
    for (const ReadCase& c : kReadCases) {
        // The file is rewritten for each row, so outside a scope a read has to see the new
        // content.
        writeFile("windir/WIN.INI", c.content);
        EXPECT_EQ(read(c.section, c.key, c.def), c.expected) << c.name;
    }
}

TEST_F(ProfileTest, MissingFileGivesTheDefault)
{
    // The default loses its trailing blanks but keeps its leading ones: " 0  " comes back as " 0".
    EXPECT_EQ(read("Environment", "ImageValue", " 0  ", "MURALO.INI"), " 0");
    EXPECT_EQ(read("Environment", "DataPath", "", "MURALO.INI"), "");
    // A null default counts as an empty one.
    EXPECT_EQ(read("Environment", "DataPath", nullptr, "MURALO.INI"), "");
}

// The size includes the terminator, so copied is the smaller of valueBytes and size - 1: 255 bytes
// into size 255 give 254, and 10 bytes into size 1 give 0.
struct CutCase {
    const char* name;
    std::size_t valueBytes;
    int16_t size;
    int16_t copied;
};

const CutCase kCutCases[] = {
    {"fits", 254, 255, 254},
    {"one byte too long", 255, 255, 254},
    {"long value", 400, 255, 254},
    {"room for the terminator only", 10, 1, 0},
};

TEST_F(ProfileTest, CopiesAtMostSizeLessOneBytes)
{
    for (const CutCase& c : kCutCases) {
        const std::string text(c.valueBytes, 'v');
        writeFile("windir/WIN.INI", "[S]\nK=" + text + "\n");
        // The key's value, then the same text as the default of a missing key.
        for (const char* key : {"K", "missing"}) {
            // Larger than the longest text, 400 bytes and a terminator, so a call that ignored the
            // size would still write inside the buffer and be caught by the checks below.
            std::string buffer(500, kFill);
            const int16_t count =
                GetPrivateProfileString("S", key, text.c_str(), buffer.data(), c.size, "WIN.INI");
            const auto copied = static_cast<std::size_t>(c.copied);
            EXPECT_EQ(count, c.copied) << c.name << ", key " << key;
            EXPECT_EQ(buffer.substr(0, copied), text.substr(0, copied)) << c.name;
            EXPECT_EQ(buffer[copied], '\0') << c.name << ", key " << key;
            // Starts one past the terminator: a byte there that is not the fill was written beyond
            // what the size allows.
            EXPECT_EQ(buffer.find_first_not_of(kFill, copied + 1), std::string::npos)
                << c.name << ", key " << key << ": written past the terminator";
        }
    }
}

TEST_F(ProfileTest, CutsAtTheByteCountEvenInsideACharacter)
{
    // 84 characters of three bytes each: the cut at 254 bytes falls inside the 85th.
    std::string value;
    // 85 times three bytes make 255, one more than fits.
    for (int i = 0; i < 85; ++i)
        value += "壁";
    writeFile("windir/WIN.INI", "[S]\nK=" + value + "\n");
    // The expected text ends with two of the last character's three bytes; the cut does not move
    // back to a character boundary.
    EXPECT_EQ(read("S", "K", ""), value.substr(0, 254));
}

TEST_F(ProfileTest, SizeZeroWritesNothing)
{
    writeFile("windir/WIN.INI", "[S]\nK=v\n");
    // Size 0 leaves no room even for a terminator, unlike size 1, which gets an empty string.
    char buffer[4] = {kFill, kFill, kFill, kFill};
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", buffer, 0, "WIN.INI"), 0);
    // The length is given explicitly because the untouched buffer has no terminator.
    EXPECT_EQ(std::string(buffer, 4), "####");
}

// One write, with after as the complete file, so a change to an unrelated byte fails the row too.
struct WriteCase {
    const char* name;
    // No value means that the file does not exist; an empty string means that it exists with no
    // bytes.
    std::optional<std::string> before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// A replaced line keeps its indentation and the key's spelling but loses the blanks around the
// equals sign and after the value: "  wallpaper =   old.bmp  " becomes "
// wallpaper=C:\PICS\SEA.BMP". A new key follows the section's last key, or its header if it has
// none. Added lines use the file's own line end, LF when there is none. A key added after an
// unfinished last line leaves the file without a final line end, while a new section ends with
// one.
const WriteCase kWriteCases[] = {
    {"replaced in place, every other byte kept", kUserWinIni, "desktop", "WALLPAPER",
     "C:\\PICS\\SEA.BMP",
     "; WIN.INI of this machine\n[windows]\nload=\nrun = notepad.exe   \n\n[Desktop]\n"
     "Pattern=(None)\n  wallpaper=C:\\PICS\\SEA.BMP\nTileWallpaper=0\n"
     "a line without an equals sign\n; a comment at the end of the section\n\n"
     "[colors]\nBackground=0 128 128\n"},
    {"new key after the section's last key", kUserWinIni, "Desktop", "Tile", "1",
     "; WIN.INI of this machine\n[windows]\nload=\nrun = notepad.exe   \n\n[Desktop]\n"
     "Pattern=(None)\n  wallpaper =   old.bmp  \nTileWallpaper=0\nTile=1\n"
     "a line without an equals sign\n; a comment at the end of the section\n\n"
     "[colors]\nBackground=0 128 128\n"},
    {"new key before the blank lines closing the section", "[windows]\nload=\n\n\n[colors]\n",
     "windows", "run", "x", "[windows]\nload=\nrun=x\n\n\n[colors]\n"},
    {"new key in a section without keys", "[Desktop]\n\n[colors]\nX=1\n", "Desktop", "Wallpaper",
     "a.bmp", "[Desktop]\nWallpaper=a.bmp\n\n[colors]\nX=1\n"},
    {"new section at the end", "[windows]\nrun=\n", "Desktop", "Wallpaper", "a.bmp",
     "[windows]\nrun=\n[Desktop]\nWallpaper=a.bmp\n"},
    {"new section after a last line without line end", "[windows]\nrun=", "Desktop", "Wallpaper",
     "a.bmp", "[windows]\nrun=\n[Desktop]\nWallpaper=a.bmp\n"},
    {"new key after a last line without line end", "[Desktop]\nPattern=x", "Desktop", "Wallpaper",
     "a.bmp", "[Desktop]\nPattern=x\nWallpaper=a.bmp"},
    {"value exactly as given", "[Environment]\nImageValue=0\n", "Environment", "ImageValue", " 2",
     "[Environment]\nImageValue= 2\n"},
    {"quoted old value replaced", "[S]\nK=\"old\"\n", "S", "K", "new", "[S]\nK=new\n"},
    {"spelling of section and key kept", "[desktop]\nWALLPAPER=x\n", "Desktop", "Wallpaper", "y",
     "[desktop]\nWALLPAPER=y\n"},
    {"first of duplicate keys replaced", "[S]\nK=1\nK=2\n", "S", "K", "3", "[S]\nK=3\nK=2\n"},
    {"first of duplicate sections gets the key", "[S]\nA=1\n[S]\nB=2\n", "S", "B", "3",
     "[S]\nA=1\nB=3\n[S]\nB=2\n"},
    {"CR LF kept and used", "[S]\r\nA=1\r\n", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
    {"CR only kept and used", "[S]\rA=1\r", "T", "B", "2", "[S]\rA=1\r[T]\rB=2\r"},
    {"byte-order mark kept", "\xEF\xBB\xBF[S]\r\nK=1\r\n", "S", "K", "2",
     "\xEF\xBB\xBF[S]\r\nK=2\r\n"},
    {"byte-order mark alone", "\xEF\xBB\xBF", "S", "K", "v", "\xEF\xBB\xBF[S]\nK=v\n"},
    {"empty file", "", "S", "K", "v", "[S]\nK=v\n"},
    {"missing file created with LF", std::nullopt, "Environment", "DataPath", "C:\\WINDOWS",
     "[Environment]\nDataPath=C:\\WINDOWS\n"},
    {"blanks around the names dropped", std::nullopt, " S ", " K ", "v", "[S]\nK=v\n"},
};

TEST_F(ProfileTest, WritesOneKeyAndKeepsEverythingElse)
{
    for (const WriteCase& c : kWriteCases) {
        // Clears the previous row's file, so that a row without a before text really starts with
        // none.
        std::filesystem::remove(path("windir/WIN.INI"));
        if (c.before)
            writeFile("windir/WIN.INI", *c.before);
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, "WIN.INI"), 1) << c.name;
        EXPECT_EQ(readFile("windir/WIN.INI"), c.after) << c.name;
        // A finished write leaves neither its temporary file nor its lock file behind.
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(ProfileTest, WriteProfileStringWritesWinIniOfTheWindowsDirectory)
{
    writeFile("windir/WIN.INI", kUserWinIni);
    EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "C:\\PICS\\SEA.BMP"), 1);
    EXPECT_EQ(read("Desktop", "Wallpaper", ""), "C:\\PICS\\SEA.BMP");
    // The key of another section must survive the write.
    EXPECT_EQ(read("colors", "Background", ""), "0 128 128");
}

// The read of WIN.INI finds the file of the Windows directory, gives the default without it and
// cuts what it copies to the buffer, as the private-profile read does.
TEST_F(ProfileTest, GetProfileStringReadsWinIniOfTheWindowsDirectory)
{
    // Does what read() does for the call that takes no file name, with the size as a parameter so
    // that the cut can be tested.
    const auto get = [](const char* key, const char* def, int16_t size) {
        std::string buffer(300, kFill);
        const int16_t count = GetProfileString("Desktop", key, def, buffer.data(), size);
        EXPECT_EQ(buffer[static_cast<std::size_t>(count)], '\0') << key;
        return buffer.substr(0, static_cast<std::size_t>(count));
    };
    EXPECT_EQ(get("TileWallpaper", "d", kIniBuffer), "d") << "no WIN.INI yet";
    writeFile("windir/WIN.INI", kUserWinIni);
    // Holds a different value for the same key, so the "0" expected next can only have come from
    // WIN.INI.
    writeFile("windir/OTHER.INI", "[Desktop]\nTileWallpaper=1\n");
    EXPECT_EQ(get("TileWallpaper", "d", kIniBuffer), "0");
    EXPECT_EQ(get("Wallpaper", "d", kIniBuffer), "old.bmp");
    // Size 4 holds three characters and the terminator.
    EXPECT_EQ(get("Wallpaper", "d", 4), "old");
    EXPECT_EQ(get("WallpaperStyle", "10  ", kIniBuffer), "10");
}

TEST_F(ProfileTest, BareNameFindsTheFileCaseBlind)
{
    // The name on disk differs in case from the WIN.INI that is asked for; the write must replace
    // this file under its own spelling.
    writeFile("windir/win.ini", "[Desktop]\nWallpaper=old\n");
    EXPECT_EQ(read("Desktop", "Wallpaper", ""), "old");
    EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "new"), 1);
    EXPECT_EQ(readFile("windir/win.ini"), "[Desktop]\nWallpaper=new\n");
    // A second file differing only in case would leave it open which of the two a later read
    // finds.
    EXPECT_FALSE(exists("windir/WIN.INI"));
}

TEST_F(ProfileTest, DosPathNamesAFileOnADrive)
{
    makeDrive('d', "d");
    // The path below says CONF, so existing directories are matched without regard to case, while
    // the new file takes the spelling My.ini as given.
    makeDir("d/Conf");
    EXPECT_EQ(WritePrivateProfileString("S", "K", "v", "D:\\CONF\\My.ini"), 1);
    EXPECT_EQ(readFile("d/Conf/My.ini"), "[S]\nK=v\n");
    EXPECT_EQ(read("S", "K", "", "d:\\conf\\my.INI"), "v");
}

TEST_F(ProfileTest, ReadOnlyFileIsNotWritten)
{
    // Only the owner's write bit counts, also for root, who could otherwise rename over it.
    for (const mode_t mode : {0444, 0400, 0466}) {
        writeFile("windir/WIN.INI", kUserWinIni);
        chmod(path("windir/WIN.INI").c_str(), mode);
        EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "new.bmp"), 0) << mode;
        EXPECT_EQ(readFile("windir/WIN.INI"), kUserWinIni) << mode;
        EXPECT_EQ(modeOf("windir/WIN.INI"), mode);
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << mode;
        // Gives the owner the write bit back, so that the next round can overwrite the file.
        chmod(path("windir/WIN.INI").c_str(), 0644);
    }
}

TEST_F(ProfileTest, WriteFaultSeamFailsEveryWriteAndTouchesNothing)
{
    writeFile("windir/WIN.INI", kUserWinIni);
    // Taken away first, so that the check below can tell whether a failing write creates it.
    std::filesystem::remove_all(path("windir/dosdevices"));
    SetProfileWriteFaultForTesting(true);
    EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "new.bmp"), 0);
    EXPECT_EQ(WritePrivateProfileString("S", "K", "v", "MURALO.INI"), 0);
    EXPECT_EQ(readFile("windir/WIN.INI"), kUserWinIni);
    EXPECT_FALSE(exists("windir/MURALO.INI"));
    EXPECT_FALSE(exists("windir/dosdevices"));
    SetProfileWriteFaultForTesting(false);
    // The same write that was just refused now succeeds, so the refusal came from the switch and
    // not from its arguments.
    EXPECT_EQ(WritePrivateProfileString("S", "K", "v", "MURALO.INI"), 1);
}

// One write that must return 0. The pointers may be null, which the rows use for section, key and
// value.
struct RefusedCase {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    const char* file;
};

// The first five rows hold text that would read back as something else: a line end would start a
// new line, a bracket would end the section name early, an equals sign would split the key, and a
// semicolon would turn the line into a comment. The null rows must not delete anything. The last
// four name places where no file can be written.
const RefusedCase kRefusedCases[] = {
    {"line end in the value", "Desktop", "Wallpaper", "a\nb", "WIN.INI"},
    {"CR in the key", "Desktop", "Wall\rpaper", "a", "WIN.INI"},
    {"bracket in the section", "Desk]top", "Wallpaper", "a", "WIN.INI"},
    {"equals sign in the key", "Desktop", "Wall=paper", "a", "WIN.INI"},
    {"key that reads as a comment", "Desktop", ";Wallpaper", "a", "WIN.INI"},
    {"null value (no deletion)", "Desktop", "Wallpaper", nullptr, "WIN.INI"},
    {"null key (no deletion)", "Desktop", nullptr, "a", "WIN.INI"},
    {"null section", nullptr, "Wallpaper", "a", "WIN.INI"},
    {"drive without a link", "Desktop", "Wallpaper", "a", "Q:\\WIN.INI"},
    {"drive not ready", "Desktop", "Wallpaper", "a", "N:\\WIN.INI"},
    {"target is a directory", "Desktop", "Wallpaper", "a", "D:\\SUB"},
    {"directory missing", "Desktop", "Wallpaper", "a", "D:\\NONE\\X.INI"},
};

TEST_F(ProfileTest, RefusedWritesReturnZeroAndChangeNothing)
{
    writeFile("windir/WIN.INI", kUserWinIni);
    makeDrive('d', "d");
    // The directory of this drive does not exist, which makes N: the drive that is not ready; Q:
    // gets no drive at all.
    makeDrive('n', "not-there");
    makeDir("d/SUB");
    for (const RefusedCase& c : kRefusedCases) {
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, c.file), 0) << c.name;
        EXPECT_EQ(readFile("windir/WIN.INI"), kUserWinIni) << c.name;
    }
    // SUB alone may be in the drive's directory: no new file, no NONE directory, no temporary or
    // lock file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("d")), {}), 1);
}

TEST_F(ProfileTest, WritesThroughASymbolicLink)
{
    writeFile("real/win.ini", kUserWinIni);
    // The target is relative to the link's directory, so it has to be resolved from windir.
    std::filesystem::create_symlink("../real/win.ini", path("windir/WIN.INI"));
    EXPECT_EQ(WriteProfileString("colors", "Background", "1 2 3"), 1);
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave the real one unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(path("windir/WIN.INI")));
    EXPECT_EQ(std::filesystem::read_symlink(path("windir/WIN.INI")), "../real/win.ini");
    EXPECT_EQ(read("colors", "Background", ""), "1 2 3");
    EXPECT_NE(readFile("real/win.ini").find("Background=1 2 3\n"), std::string::npos);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    // The target's directory is checked as well, since a file written beside the real one would
    // not show up in windir.
    EXPECT_EQ(leftovers("real"), std::vector<std::string>{});
}

TEST_F(ProfileTest, WriteKeepsThePermissionBits)
{
    // A strict umask proves the bits come from the old file, not from creation.
    umask(077);
    for (const mode_t mode : {0644, 0640, 0604, 0660, 0600}) {
        writeFile("windir/WIN.INI", kUserWinIni);
        // chmod is not subject to the umask, so the file has exactly these bits before the write.
        chmod(path("windir/WIN.INI").c_str(), mode);
        // The value is the mode in decimal, "420" for 0644. It differs from old.bmp, so the file
        // really has to be written; a file newly created under umask 077 would have 0600 at most.
        EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", std::to_string(mode).c_str()), 1);
        EXPECT_EQ(modeOf("windir/WIN.INI"), mode);
    }
}

TEST_F(ProfileTest, NewFileTakesTheUmask)
{
    umask(027);
    EXPECT_EQ(WritePrivateProfileString("S", "K", "v", "MURALO.INI"), 1);
    // 0666 without the bits of umask 027 leaves 0640.
    EXPECT_EQ(modeOf("windir/MURALO.INI"), 0640);
}

// A process number that no process has: a child's, once it has ended and been reaped.
pid_t goneProcess()
{
    // The child ends with _exit, which skips the exit handlers and does not flush output buffers
    // copied from the test process.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Until it is reaped, an ended child still holds its number and would look like an existing
    // process.
    waitpid(child, nullptr, 0);
    return child;
}

// One file left beside WIN.INI before a write, and whether that write has to remove it.
struct StaleCase {
    const char* name;
    std::string file;  // in the Windows directory
    bool directory;
    time_t age;  // seconds since it was last written
    bool removed;
};

TEST_F(ProfileTest, TemporaryFilesLeftByACrashAreRemovedAndNoOthers)
{
    const std::string gone = std::to_string(goneProcess());
    // The parent is alive during the test and has a number other than the test's own.
    const std::string running = std::to_string(getppid());
    // A temporary name is the INI file's name between a dot and ".muralo-tmp-", then a process
    // number and a suffix. A running number protects a fresh file but not one 7200 seconds old, as
    // numbers are used again. Names of another INI file or of another form stay, and so does a
    // directory whose name fits.
    const StaleCase cases[] = {
        {"of a process that is gone", ".WIN.INI.muralo-tmp-" + gone + "-0a1b2c3d", false, 0, true},
        {"the one name of earlier versions", ".WIN.INI.muralo-tmp", false, 0, true},
        {"of a process still running", ".WIN.INI.muralo-tmp-" + running + "-0a1b2c3d", false, 0,
         false},
        {"of a running number, hours old", ".WIN.INI.muralo-tmp-" + running + "-0a1b2c3d", false,
         7200, true},
        {"another file's", ".MURALO.INI.muralo-tmp-" + gone + "-0a1b2c3d", false, 0, false},
        {"a user's file of a like name", ".WIN.INI.muralo-tmpfile", false, 0, false},
        {"no process number", ".WIN.INI.muralo-tmp-x-0a1b2c3d", false, 0, false},
        {"a directory", ".WIN.INI.muralo-tmp-" + gone + "-0a1b2c3d", true, 0, false},
    };
    int round = 0;
    for (const StaleCase& c : cases) {
        // Starts the round with one WIN.INI and one leftover, so nothing kept from an earlier row
        // can affect it.
        std::filesystem::remove_all(path("windir"));
        writeFile("windir/WIN.INI", "[Desktop]\nWallpaper=old\n");
        if (c.directory) {
            makeDir("windir/" + c.file);
        } else {
            writeFile("windir/" + c.file, "half-written junk from a crash");
            // A read-only leftover has to go too: removing a file depends on the directory's
            // permissions, not on the file's own.
            chmod(path("windir/" + c.file).c_str(), 0444);
        }
        if (c.age > 0) {
            // Sets access and modification time alike, counted back from now.
            const timespec times[2] = {{time(nullptr) - c.age, 0}, {time(nullptr) - c.age, 0}};
            // ASSERT, because a file that kept its fresh time would put a different case to the
            // test.
            ASSERT_EQ(utimensat(AT_FDCWD, path("windir/" + c.file).c_str(), times, 0), 0);
        }
        // Gives new1, new2 and so on, which differs from the "old" in the file; an equal value
        // would leave the file alone.
        const std::string value = "new" + std::to_string(++round);
        EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", value.c_str()), 1) << c.name;
        EXPECT_EQ(readFile("windir/WIN.INI"), "[Desktop]\nWallpaper=" + value + "\n") << c.name;
        EXPECT_EQ(exists("windir/" + c.file), !c.removed) << c.name;
        if (!c.removed && !c.directory) {
            // A file that is kept must also keep its content, not just its name.
            EXPECT_EQ(readFile("windir/" + c.file), "half-written junk from a crash") << c.name;
        }
    }
}

// One thing that can stand in the place of WIN.INI; make gets the full path and creates it there.
struct UnreadableCase {
    const char* name;
    std::function<void(const std::string& file)> make;
};

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// the function returns.
void writeBytes(const std::string& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// A FIFO would block the open, a device would be read without end, a file past the size
// limit would take its size in memory for each reading: all read as the default, refuse
// every write and are left as they are.
TEST_F(ProfileTest, WhatIsNotARegularFileWithinTheLimitIsUnreadableAndNeverReplaced)
{
    // Static, so the lambdas below can use it without a capture. It comes first in the oversized
    // files, so a read that ignored the limit would return old.bmp instead of the default.
    static const std::string keyLine = "[Desktop]\nWallpaper=old.bmp\n";
    const UnreadableCase cases[] = {
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
        {"a link to /dev/zero",
         [](const std::string& f) { std::filesystem::create_symlink("/dev/zero", f); }},
        {"a link to /dev/null",
         [](const std::string& f) { std::filesystem::create_symlink("/dev/null", f); }},
        {"one byte past the limit",
         [](const std::string& f) {
             // The text and its padding add up to the limit plus one byte.
             writeBytes(f, keyLine + std::string(kMaxProfileFileSize + 1 - keyLine.size(), '\n'));
         }},
        {"twenty million empty lines",
         [](const std::string& f) { writeBytes(f, keyLine + std::string(20'000'000, '\n')); }},
    };
    for (const UnreadableCase& c : cases) {
        // Removes a link itself and does not follow it, so the device it names is not touched.
        std::filesystem::remove_all(path("windir"));
        makeDir("windir");
        c.make(path("windir/WIN.INI"));
        struct stat before;
        // lstat describes the link and not its target, so replacing the link would show up as a
        // new inode.
        ASSERT_EQ(lstat(path("windir/WIN.INI").c_str(), &before), 0) << c.name;
        EXPECT_EQ(read("Desktop", "Wallpaper", "(default)"), "(default)") << c.name;
        {
            // Repeated in a scope, which keeps what it has read: the file must count as unreadable
            // there too.
            const ProfileReadScope scope;
            EXPECT_EQ(read("Desktop", "Wallpaper", "(default)"), "(default)") << c.name;
        }
        EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "new.bmp"), 0) << c.name;
        struct stat after;
        ASSERT_EQ(lstat(path("windir/WIN.INI").c_str(), &after), 0) << c.name;
        // The old entry still exists while a replacement is being written, so a replacement would
        // have another inode number.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": replaced";
        EXPECT_EQ(after.st_size, before.st_size) << c.name;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.name;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.name;
    }
    // The link leads to /dev/zero, so a lock file made beside the target would have this name.
    EXPECT_NE(access("/dev/.zero.muralo-lock", F_OK), 0) << "a lock file was made in /dev";
}

TEST_F(ProfileTest, AFileAtTheLimitIsReadButAWriteThatWouldPassItFails)
{
    const std::string head = "[Desktop]\nWallpaper=old.bmp\n";
    // Padded to exactly the limit, the largest size that is still read.
    const std::string content = head + std::string(kMaxProfileFileSize - head.size(), '\n');
    writeFile("windir/WIN.INI", content);
    EXPECT_EQ(read("Desktop", "Wallpaper", ""), "old.bmp");
    // a.bmp is two bytes shorter than old.bmp, which leaves the file two bytes below the limit.
    EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "a.bmp"), 1) << "the file shrinks";
    EXPECT_EQ(read("Desktop", "Wallpaper", ""), "a.bmp");
    // Five bytes more than a.bmp would end three bytes past the limit, so the size after the write
    // decides.
    EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "longer.bmp"), 0);
    EXPECT_EQ(read("Desktop", "Wallpaper", ""), "a.bmp");
    // The new line Tile=1 takes seven bytes with its line end, where two are left.
    EXPECT_EQ(WriteProfileString("Desktop", "Tile", "1"), 0);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(ProfileTest, SixteenMillionEmptyLinesAreReadOnceForARunOfReads)
{
    std::string content = "; sixteen million empty lines\n" + std::string(16'000'000, '\n');
    // The second gap puts two keys of one section far apart, so the search must not give up at a
    // long run of empty lines.
    content +=
        "[Environment]\nDataPath=C:\\PICS\n" + std::string(300'000, '\n') + "ImageValue= 3\n";
    content += "[WindowPosition]\nMainLeft= 1440\n";
    writeFile("windir/MURALO.INI", content);
    // The counter runs on through the whole process, so the difference is what matters.
    const std::size_t before = ProfileFileReadsForTesting();
    {
        const ProfileReadScope scope;
        EXPECT_EQ(read("Environment", "DataPath", "", "MURALO.INI"), "C:\\PICS");
        // A value from the file loses its leading blank, whereas the default " 1" in the next read
        // keeps it.
        EXPECT_EQ(read("Environment", "ImageValue", "", "MURALO.INI"), "3");
        EXPECT_EQ(read("Environment", "SlideShowTime", " 1", "MURALO.INI"), " 1");
        EXPECT_EQ(read("WindowPosition", "MainLeft", "", "MURALO.INI"), "1440");
        EXPECT_EQ(read("WindowPosition", "MainTop", "", "MURALO.INI"), "");
        EXPECT_EQ(read("Missing", "Key", "d", "MURALO.INI"), "d");
    }
    // Six reads, among them a missing key and a missing section, cost one reading of the file.
    EXPECT_EQ(ProfileFileReadsForTesting() - before, 1u);
    EXPECT_EQ(WritePrivateProfileString("Environment", "ImageValue", " 4", "MURALO.INI"), 1);
    std::string expected = content;
    // "ImageValue= 3" is 13 characters long; apart from its last digit, the whole file must stay
    // as it was.
    expected.replace(expected.find("ImageValue= 3"), 13, "ImageValue= 4");
    EXPECT_EQ(readFile("windir/MURALO.INI"), expected);
}

TEST_F(ProfileTest, ReadsInAScopeAreTheReadsOutsideIt)
{
    for (const ReadCase& c : kReadCases) {
        writeFile("windir/WIN.INI", c.content);
        const std::size_t before = ProfileFileReadsForTesting();
        // Opened inside the loop, so it closes with each row and the next row's file is read
        // afresh.
        const ProfileReadScope scope;
        EXPECT_EQ(read(c.section, c.key, c.def), c.expected) << c.name;
        EXPECT_EQ(read(c.section, c.key, c.def), c.expected) << c.name << ", read again";
        EXPECT_EQ(read("none", "none", "d"), "d") << c.name;
        // Three reads, one of them for a missing section, took a single reading of the file.
        EXPECT_EQ(ProfileFileReadsForTesting() - before, 1u) << c.name;
    }
}

TEST_F(ProfileTest, AScopeSeesItsOwnWritesAndForgetsWhenItCloses)
{
    writeFile("windir/WIN.INI", "[Desktop]\nWallpaper=old\n");
    {
        const ProfileReadScope scope;
        EXPECT_EQ(read("Desktop", "Wallpaper", ""), "old");
        EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "new"), 1);
        // The write must renew what the scope holds; otherwise this would still give "old".
        EXPECT_EQ(read("Desktop", "Wallpaper", ""), "new");
        // Changed behind its back, the file is not read again while the scope lasts.
        writeFile("windir/WIN.INI", "[Desktop]\nWallpaper=edited\n");
        EXPECT_EQ(read("Desktop", "Wallpaper", ""), "new");
    }
    EXPECT_EQ(read("Desktop", "Wallpaper", ""), "edited");
}

// One value with the line it must produce and the text a later read returns, which differs from
// the value where only leading blanks are lost.
struct QuoteCase {
    const char* name;
    const char* value;
    const char* line;  // as written into the file
    const char* readsAs;
};

// A value that would lose more than its leading blanks on reading is written in double
// quotes and reads back exactly.
TEST_F(ProfileTest, AValueThatWouldNotReadBackIsWrittenInQuotes)
{
    // Reading drops one outer pair of quotes, so a value with quotes of its own gets a second
    // pair: "q" is stored as ""q"" and reads back as "q". A single quote character has no partner
    // to be dropped with and needs none. " 2" loses only its leading blank and is stored without
    // quotes.
    const QuoteCase cases[] = {
        {"a trailing blank", "C:\\PICS\\blank ", "K=\"C:\\PICS\\blank \"", "C:\\PICS\\blank "},
        {"a trailing tab", "v\t", "K=\"v\t\"", "v\t"},
        {"blanks only", "  ", "K=\"  \"", "  "},
        {"blanks at both ends", " x ", "K=\" x \"", " x "},
        {"double quotes of its own", "\"q\"", "K=\"\"q\"\"", "\"q\""},
        {"single quotes of its own", "'q'", "K=\"'q'\"", "'q'"},
        {"a leading blank and quotes", " 'q'", "K=\" 'q'\"", " 'q'"},
        {"a leading blank alone, as numbers have", " 2", "K= 2", "2"},
        {"a blank inside", "a b", "K=a b", "a b"},
        {"one quote", "\"", "K=\"", "\""},
        {"empty", "", "K=", ""},
    };
    for (const QuoteCase& c : cases) {
        writeFile("windir/WIN.INI", "[S]\nK=old\n");
        EXPECT_EQ(WritePrivateProfileString("S", "K", c.value, "WIN.INI"), 1) << c.name;
        EXPECT_EQ(readFile("windir/WIN.INI"), std::string("[S]\n") + c.line + "\n") << c.name;
        EXPECT_EQ(read("S", "K", "d"), c.readsAs) << c.name;
        // Writing the value a second time must give the same line again and not add another pair
        // of quotes.
        EXPECT_EQ(WritePrivateProfileString("S", "K", c.value, "WIN.INI"), 1) << c.name;
        EXPECT_EQ(readFile("windir/WIN.INI"), std::string("[S]\n") + c.line + "\n")
            << c.name << ": written again";
    }
}

TEST_F(ProfileTest, SameValueLeavesTheFileAlone)
{
    writeFile("windir/WIN.INI", "[Desktop]\nWallpaper=same\n");
    struct stat before;
    ASSERT_EQ(stat(path("windir/WIN.INI").c_str(), &before), 0);
    // Returns 1 although there is nothing to change: the value already being there counts as
    // success.
    EXPECT_EQ(WriteProfileString("Desktop", "Wallpaper", "same"), 1);
    struct stat after;
    ASSERT_EQ(stat(path("windir/WIN.INI").c_str(), &after), 0);
    // A write that goes through a new file would change the inode, even with identical content.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
}

}  // namespace
