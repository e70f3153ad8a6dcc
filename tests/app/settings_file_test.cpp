// The settings file through the real profile functions in a temporary Windows directory.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "platform/file_replacement.h"
#include "platform/forms/msgbox.h"
#include "platform/profile.h"
#include "settings/settings_file.h"

#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Splits text at line feeds and drops the empty lines, so comparisons depend on the content and
// order of lines but not on blank lines between sections or the kind of line end. Lines holding
// only spaces are kept.
std::vector<std::string> nonBlankLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The carriage return goes before the test for emptiness, so a blank line ending in CR LF
        // is dropped as well.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// These tests call LoadSettings and SaveSettings directly and look at the shared state, without
// starting the program or opening its window.
class SettingsFileTest : public ProgramFixture {
protected:
    fs::path iniPath() const { return windowsDirectory() / "MURALO.INI"; }
};

TEST_F(SettingsFileTest, NoFileGivesTheDefaultsAndCreatesNothing)
{
    // A value left from before must be overwritten by the load, not merely left alone when the key
    // is missing.
    DataPath = "stale";
    LoadSettings();
    EXPECT_EQ(DataPath, "");
    EXPECT_EQ(ImageValue, 0);
    EXPECT_EQ(LayoutFlags[0], True);
    // Just one layout flag may be set, the one at the index in ImageValue, so the other five are
    // checked as well.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(LayoutFlags[i], False) << "layout " << i;
    EXPECT_EQ(SlideShowTime, 1);
    EXPECT_EQ(EnvFlags[0], 0);
    EXPECT_EQ(EnvFlags[1], 0);
    EXPECT_EQ(EnvFlags[2], 0);
    EXPECT_EQ(EnvFlags[3], 0) << "pictures stretched to their controls";
    EXPECT_EQ(MainLeft, 0);
    EXPECT_EQ(MainTop, 0);
    // Loading must not write: the file first comes into being with a save.
    EXPECT_FALSE(fs::exists(iniPath()));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(SettingsFileTest, SaveFromNothingWritesTheExampleLinesInOrder)
{
    // The trailing backslash is dropped on saving, so the file gets C:\WINDOWS.
    DataPath = "C:\\WINDOWS\\";
    ImageValue = 2;
    SlideShowTime = 5;
    // The array's order is not the file's: index 1 is SlideShowRandom, and the zero at index 2
    // comes out as SlideShowRepeat.
    EnvFlags = {1, 1, 0, 1};
    MainLeft = 1440;
    // A negative number shows the sign rule of the file: a blank stands where the minus would be,
    // so 1440 is written as "= 1440" and -120 as "=-120".
    MainTop = -120;
    FileType = 1;
    SaveSettings();

    // FileType, KeepAspect and Language are written last, after the window's position, into
    // their own section; Language is empty unless the user chose one.
    const std::vector<std::string> expected = {
        "[Environment]",    "DataPath=C:\\WINDOWS", "ImageValue= 2",
        "SlideShowTime= 5", "SlideShowRandom= 1",   "SlideShowRepeat= 0",
        "ProfileChange= 1", "FileType= 1",          "KeepAspect= 1",
        "Language=",        "[WindowPosition]",     "MainLeft= 1440",
        "MainTop=-120",
    };
    EXPECT_EQ(nonBlankLines(readFile(iniPath())), expected);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(SettingsFileTest, WhatIsSavedReadsBackTheSame)
{
    // The one value that does not come back as it was: a drive's root loses its backslash in the
    // file and is read as "C:".
    DataPath = "C:\\";
    ImageValue = 4;
    SlideShowTime = 60;
    EnvFlags = {0, 1, 1, 1};
    MainLeft = -300;
    MainTop = 4500;
    SaveSettings();
    // The line feed in the searched text matters, since without it "DataPath=C:\" would match too.
    EXPECT_NE(readFile(iniPath()).find("DataPath=C:\n"), std::string::npos)
        << "a drive's root is stored without its backslash";

    // Clears the values in memory, so that what is checked below can come from nowhere but the
    // file.
    ResetSharedState();
    LoadSettings();
    EXPECT_EQ(DataPath, "C:");
    EXPECT_EQ(ImageValue, 4);
    EXPECT_EQ(LayoutFlags[4], True);
    EXPECT_EQ(LayoutFlags[0], False);
    EXPECT_EQ(SlideShowTime, 60);
    EXPECT_EQ(EnvFlags[0], 0);
    EXPECT_EQ(EnvFlags[1], 1);
    EXPECT_EQ(EnvFlags[2], 1);
    EXPECT_EQ(EnvFlags[3], 1);
    EXPECT_EQ(MainLeft, -300);
    EXPECT_EQ(MainTop, 4500);
}

TEST_F(SettingsFileTest, AFailedFirstWriteShowsTheMessageOnceAndWritesNothing)
{
    DataPath = "C:\\PICS\\";
    SetProfileWriteFaultForTesting(true);
    SaveSettings();
    // The fault is lifted before the checks, so that a failing assertion that leaves the test
    // cannot leave it switched on.
    SetProfileWriteFaultForTesting(false);

    // Fatal on a wrong count, because the lines below index the first message. One message is
    // expected although the save has many keys to write.
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].prompt, "環境設定を初期化ファイルに保存できませんでした");
    EXPECT_EQ(RecordedMessageBoxes()[0].title, "エラー");
    EXPECT_EQ(RecordedMessageBoxes()[0].style, 48);
    EXPECT_FALSE(fs::exists(iniPath()));
}

TEST_F(SettingsFileTest, AReadOnlyFileKeepsItsBytesAndTheMessageComesOnce)
{
    writeSettings("[Environment]\nImageValue= 3\n");
    // Only the file loses its write permission. The directory stays writable, and there a rename
    // could still replace the file, so the save itself has to respect the file's mode.
    fs::permissions(iniPath(), fs::perms::owner_read | fs::perms::group_read);
    // Differs from what the file holds, so a save that went through after all would change the
    // bytes compared below.
    DataPath = "C:\\PICS\\";
    SaveSettings();
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(readFile(iniPath()), "[Environment]\nImageValue= 3\n");
}

// A settings file near its size limit, nearly all of it the user's own lines: the save reads and
// replaces it once for all its keys, and keeps every other byte.
TEST_F(SettingsFileTest, AFileNearItsSizeLimitIsReadAndReplacedOnceBySave)
{
    std::string user = "; the user's own\n[UserNotes]\n";
    // Stops within one short line of 4096 bytes below the limit, which leaves room for the keys
    // and the section that the save adds.
    for (int i = 0; user.size() < kMaxProfileFileSize - 4096; ++i)
        user += "Note" + std::to_string(i) + "=a line of the user's own\n";
    writeSettings("[Environment]\nDataPath=C:\\OLD\nImageValue= 1\n" + user);
    DataPath = "C:\\PICS\\";
    ImageValue = 3;
    MainLeft = 720;
    // Both counters are running totals, so the values before the save are kept and differences are
    // compared. The file was written through a plain stream, outside the functions that count.
    const FileReplacementCounts before = FileReplacementCountsForTesting();
    const std::size_t readsBefore = ProfileFileReadsForTesting();

    SaveSettings();

    const FileReplacementCounts after = FileReplacementCountsForTesting();
    EXPECT_EQ(after.reads - before.reads, 1u) << "readings of the file under its lock";
    EXPECT_EQ(after.renames - before.renames, 1u) << "replacements of the file";
    // The one reading happens under the lock as part of the replacement. A further one through the
    // ordinary profile reader would count here.
    EXPECT_EQ(ProfileFileReadsForTesting(), readsBefore) << "the save read the file besides";
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    const std::string saved = readFile(iniPath());
    EXPECT_TRUE(saved.starts_with("[Environment]\nDataPath=C:\\PICS\nImageValue= 3\n"));
    // Existing keys are changed where they stand, and missing keys of [Environment] go in ahead of
    // the user's section. The file had no [WindowPosition], so that section is added after the
    // user's last line, which is why the user's text must appear unbroken right before it.
    EXPECT_TRUE(saved.ends_with(user + "[WindowPosition]\nMainLeft= 720\nMainTop= 0\n"))
        << "the user's lines changed, or the position is not at the end";
}

// One line of a settings file and the values expected after loading it. Fields the line does not
// concern hold the defaults, so a row also shows that a bad value does not spill over into other
// settings.
struct HandEdited {
    const char* name;
    const char* line;
    int16_t imageValue;
    int32_t slideShowTime;
    int16_t random;
    float mainLeft;
};

// Lets GoogleTest print a row by its name in failure messages instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const HandEdited& row)
{
    return out << row.name;
}

class HandEditedSettingsTest : public SettingsFileTest,
                               public ::testing::WithParamInterface<HandEdited> {};

TEST_P(HandEditedSettingsTest, LoadsSoundValues)
{
    const HandEdited& row = GetParam();
    // A search from the end limited to position 0 is a test for a prefix: MainLeft lines go into
    // [WindowPosition], all others into [Environment].
    const std::string section =
        std::string(row.line).rfind("MainLeft", 0) == 0 ? "[WindowPosition]\n" : "[Environment]\n";
    writeSettings(section + row.line + "\n");
    LoadSettings();
    EXPECT_EQ(ImageValue, row.imageValue);
    // Counts the flags equal to True, then checks that the one found belongs to ImageValue. This
    // must hold for refused values too, where the layout falls back to 0.
    int trueFlags = 0;
    for (int i = 0; i < LayoutCount; ++i)
        trueFlags += LayoutFlags[i] == True ? 1 : 0;
    EXPECT_EQ(trueFlags, 1);
    EXPECT_EQ(LayoutFlags[ImageValue], True);
    EXPECT_EQ(SlideShowTime, row.slideShowTime);
    EXPECT_EQ(EnvFlags[1], row.random);
    EXPECT_EQ(MainLeft, row.mainLeft);
}

// Values out of range are treated differently by key. A layout outside 0 to 4 becomes 0, even 5,
// for which LayoutFlags has an entry. An interval of 75 is held to 60, while zero, negative,
// unreadable or overflowing ones become 1. A flag is on for 1 alone, so 2 and -1 are off. The
// position 1e30 is read as 1, the exponent being ignored.
INSTANTIATE_TEST_SUITE_P(
    Values, HandEditedSettingsTest,
    ::testing::Values(HandEdited{"LayoutWithBlank", "ImageValue= 2", 2, 1, 0, 0},
                      HandEdited{"LayoutWithoutBlank", "ImageValue=2", 2, 1, 0, 0},
                      HandEdited{"LayoutRoundsHalfToEven", "ImageValue=2.5", 2, 1, 0, 0},
                      HandEdited{"LayoutTooLarge", "ImageValue=99999999", 0, 1, 0, 0},
                      HandEdited{"LayoutFive", "ImageValue=5", 0, 1, 0, 0},
                      HandEdited{"LayoutNegative", "ImageValue=-1", 0, 1, 0, 0},
                      HandEdited{"IntervalText", "SlideShowTime=abc", 0, 1, 0, 0},
                      HandEdited{"IntervalZero", "SlideShowTime=0", 0, 1, 0, 0},
                      HandEdited{"IntervalNegative", "SlideShowTime=-5", 0, 1, 0, 0},
                      HandEdited{"IntervalTooLong", "SlideShowTime=75", 0, 60, 0, 0},
                      HandEdited{"IntervalBeyond32Bits", "SlideShowTime=99999999999", 0, 1, 0, 0},
                      HandEdited{"FlagTwo", "SlideShowRandom=2", 0, 1, 0, 0},
                      HandEdited{"FlagMinusOne", "SlideShowRandom=-1", 0, 1, 0, 0},
                      HandEdited{"FlagOn", "SlideShowRandom= 1", 0, 1, 1, 0},
                      HandEdited{"PositionWithExponent", "MainLeft=1e30", 0, 1, 0, 1},
                      HandEdited{"PositionNegative", "MainLeft=-120", 0, 1, 0, -120}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, ALongPictureDirectoryIsReadWhole)
{
    std::string path = "C:\\";
    // The size counts bytes. Each round adds two characters of three UTF-8 bytes, so the path
    // grows from 3 to 303 bytes and ends on a whole character, beyond the 254 that the first
    // buffer holds.
    while (path.size() < 300)
        path += "壁紙";
    writeSettings("[Environment]\nDataPath=" + path + "\n");
    LoadSettings();
    EXPECT_EQ(DataPath, path);
}

// A path length to try; the bytes include the leading "C:\".
struct DataPathLength {
    const char* name;
    size_t bytes;
    bool whole;  // read as it stands; else refused, as if missing
};

// Read whole however long it is, up to what the largest buffer of the API holds; a longer one
// is refused as a whole, never cut (a cut path names another directory).
TEST_F(SettingsFileTest, APictureDirectoryIsReadWholeOrNotAtAll)
{
    // A value that fills the buffer cannot be told from one that was cut to fit. So 32766 bytes
    // are refused although the largest buffer has room for them, and 32765 is the longest
    // accepted. The lengths 254 and 255 stand on either side of the same border for the first
    // buffer, where the answer is a larger buffer instead of a refusal.
    const DataPathLength cases[] = {
        {"fills the first buffer but its terminator", 254, true},
        {"one byte past the first buffer", 255, true},
        {"past the second buffer", 5000, true},
        {"the longest the largest buffer holds, but it fills it", 32766, false},
        {"one byte longer than that", 32767, false},
        {"far longer", 70000, false},
        {"the longest that is read", 32765, true},
    };
    for (const DataPathLength& c : cases) {
        std::string path = "C:\\";
        // The letter depends on the offset, so a path with a piece missing or shifted would not
        // compare equal. Offsets ending in 99 get a backslash; the path of 5000 bytes therefore
        // ends in one, which loading must keep, since only saving drops it.
        while (path.size() < c.bytes)
            path += path.size() % 100 == 99 ? '\\' : char('A' + path.size() % 26);
        writeSettings("[Environment]\nDataPath=" + path + "\nImageValue= 2\n");
        // Without this a path from the row before could pass for one that was just read.
        ResetSharedState();
        LoadSettings();
        EXPECT_EQ(DataPath, c.whole ? path : "") << c.name;
        // The key after the path must still be read when the path is refused.
        EXPECT_EQ(ImageValue, 2) << c.name;
    }
}

TEST_F(SettingsFileTest, LoadSettingsReadsTheFileOnce)
{
    std::string content = "[Environment]\nDataPath=C:\\PICS\nImageValue= 3\nSlideShowTime= 9\n";
    content += "SlideShowRandom= 1\nSlideShowRepeat= 1\nProfileChange= 1\n";
    content += "[WindowPosition]\nMainLeft= 1440\nMainTop=-120\n";
    writeSettings(content);
    // The counter runs on through the whole process, so only the difference tells how often this
    // load read the file. Eight keys in two sections have to come from that one reading.
    const std::size_t before = ProfileFileReadsForTesting();
    LoadSettings();
    EXPECT_EQ(ProfileFileReadsForTesting() - before, 1u);
    EXPECT_EQ(DataPath, "C:\\PICS");
    EXPECT_EQ(ImageValue, 3);
    EXPECT_EQ(SlideShowTime, 9);
    // A flag loads as 0 or 1, so a sum of 3 means that all three are on.
    EXPECT_EQ(EnvFlags[0] + EnvFlags[1] + EnvFlags[2], 3);
    EXPECT_EQ(MainLeft, 1440);
    EXPECT_EQ(MainTop, -120);
}

TEST_F(SettingsFileTest, AnEmptyDataPathIsLikeAMissingOne)
{
    // The second key shows that the empty value ends at its own line and does not swallow the next
    // one.
    writeSettings("[Environment]\nDataPath=\nImageValue= 1\n");
    LoadSettings();
    EXPECT_EQ(DataPath, "");
    EXPECT_EQ(ImageValue, 1);
}

}  // namespace

// A line for the FileType key and the choice expected from it.
struct FileTypeLine {
    const char* name;
    const char* line;  // in [Environment]; empty for no key
    int16_t fileType;
};

class FileTypeSettingTest : public SettingsFileTest,
                            public ::testing::WithParamInterface<FileTypeLine> {};

// Only 0 and 1 are choices; everything else keeps the gallery on bitmaps.
TEST_P(FileTypeSettingTest, ReadsTheChoiceOrBitmaps)
{
    const FileTypeLine& row = GetParam();
    writeSettings(std::string("[Environment]\n") + row.line + "\n");
    // Neither of the valid choices, so a load that left the variable untouched would fail in every
    // row.
    FileType = 7;
    LoadSettings();
    EXPECT_EQ(FileType, row.fileType);
}

// The halves pin down the rounding: 0.5 goes to 0, where rounding up would give 1, and 1.5 goes to
// 2, where cutting off would give 1. Since 2 is no choice, it falls back to 0. 65537 is 65536 + 1,
// so squeezing it into 16 bits before the range check would wrongly give 1.
INSTANTIATE_TEST_SUITE_P(
    Values, FileTypeSettingTest,
    ::testing::Values(FileTypeLine{"Missing", "", 0}, FileTypeLine{"Bitmaps", "FileType= 0", 0},
                      FileTypeLine{"AllWithBlank", "FileType= 1", 1},
                      FileTypeLine{"AllWithoutBlank", "FileType=1", 1},
                      FileTypeLine{"Two", "FileType= 2", 0},
                      FileTypeLine{"MinusOne", "FileType=-1", 0},
                      FileTypeLine{"Text", "FileType=all", 0},
                      FileTypeLine{"HalfRoundsToEven", "FileType=0.5", 0},
                      FileTypeLine{"OneAndAHalfRoundsToTwo", "FileType=1.5", 0},
                      FileTypeLine{"TooLarge", "FileType=65537", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A line for the KeepAspect key and the flag expected from it.
struct KeepAspectLine {
    const char* name;
    const char* line;  // in [Environment]; empty for no key
    int16_t flag;
};

class KeepAspectSettingTest : public SettingsFileTest,
                              public ::testing::WithParamInterface<KeepAspectLine> {};

// A flag like the others: 1 is on, anything else off.
TEST_P(KeepAspectSettingTest, ReadsOnOrOff)
{
    const KeepAspectLine& row = GetParam();
    // The key before it is on in each row, so the last check shows that a bad KeepAspect leaves
    // its neighbour alone.
    writeSettings(std::string("[Environment]\nSlideShowRandom= 1\n") + row.line + "\n");
    // Not a value a flag can load as, so the load must set it even when the key is missing.
    EnvFlags[EnvKeepAspect] = 7;
    LoadSettings();
    EXPECT_EQ(EnvFlags[EnvKeepAspect], row.flag);
    EXPECT_EQ(EnvFlags[EnvRandomOrder], 1);
}

// As with FileType, 1.5 rounds to 2 and 65537 would become 1 if cut to 16 bits; both must read as
// off.
INSTANTIATE_TEST_SUITE_P(
    Values, KeepAspectSettingTest,
    ::testing::Values(KeepAspectLine{"Missing", "", 0}, KeepAspectLine{"Off", "KeepAspect= 0", 0},
                      KeepAspectLine{"OnWithBlank", "KeepAspect= 1", 1},
                      KeepAspectLine{"OnWithoutBlank", "KeepAspect=1", 1},
                      KeepAspectLine{"Two", "KeepAspect= 2", 0},
                      KeepAspectLine{"MinusOne", "KeepAspect=-1", 0},
                      KeepAspectLine{"Text", "KeepAspect=yes", 0},
                      KeepAspectLine{"OneAndAHalfRoundsToTwo", "KeepAspect=1.5", 0},
                      KeepAspectLine{"TooLarge", "KeepAspect=65537", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The choice survives a save and a fresh start.
TEST_F(SettingsFileTest, TheFileTypeSurvivesARestart)
{
    // The order matters: bitmaps are also the default, so saving them first would prove nothing.
    // Saved second, they have to replace the other choice already in the file.
    for (const int16_t choice : {FileTypeAllPictures, FileTypeBitmaps}) {
        FileType = choice;
        DataPath = "C:\\PICS\\";
        SaveSettings();
        ResetSharedState();
        LoadSettings();
        EXPECT_EQ(FileType, choice);
    }
}

// Unlike the rows above, this one holds the whole content of the file with its section line, so
// that the spelling of the section can vary too.
struct LanguageLine {
    const char* name;
    const char* lines;  // the file's content
    const char* language;
};

class LanguageSettingTest : public SettingsFileTest,
                            public ::testing::WithParamInterface<LanguageLine> {};

// The language is read as the user wrote it, the profile functions' blanks and quotes aside,
// and comes back the same after a save and a fresh start.
TEST_P(LanguageSettingTest, ReadsTheLanguageAndKeepsItOverASave)
{
    const LanguageLine& row = GetParam();
    writeSettings(row.lines);
    // Rows without a language must clear this, not just leave it.
    Language = "stale";
    LoadSettings();
    EXPECT_EQ(Language, row.language);
    SaveSettings();
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // Forgets the language in memory, so the second check depends on what the save wrote.
    ResetSharedState();
    LoadSettings();
    EXPECT_EQ(Language, row.language);
}

// The quotes and outer blanks are gone after the first load, and the value must then survive the
// save without them. The list row writes its section and key in small letters, which must match
// all the same. The first row is an empty file, not a missing one.
INSTANTIATE_TEST_SUITE_P(
    Values, LanguageSettingTest,
    ::testing::Values(LanguageLine{"Missing", "", ""},
                      LanguageLine{"Empty", "[Environment]\nLanguage=\n", ""},
                      LanguageLine{"German", "[Environment]\nLanguage=de\n", "de"},
                      LanguageLine{"BlanksAround", "[Environment]\nLanguage=  fr  \n", "fr"},
                      LanguageLine{"Quoted", "[Environment]\nLanguage=\"ja\"\n", "ja"},
                      LanguageLine{"AList", "[environment]\nlanguage=pt:en\n", "pt:en"},
                      LanguageLine{"ALocaleName", "[Environment]\nLanguage=de_DE.UTF-8\n",
                                   "de_DE.UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });
