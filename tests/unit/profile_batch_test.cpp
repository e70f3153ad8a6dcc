// Profile writes kept by a batch and made together: each file read and replaced once, with the
// same bytes as the writes one by one would leave, and nothing of it before the commit.

#include "platform/file_replacement.h"
#include "platform/profile.h"
#include "platform/winapi.h"

#include "platform_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Runs one list of profile writes both directly and through a ProfileWriteBatch, and compares the
// files left in the temporary Windows directory. While a batch object lives,
// WritePrivateProfileString only accepts or refuses a write, and commit() puts the accepted ones
// into their files. The fixture starts each test with a WIN.INI and no MURALO.INI, so replacing
// and creating a file are both covered. The remaining tests cover refused writes, a commit that
// fails for one file or for both, and a batch closed without a commit.
struct Write {
    const char* section;
    const char* key;
    const char* value;
    const char* file;
};

// Keys of two files, new and existing, in a new section and in one of the user's own.
const std::vector<Write> kWrites = {
    {"Desktop", "Wallpaper", "C:\\PICS\\SEA.BMP", "WIN.INI"},
    {"Environment", "DataPath", "C:\\PICS", "MURALO.INI"},
    {"desktop", "TileWallpaper", "1", "WIN.INI"},
    {"Environment", "ImageValue", " 2", "MURALO.INI"},
    {"New", "Key", "ends in a blank ", "WIN.INI"},
    {"Desktop", "Wallpaper", "C:\\PICS\\SUN.BMP", "WIN.INI"},
};

// The comment line, Pattern and the Other section are named by no write, so they show whether
// foreign lines survive; Wallpaper is the value that gets replaced.
const std::string kUserWinIni = "; the user's own\r\n[Desktop]\r\nPattern=(None)\r\n"
                                "Wallpaper=old.bmp\r\n[Other]\r\nKept=yes\r\n";

class ProfileBatchTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        // The base must run first: it makes the root and points MURALO_WINDIR into it, which the
        // paths below rely on.
        PlatformFixture::SetUp();
        makeDir("windir/dosdevices");
        writeFile("windir/WIN.INI", kUserWinIni);
    }
    void TearDown() override
    {
        // The base fixture does not restore this switch, so it is cleared here even when a test
        // ends early.
        SetProfileWriteFaultForTesting(false);
        PlatformFixture::TearDown();
    }

    // Adds up the return values, 1 for a write taken and 0 for one refused, so a full list of six
    // gives 6.
    static int writeAll(const std::vector<Write>& writes)
    {
        int taken = 0;
        for (const Write& w : writes)
            taken += WritePrivateProfileString(w.section, w.key, w.value, w.file);
        return taken;
    }

    std::string read(const char* section, const char* key, const char* file)
    {
        char buffer[256];
        // The default text tells an absent key from an empty value, and the returned count sets
        // the length of the string.
        const int16_t count =
            GetPrivateProfileString(section, key, "<missing>", buffer, sizeof buffer, file);
        return std::string(buffer, size_t(count));
    }
};

TEST_F(ProfileBatchTest, AFileIsReadAndReplacedOnceWithWhatTheWritesOneByOneLeave)
{
    // One by one first, for the bytes the batch must leave; then the same from the start.
    ASSERT_EQ(writeAll(kWrites), int(kWrites.size()));
    const std::string winIni = readFile("windir/WIN.INI");
    const std::string muraloIni = readFile("windir/MURALO.INI");
    // Back to the starting state, or the batch would run over files that already hold its keys.
    writeFile("windir/WIN.INI", kUserWinIni);
    std::filesystem::remove(path("windir/MURALO.INI"));

    // The counts include the direct writes above, so only the differences are compared.
    const FileReplacementCounts before = FileReplacementCountsForTesting();
    {
        ProfileWriteBatch batch;
        EXPECT_EQ(writeAll(kWrites), int(kWrites.size()));
        EXPECT_EQ(readFile("windir/WIN.INI"), kUserWinIni) << "written before the commit";
        EXPECT_FALSE(exists("windir/MURALO.INI")) << "made before the commit";
        // A read during the batch sees the file, not the kept writes.
        EXPECT_EQ(read("Desktop", "Wallpaper", "WIN.INI"), "old.bmp");
        EXPECT_TRUE(batch.commit());
    }
    const FileReplacementCounts after = FileReplacementCountsForTesting();
    EXPECT_EQ(after.renames - before.renames, 2u) << "one replacement of each file";
    EXPECT_EQ(after.reads - before.reads, 1u) << "one reading of WIN.INI; MURALO.INI was new";
    // Wallpaper is written twice, SEA.BMP and then SUN.BMP, so equal bytes also show that the
    // order of the writes was kept.
    EXPECT_EQ(readFile("windir/WIN.INI"), winIni);
    EXPECT_EQ(readFile("windir/MURALO.INI"), muraloIni);
}

TEST_F(ProfileBatchTest, AWriteThatCannotBeMadeIsRefusedAtOnceAndTheOthersStillAre)
{
    // A FIFO is not a regular file, so a write aimed at it has to be refused.
    ASSERT_EQ(mkfifo(path("windir/FIFO.INI").c_str(), 0644), 0);
    ProfileWriteBatch batch;
    EXPECT_EQ(WritePrivateProfileString("Desktop", "Wall=paper", "a", "WIN.INI"), 0);
    EXPECT_EQ(WritePrivateProfileString("Desktop", "Wallpaper", "a\nb", "WIN.INI"), 0);
    EXPECT_EQ(WritePrivateProfileString("Desktop", "Wallpaper", "a", "FIFO.INI"), 0);
    EXPECT_EQ(WritePrivateProfileString("Desktop", "Wallpaper", "new.bmp", "WIN.INI"), 1);
    // The three refusals above were reported by their own calls and do not make the commit fail.
    EXPECT_TRUE(batch.commit());
    EXPECT_EQ(read("Desktop", "Wallpaper", "WIN.INI"), "new.bmp");
    EXPECT_EQ(read("Other", "Kept", "WIN.INI"), "yes");
}

// What happens between the writes and the commit.
enum class BeforeCommit { FileMadeReadOnly, WriteFaultOn };

struct CommitFailure {
    const char* name;
    BeforeCommit change;
};

const CommitFailure kCommitFailures[] = {
    {"the file became read-only", BeforeCommit::FileMadeReadOnly},
    {"the write fault came on", BeforeCommit::WriteFaultOn},
};

// Another file of the batch still takes its own keys where it can.
TEST_F(ProfileBatchTest, ACommitThatCannotReplaceAFileWritesNoneOfItsKeys)
{
    for (const CommitFailure& failure : kCommitFailures) {
        writeFile("windir/WIN.INI", kUserWinIni);
        std::filesystem::remove(path("windir/MURALO.INI"));
        ProfileWriteBatch batch;
        ASSERT_EQ(writeAll(kWrites), int(kWrites.size())) << failure.name;
        if (failure.change == BeforeCommit::FileMadeReadOnly)
            chmod(path("windir/WIN.INI").c_str(), 0444);
        else
            SetProfileWriteFaultForTesting(true);
        EXPECT_FALSE(batch.commit()) << failure.name;
        EXPECT_EQ(readFile("windir/WIN.INI"), kUserWinIni) << failure.name;
        // The read-only mode stops WIN.INI alone, so MURALO.INI is still made; the write fault
        // stops both files.
        EXPECT_EQ(exists("windir/MURALO.INI"), failure.change == BeforeCommit::FileMadeReadOnly)
            << failure.name;
        SetProfileWriteFaultForTesting(false);
        // Without write permission, writeFile could not reset WIN.INI in the next round.
        chmod(path("windir/WIN.INI").c_str(), 0644);
    }
}

TEST_F(ProfileBatchTest, ABatchClosedWithoutItsCommitWritesNothing)
{
    {
        ProfileWriteBatch batch;
        ASSERT_EQ(writeAll(kWrites), int(kWrites.size()));
    }
    EXPECT_EQ(readFile("windir/WIN.INI"), kUserWinIni);
    EXPECT_FALSE(exists("windir/MURALO.INI"));
    // An empty batch commits successfully, and would expose writes left over from the closed one.
    ProfileWriteBatch next;
    EXPECT_TRUE(next.commit());
    EXPECT_EQ(readFile("windir/WIN.INI"), kUserWinIni) << "the next batch wrote the old keys";
}

}  // namespace
