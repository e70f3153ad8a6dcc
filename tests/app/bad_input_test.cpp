// Bad input met by the real program: hand-edited settings files and ones that are not files,
// odd picture directories, paths longer than their buffers, several instances ended together
// and missing or vanishing desktops. Every row ends with the program still running (or ended as it
// should), the right message, and no file changed that should not be.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "gallery/file_list.h"
#include "gallery/page.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "settings/settings_file.h"
#include "ui/form1.h"
#include "tools/bmp_headers.h"
#include "tools/picture_files.h"
#include "ui/form3.h"
#include "find_on_path.h"
#include "started_program.h"
#include "x_server.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Each test builds its bad input on disk first, starts the program, and then compares the shared
// settings, the recorded message boxes and the files left behind. Most run the program inside the
// test process through ProgramFixture, where the settings are globals that outlive it, so a second
// start or load is preceded by ResetSharedState. Tests about ends at logout, loaded libraries and
// leftover processes start the real executables with StartedProgram instead. The tables hold
// functions that make the input, since the directories are known only once a test runs.
extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kNoPictures = "壁紙ファイルがありません";
const char* const kRefused = "壁紙を表示することが出来ません";

// Keeps the prompts in the order they were shown. Comparing the whole vector with an expected one
// therefore checks the wording and the number of messages at once: an extra box fails the test
// just as a missing one does.
std::vector<std::string> prompts()
{
    std::vector<std::string> texts;
    for (const RecordedMessage& message : RecordedMessageBoxes())
        texts.push_back(message.prompt);
    return texts;
}

// ---- settings files -------------------------------------------------------------------------

struct SettingsRow {
    const char* name;
    // Called by the test with the picture directory as a DOS path; a row whose directory is meant
    // to be out of reach ignores the argument.
    std::function<std::string(const std::string& pics)> content;
    // This value is checked twice: after start-up, and again once the program has saved and the
    // file has been loaded afresh.
    int16_t imageValue;
    int32_t slideShowTime;
    float mainLeft;
    bool picturesFound;  // the picture directory of the row is reachable
};

// googletest finds this operator when it prints a parameter, so a failure names the row instead of
// dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SettingsRow& row)
{
    return out << row.name;
}

// The seed is fixed and the standard defines the sequence of mt19937, so the 4096 bytes are the
// same on every run and a failure can be repeated.
std::string junk()
{
    std::mt19937 random(20261220);
    std::string bytes(4096, '\0');
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

// The body must end its own lines: a second section is simply appended behind the result, and its
// header has to begin a line.
std::string env(const std::string& body)
{
    return "[Environment]\n" + body;
}

// The four values after each function are the layout, the interval, the left position and whether
// pictures are found. A layout of 0 and an interval of 1 are what LoadSettings falls back to, so a
// row expecting other numbers proves that its keys were really read.
const SettingsRow kSettingsRows[] = {
    {"BinaryJunk", [](const std::string&) { return junk(); }, 0, 1, 0, false},
    {"LineOfOneMebibyte",
     [](const std::string& pics) {
         // The junk value is 1,048,576 bytes on one line and stands before the real keys, so they
         // are found only if the reader gets past the whole line.
         return env("Junk=" + std::string(1 << 20, 'x') + "\nDataPath=" + pics +
                    "\nImageValue= 2\n");
     },
     2, 1, 0, true},
    {"DuplicateSectionsAndKeys",
     [](const std::string& pics) {
         // The first match wins for keys and for sections alike: layout 1 is expected, not 4 or 3.
         // The interval stays at 1 although the second section says 9, because the search does not
         // go on into a later section of the same name.
         return env("DataPath=" + pics + "\nImageValue= 1\nImageValue= 4\n") +
             "[Environment]\nImageValue= 3\nSlideShowTime= 9\n";
     },
     1, 1, 0, true},
    {"ByteOrderMark",
     [](const std::string& pics) {
         // The three bytes of the mark stand directly before the bracket of the section header,
         // which must still be recognised as one.
         return "\xEF\xBB\xBF" + env("DataPath=" + pics + "\nImageValue= 3\n");
     },
     3, 1, 0, true},
    {"CarriageReturnsOnly",
     [](const std::string& pics) {
         // Lone carriage returns end the lines here. The 7 of the last key shows that the text was
         // split at them and not taken as one long line.
         return "[Environment]\rDataPath=" + pics + "\rImageValue= 1\rSlideShowTime= 7\r";
     },
     1, 7, 0, true},
    {"LayoutHuge",
     [](const std::string& pics) { return env("DataPath=" + pics + "\nImageValue=99999999\n"); }, 0,
     1, 0, true},
    {"LayoutFive",
     [](const std::string& pics) { return env("DataPath=" + pics + "\nImageValue=5\n"); }, 0, 1, 0,
     true},
    {"LayoutNegative",
     [](const std::string& pics) { return env("DataPath=" + pics + "\nImageValue=-1\n"); }, 0, 1, 0,
     true},
    {"IntervalZero",
     [](const std::string& pics) { return env("DataPath=" + pics + "\nSlideShowTime=0\n"); }, 0, 1,
     0, true},
    {"IntervalNegative",
     [](const std::string& pics) { return env("DataPath=" + pics + "\nSlideShowTime=-5\n"); }, 0, 1,
     0, true},
    {"IntervalHuge",
     [](const std::string& pics) {
         // 99999999999 does not fit 32 bits, so LoadSettings takes the default of 1 before it
         // clamps. It does not become the longest interval.
         return env("DataPath=" + pics + "\nSlideShowTime=99999999999\n");
     },
     0, 1, 0, true},
    {"PositionWithExponent",
     [](const std::string& pics) {
         // The expected position is 1, so reading the number stops at the letter. 1e30 itself is
         // finite in single precision and would have passed the check in readPosition.
         return env("DataPath=" + pics + "\n") + "[WindowPosition]\nMainLeft=1e30\n";
     },
     0, 1, 1, true},
    {"LongMultiByteDirectory",
     [](const std::string&) {
         // The path grows by 6 bytes of UTF-8 a turn from 7 and ends at 301. That fills the first
         // buffer of readDataPath, so the second, of 4096, has to deliver it. The directory does
         // not exist, hence the message about missing pictures.
         std::string path = "C:\\tmp\\";
         while (path.size() < 300)
             path += "壁紙";
         return env("DataPath=" + path + "\n");
     },
     0, 1, 0, false},
    {"DanglingDrive", [](const std::string&) { return env("DataPath=Q:\\PICS\n"); }, 0, 1, 0,
     false},
    {"SixteenMillionEmptyLines",
     [](const std::string& pics) {
         // 16,000,000 line ends and the few keys stay below 16,777,216 bytes, the size that the
         // BeyondTheSizeLimit row further down exceeds. This file must therefore still be read,
         // and saved as well.
         return env("DataPath=" + pics + "\nImageValue= 2\n") + std::string(16'000'000, '\n');
     },
     2, 1, 0, true},
    {"DataPathBeyondTheLargestBuffer",
     [](const std::string&) {
         // With 40,003 bytes the path fills even the largest buffer, 32767, so readDataPath gives
         // the empty text and the Windows directory is used. The layout beside it is still taken
         // from the file.
         return env("DataPath=C:\\" + std::string(40000, 'x') + "\nImageValue= 2\n");
     },
     2, 1, 0, false},
};

class BadSettingsTest : public ProgramFixture, public ::testing::WithParamInterface<SettingsRow> {};

// The program goes through a whole life here: start on the bad file, comparison with the row,
// leaving by Command2, which saves, and a fresh load of what was saved.
TEST_P(BadSettingsTest, StartsWithSoundValuesAndLeavesASoundFile)
{
    const SettingsRow& row = GetParam();
    writePictures(4);
    fs::create_directories(windowsDirectory() / "dosdevices");
    // The drives are links: c: leads to the root, so a DOS path on it reaches real directories,
    // while q: points at nothing and gives the dangling drive of its row.
    fs::create_directory_symlink("/", windowsDirectory() / "dosdevices" / "c:");
    fs::create_directory_symlink("/nonexistent-muralo-drive",
                                 windowsDirectory() / "dosdevices" / "q:");
    const std::string content = row.content(dosPath(pictureDirectory()));
    writeSettings(content);
    const fs::path ini = windowsDirectory() / "MURALO.INI";

    startProgram();
    ASSERT_NE(form1, nullptr);
    EXPECT_FALSE(ProgramEnded());
    // This has to come before Command2 is pressed, because leaving the program rewrites the file.
    EXPECT_EQ(readFile(ini), content) << "start-up reads the file and never writes it";
    EXPECT_EQ(ImageValue, row.imageValue);
    EXPECT_EQ(LayoutFlags[ImageValue], True);
    EXPECT_EQ(SlideShowTime, row.slideShowTime);
    EXPECT_EQ(MainLeft, row.mainLeft);
    EXPECT_EQ(FileCount, row.picturesFound ? 4 : 0);
    if (row.picturesFound)
        EXPECT_TRUE(RecordedMessageBoxes().empty());
    else
        EXPECT_EQ(prompts(), std::vector<std::string>{kNoPictures});

    // Copied now because ResetSharedState and LoadSettings below replace the global.
    const std::string dataPath = DataPath;
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
    endProgram();

    // Without the reset, the values checked next could be those left over from the first start
    // instead of those read from the file.
    ResetSharedState();
    LoadSettings();
    // The window position is not compared again: SaveSettings may have replaced it with the place
    // of the main window itself.
    EXPECT_EQ(ImageValue, row.imageValue) << "what was saved reads back";
    // While the program runs the directory ends in a backslash. SaveSettings takes it off and
    // LoadSettings does not put it back, so it is added here for the comparison.
    EXPECT_EQ(DataPath + "\\", dataPath) << "the directory is saved whole";
}

// googletest builds the test names from the row names, which must therefore be unique and made of
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, BadSettingsTest, ::testing::ValuesIn(kSettingsRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- picture directories ---------------------------------------------------------------------

// A bitmap with a 40-byte header, as given: the pixels need not fit what the header says.
std::string bmpFile(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                    const std::vector<uint32_t>& palette, const std::string& pixels)
{
    BmpFields fields;
    fields.width = width;
    fields.height = height;
    fields.bitCount = bits;
    fields.compression = compression;
    // Without a palette this is 0, as in the 24-bit rows; in the palette rows it is 2, fewer than
    // the 256 that 8 bits can address.
    fields.colorsUsed = uint32_t(palette.size());
    fields.palette = palette;
    fields.pixels.assign(pixels.begin(), pixels.end());
    const std::vector<uint8_t> bytes = WriteBmp(fields);
    return std::string(bytes.begin(), bytes.end());
}

// Two colours, for the palette rows.
const std::vector<uint32_t> kTwoColours = {0x302010, 0x604050};

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller goes on. Binary mode keeps them as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

struct PictureRow {
    const char* name;
    std::function<void(const fs::path& dir)> make;  // makes B.BMP (or what the row is about)
    bool listed;                                    // B.BMP appears in the list
    // Looked at only when the file is listed; for an unlisted one the test returns before it.
    bool pictureShown;                              // its slot shows a picture
};

std::ostream& operator<<(std::ostream& out, const PictureRow& row)
{
    return out << row.name;
}

const PictureRow kPictureRows[] = {
    {"TruncatedHeader",
     [](const fs::path& d) {
         // The file header takes 14 bytes and the info header 40, so a cut at 30 ends the file 16
         // bytes into the info header.
         writeBytes(d / "B.BMP", bmpFile(8, 8, 24, kBmpRgb, {}, "").substr(0, 30));
     },
     true, false},
    {"TruncatedPixels",
     [](const fs::path& d) {
         // A row of 64 pixels at 24 bits takes 192 bytes and the picture 12,288; the 100 given do
         // not fill even one row.
         writeBytes(d / "B.BMP", bmpFile(64, 64, 24, kBmpRgb, {}, std::string(100, 'x')));
     },
     true, false},
    {"HugeHeader",
     [](const fs::path& d) {
         // The header asks for 300,000 bytes a row and 30,000,000,000 in all, more than 32 bits
         // can count, with 64 bytes behind it. The file must be refused without blocking the
         // gallery.
         writeBytes(d / "B.BMP", bmpFile(100000, 100000, 24, kBmpRgb, {}, std::string(64, 'x')));
     },
     true, false},
    {"PaletteIndexOutOfRange",
     [](const fs::path& d) {
         // The four pixels have the indexes 0, 1, 200 and 255, and the palette holds two colours.
         // The picture is shown all the same. The length is passed explicitly because the first
         // byte is a zero, which would otherwise end the string.
         writeBytes(d / "B.BMP",
                    bmpFile(4, 1, 8, kBmpRgb, kTwoColours, std::string("\x00\x01\xC8\xFF", 4)));
     },
     true, true},
    {"RunLengthPastThePicture",
     [](const fs::path& d) {
         // Three runs of 255 pixels meet a picture 4 wide and 2 high. Then 00 02 7F 7F moves the
         // position by 127 columns and 127 rows, another run of 255 follows there, and 00 01 ends
         // the bitmap. Whatever lies outside must be dropped and the picture still shown.
         writeBytes(
             d / "B.BMP",
             bmpFile(4, 2, 8, kBmpRle8, kTwoColours,
                     std::string("\xFF\x01\xFF\x01\xFF\x01\x00\x02\x7F\x7F\xFF\x01\x00\x01", 14)));
     },
     true, true},
    {"RunLengthClaimingMillionsOfBlankRows",
     [](const fs::path& d) {
         // The header claims 67,108,864 rows of one pixel, and the data is only the end-of-bitmap
         // mark. The cost of a careless decoder would come from the header alone.
         const std::string bytes =
             bmpFile(1, 67108864, 8, kBmpRle8, kTwoColours, std::string("\x00\x01", 2));
         // 14 and 40 bytes of headers, 8 of palette and 2 of data make 64. A failed ASSERT leaves
         // only this lambda, not the test that calls it.
         ASSERT_EQ(bytes.size(), 64u);
         writeBytes(d / "B.BMP", bytes);
     },
     true, true},
    {"ZeroBytes", [](const fs::path& d) { writeBytes(d / "B.BMP", ""); }, true, false},
    {"PngNamedBmp",
     [](const fs::path& d) {
         // The 16 bytes are the PNG signature, a chunk length of 13 and the chunk's name; the
         // count is given because zeros lie among them. The name puts the file into the list, but
         // its contents give no picture.
         writeBytes(d / "B.BMP",
                    std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + std::string(40, '\0'));
     },
     true, false},
    {"Fifo", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "B.BMP").c_str(), 0644), 0); }, false,
     false},
    {"LinkToCharacterDevice",
     [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "B.BMP"); }, false, false},
    {"LinkToPicture",
     [](const fs::path& d) {
         // The target has no bitmap extension, so only the link enters the list and the expected
         // count stays at 3.
         WriteSolidBmp(d / "real.dat", 8, 8, 0x336699);
         fs::create_symlink(d / "real.dat", d / "B.BMP");
     },
     true, true},
};

class BadPictureTest : public ProgramFixture, public ::testing::WithParamInterface<PictureRow> {};

// A.BMP and C.BMP enclose the odd file in the list. A picture in the last slot thus proves that
// loading went on after it.
TEST_P(BadPictureTest, TheGalleryGoesOnAndNothingBlocks)
{
    const PictureRow& row = GetParam();
    WriteSolidBmp(pictureDirectory() / "A.BMP", 8, 8, 0x102030);
    WriteSolidBmp(pictureDirectory() / "C.BMP", 8, 8, 0x405060);
    row.make(pictureDirectory());
    writeSettings(env("DataPath=" + dosPath(pictureDirectory()) + "\nImageValue= 0\n"));

    startProgram();
    ASSERT_NE(form1, nullptr);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    ASSERT_EQ(FileCount, row.listed ? 3 : 2);
    // FileList counts from 1 while the slots Img, Opt and Lbl count from 0, so this entry belongs
    // to slot 0.
    EXPECT_EQ(FileList[1], "A.BMP");
    EXPECT_FALSE(form1->Img[0].picture().isEmpty());
    // The slot of C.BMP in both cases: 2 when B.BMP is listed, 1 when it is not.
    const int last = FileCount - 1;
    EXPECT_FALSE(form1->Img[last].picture().isEmpty()) << "the pictures after it are shown";
    if (!row.listed)
        return;

    EXPECT_EQ(form1->Opt[1].caption(), "B.BMP");
    EXPECT_EQ(form1->Lbl[1].caption(), " 2/ 3");
    EXPECT_EQ(!form1->Img[1].picture().isEmpty(), row.pictureShown);
    // Setting the option chooses the picture as a click would, and the choice is applied at once.
    // A file the gallery could not show must be refused by the desktop too, with exactly one
    // message.
    form1->Opt[1].setValue(true);
    if (row.pictureShown) {
        EXPECT_NE(WallpaperApplied, 0);
        EXPECT_TRUE(RecordedMessageBoxes().empty());
    } else {
        EXPECT_EQ(WallpaperApplied, 0);
        EXPECT_EQ(prompts(), std::vector<std::string>{kRefused});
    }
    EXPECT_FALSE(ProgramEnded());
}

INSTANTIATE_TEST_SUITE_P(Rows, BadPictureTest, ::testing::ValuesIn(kPictureRows),
                         [](const auto& info) { return std::string(info.param.name); });

class PictureDirectoryTest : public ProgramFixture {
protected:
    // Six slots a page, or nine with layout 2.
    void start(int imageValue = 1)
    {
        writeSettings(env("DataPath=" + dosPath(pictureDirectory()) +
                          "\nImageValue= " + std::to_string(imageValue) + "\n"));
        startProgram();
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_NE(form1, nullptr);
    }
};

TEST_F(PictureDirectoryTest, AFileDeletedOrReplacedByADirectoryAfterListingIsRefusedCleanly)
{
    writePictures(3);
    start();
    // The files change after the start, so the list still holds three names when the page is drawn
    // again from it.
    fs::remove(pictureDirectory() / "P001.BMP");
    fs::remove(pictureDirectory() / "P002.BMP");
    fs::create_directory(pictureDirectory() / "P002.BMP");
    ShowPage();
    EXPECT_TRUE(form1->Img[0].picture().isEmpty());
    EXPECT_TRUE(form1->Img[1].picture().isEmpty());
    EXPECT_FALSE(form1->Img[2].picture().isEmpty());
    // The caption comes from the list and stays, although the name now belongs to a directory.
    EXPECT_EQ(form1->Opt[1].caption(), "P002.BMP");

    form1->Opt[1].setValue(true);
    EXPECT_EQ(WallpaperApplied, 0);
    EXPECT_EQ(prompts(), std::vector<std::string>{kRefused});
}

TEST_F(PictureDirectoryTest, OddFileNamesAreTakenAsNamesNeverAsCommands)
{
    // The last one written under another encoding: listed, and its bytes reach the desktop.
    const std::vector<std::string> names = {
        "with blanks.bmp", "quote's \"double\".bmp", "$(touch INJECTED).bmp", "semi;colon.bmp",
        "new\nline.bmp",   "`touch INJECTED2`.bmp",  "bad\xFF\xFEname.bmp",
    };
    // Every file gets a colour of its own, so a mix-up between two names shows in the pixels
    // compared below.
    for (size_t i = 0; i < names.size(); ++i)
        WriteSolidBmp(pictureDirectory() / names[i], 8, 8, ColourOfPicture(int(i) + 1));
    // Seven names need the layout with nine slots, so that the loop below reaches each of them on
    // the first page.
    start(2);

    ASSERT_EQ(FileCount, int(names.size()));
    for (int k = 0; k < FileCount; ++k) {
        form1->Opt[k].setValue(true);
        ASSERT_FALSE(RecordedWallpapers().empty());
        // The list need not keep the order in which the names were written, so the expected path
        // is taken from FileList and not from the array.
        EXPECT_EQ(RecordedWallpapers().back().linuxPath,
                  (pictureDirectory() / FileList[k + 1]).string());
        // The mask drops the top byte, leaving the 24 bits of colour to be compared.
        EXPECT_EQ(RecordedWallpapers().back().centrePixel & 0xFFFFFF,
                  form1->Img[k].renderedPixel(50, 32) & 0xFFFFFF);
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // The files a shell would have made had it run the names. The working directory is looked at
    // as well, since a relative name would land there.
    EXPECT_FALSE(fs::exists(pictureDirectory() / "INJECTED"));
    EXPECT_FALSE(fs::exists("INJECTED"));
    EXPECT_FALSE(fs::exists(pictureDirectory() / "INJECTED2"));
}

TEST_F(PictureDirectoryTest, ALinkLoopInTheDirectoryDialogEndsNowhere)
{
    writePictures(2);
    // The link points at its own directory, so a path may repeat it without end and still mean the
    // same place.
    fs::create_directory_symlink(".", pictureDirectory() / "loop");
    start();

    Form3 dialog;
    dialog.load();
    const std::string deep = dosPath(pictureDirectory()) + "\\loop\\loop\\loop\\loop";
    ASSERT_TRUE(dialog.Dir1.setPath(deep));
    dialog.Command1.press();
    DoEvents();
    // The path is kept as it was chosen, with its four loops, and not resolved to the real
    // directory; the two pictures are found through it.
    EXPECT_EQ(DataPath, deep + "\\");
    EXPECT_EQ(FileCount, 2);
    EXPECT_EQ(form1->Lbl[0].caption(), " 1/ 2");
}

// ---- the desktop -----------------------------------------------------------------------------

class DesktopFailureTest : public PictureDirectoryTest {
protected:
    void SetUp() override
    {
        PictureDirectoryTest::SetUp();
        // With the recording backend off, a choice goes to the desktop that MURALO_DESKTOP names
        // in each test.
        UseRecordingWallpaperBackendForTesting(false);
        writePictures(2);
    }
    void chooseAndExpect(int16_t applied, std::vector<std::string> messages)
    {
        // Earlier messages are dropped, so the expected list covers this choice alone and the
        // helper can be called twice in one test. Setting an option that is already set has to
        // apply the picture again, which the second call relies on.
        RecordedMessageBoxes().clear();
        form1->Opt[0].setValue(true);
        EXPECT_EQ(WallpaperApplied, applied);
        EXPECT_EQ(prompts(), messages);
        EXPECT_FALSE(ProgramEnded());
    }
};

TEST_F(DesktopFailureTest, NoXServer)
{
    setenv("MURALO_DESKTOP", "x11", 1);
    setenv("DISPLAY", ":9999", 1);
    start();
    chooseAndExpect(0, {kRefused});
}

TEST_F(DesktopFailureTest, AnXServerThatGoesAway)
{
    if (!XvfbServer::executable())
        GTEST_SKIP() << "Xvfb is not installed";
    setenv("MURALO_DESKTOP", "x11", 1);
    start();
    // On a number claimed beforehand, so that no server started beside us takes it over
    // once ours has gone.
    XvfbServer server;
    ASSERT_TRUE(server.startOnClaimedDisplay()) << "Xvfb did not start";
    // Set after the program has started: the choice that follows succeeds only if the display is
    // looked up then and not at start-up.
    setenv("DISPLAY", server.display().c_str(), 1);
    chooseAndExpect(1, {});
    server.stop();
    chooseAndExpect(0, {kRefused});
    // Losing the server must not keep the program from ending.
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
}

TEST_F(DesktopFailureTest, NoGSettingsSchema)
{
    const fs::path empty = root_ / "no-schemas";
    fs::create_directories(empty);
    setenv("MURALO_DESKTOP", "gnome", 1);
    // Both places where schemas are looked for lead to an empty directory, so the outcome is the
    // same on a machine with GNOME installed.
    setenv("XDG_DATA_DIRS", empty.c_str(), 1);
    setenv("GSETTINGS_SCHEMA_DIR", empty.c_str(), 1);
    start();
    chooseAndExpect(0, {kRefused});
}

// ---- settings files that are not files ----------------------------------------------------

// Ends the test's process should a step block for ever (the open of a FIFO did).
class Watchdog {
public:
    // SIGALRM ends the process by default, so a step that hangs fails the run instead of stopping
    // it for good. A process has a single alarm: a second Watchdog would replace the first, and
    // the destructor clears whichever is set.
    explicit Watchdog(unsigned seconds) { alarm(seconds); }
    ~Watchdog() { alarm(0); }
};

struct UnreadableRow {
    const char* name;
    std::function<void(const fs::path& file)> make;
};

void writeLarge(const fs::path& file, const std::string& head, size_t emptyLines)
{
    std::ofstream out(file, std::ios::binary);
    out << head << std::string(emptyLines, '\n');
}

// The two large files hold a layout of 3. Had they been read after all, the test would see 3
// instead of the default 0.
const UnreadableRow kUnreadableRows[] = {
    {"Fifo", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
    {"LinkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
    {"BeyondTheSizeLimit",
     [](const fs::path& f) { writeLarge(f, "[Environment]\nImageValue= 3\n", (16u << 20) + 1); }},
    {"TwentyMillionEmptyLines",
     [](const fs::path& f) { writeLarge(f, "[Environment]\nImageValue= 3\n", 20'000'000); }},
};

// What a file is, to tell that nothing replaced or changed it.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    mode_t mode;
    off_t size;
    timespec modified;
    // A replaced file shows in its inode number, one rewritten in place in its size or its time of
    // change, which is compared to the nanosecond.
    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && mode == o.mode && size == o.size &&
            modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileIdentity identityOf(const fs::path& file)
{
    struct stat st {};
    // lstat looks at a link itself and does not follow it, so a link to /dev/zero replaced by a
    // plain file would be noticed.
    lstat(file.c_str(), &st);
    return {st.st_dev, st.st_ino, st.st_mode, st.st_size, st.st_mtim};
}

class UnreadableSettingsTest : public ProgramFixture,
                               public ::testing::WithParamInterface<UnreadableRow> {};

// MURALO.INI that cannot be read: the program starts at once on the defaults, and its save
// fails with the message, leaving the file as it was.
TEST_P(UnreadableSettingsTest, StartsOnTheDefaultsAndTheSaveFailsWithItsMessage)
{
    const Watchdog watchdog(120);
    fs::create_directories(windowsDirectory());
    // The default picture directory is the Windows directory; the one picture there makes the
    // start on defaults visible in FileCount.
    WriteSolidBmp(windowsDirectory() / "A.BMP", 8, 8, 0x102030);
    const fs::path ini = windowsDirectory() / "MURALO.INI";
    GetParam().make(ini);
    const FileIdentity before = identityOf(ini);

    startProgram();
    ASSERT_NE(form1, nullptr);
    EXPECT_EQ(ImageValue, 0);
    EXPECT_EQ(FileCount, 1) << "the Windows directory is shown";
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    form1->Command2.press();
    // A failed save is reported but does not keep the program open, unlike the failed record of
    // the wallpaper in the next test.
    EXPECT_TRUE(ProgramEnded());
    EXPECT_EQ(prompts(),
              std::vector<std::string>{"環境設定を初期化ファイルに保存できませんでした"});
    EXPECT_TRUE(identityOf(ini) == before) << "the settings file was changed";
}

// WIN.INI that cannot be read or written: recording the wallpaper fails with its message, and
// the program stays open with nothing saved.
TEST_P(UnreadableSettingsTest, AWinIniOfTheKindFailsTheRecordWithItsMessage)
{
    const Watchdog watchdog(120);
    writePictures(2);
    // ProfileChange= 1 asks for the wallpaper to be recorded on leaving; without it WIN.INI would
    // not be written and nothing could fail.
    writeSettings(env("DataPath=" + dosPath(pictureDirectory()) + "\nProfileChange= 1\n"));
    const std::string settings = readFile(windowsDirectory() / "MURALO.INI");
    const fs::path winIni = windowsDirectory() / "WIN.INI";
    GetParam().make(winIni);
    const FileIdentity before = identityOf(winIni);

    startProgram();
    ASSERT_NE(form1, nullptr);
    form1->Opt[0].setValue(true);
    EXPECT_NE(WallpaperApplied, 0);
    form1->Command2.press();
    EXPECT_FALSE(ProgramEnded());
    EXPECT_EQ(prompts(), std::vector<std::string>{"WIN.INIを書き換えることが出来ません"});
    EXPECT_TRUE(identityOf(winIni) == before) << "WIN.INI was changed";
    // The record comes before the save, and its failure stops the leaving, so the settings file is
    // byte for byte as it was.
    EXPECT_EQ(readFile(windowsDirectory() / "MURALO.INI"), settings);
}

INSTANTIATE_TEST_SUITE_P(Rows, UnreadableSettingsTest, ::testing::ValuesIn(kUnreadableRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- paths longer than their buffers, names that end in a blank -----------------------------

TEST_F(PictureDirectoryTest, AWindowsDirectoryOver255BytesIsShownAndSavedWhole)
{
    fs::path deep = root_;
    // Each part of the path has 39 bytes, well within what Linux allows for one name, while the
    // whole passes the 255 of the usual buffer.
    while (deep.string().size() < 300)
        deep /= "ウィンドウズのディレクトリ";
    // There is no settings file in this directory, so the program falls back to the directory
    // itself as the place of the pictures.
    setenv("MURALO_WINDIR", deep.c_str(), 1);
    fs::create_directories(deep);
    WriteSolidBmp(deep / "A.BMP", 8, 8, 0x102030);
    WriteSolidBmp(deep / "B.BMP", 8, 8, 0x405060);

    startProgram();
    ASSERT_NE(form1, nullptr);
    EXPECT_EQ(DataPath, dosPath(deep) + "\\");
    EXPECT_EQ(FileCount, 2);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
    endProgram();
    ResetSharedState();
    LoadSettings();
    EXPECT_EQ(DataPath, dosPath(deep)) << "the directory is saved whole";
}

TEST_F(PictureDirectoryTest, ADirectoryWhoseNameEndsInABlankComesBack)
{
    writePictures(1);
    const fs::path blank = root_ / "blank ";
    fs::create_directories(blank);
    WriteSolidBmp(blank / "A.BMP", 8, 8, 0x102030);
    WriteSolidBmp(blank / "B.BMP", 8, 8, 0x405060);
    start();

    Form3 dialog;
    dialog.load();
    ASSERT_TRUE(dialog.Dir1.setPath(dosPath(blank)));
    dialog.Command1.press();
    DoEvents();
    ASSERT_EQ(DataPath, dosPath(blank) + "\\");
    ASSERT_EQ(FileCount, 2);
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // The value has to be saved in quotes: a blank at the end of a bare value is lost when a
    // profile file is read.
    EXPECT_NE(
        readFile(windowsDirectory() / "MURALO.INI").find("DataPath=\"" + dosPath(blank) + "\"\n"),
        std::string::npos);
    endProgram();

    // The second start happens in the same process, so the globals must be cleared for the
    // directory to come from the file.
    ResetSharedState();
    startProgram();
    ASSERT_NE(form1, nullptr);
    EXPECT_EQ(DataPath, dosPath(blank) + "\\");
    EXPECT_EQ(FileCount, 2);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// ---- the programs as the session starts and ends them ----------------------------------------

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search resumes one byte after the last hit, so overlapping ones count too: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// At logout the session ends every program at once: four MURALO windows on one Windows
// directory, each with settings of its own, all save, none fails, and the user's own lines
// of MURALO.INI are all still there.
TEST_F(PictureDirectoryTest, FourInstancesEndedTogetherAllSaveAndKeepTheUsersLines)
{
    constexpr int kInstances = 4;
    constexpr int kRounds = 4;
    writePictures(3);
    // The 50,000 lines come to about 2.4 MB that every save has to read and write back, which
    // gives the four saves time to overlap.
    std::string user = "[UserNotes]\n";
    for (int i = 0; i < 50000; ++i)
        user += "Note" + std::to_string(i) + "=a line of the user's own, number " +
            std::to_string(i) + "\n";
    const std::string pics = dosPath(pictureDirectory());
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<StartedProgram>> programs;
        for (int i = 0; i < kInstances; ++i) {
            // Each instance reads settings of its own at its start, so that each save changes
            // the file.
            writeSettings("[Environment]\nDataPath=" + pics + "\nImageValue= " + std::to_string(i) +
                          "\nSlideShowTime= " + std::to_string(i + 2) + "\n" + user);
            programs.push_back(std::make_unique<StartedProgram>());
            ASSERT_TRUE(programs.back()->start(MURALO_BIN_PATH,
                                               with({{"MURALO_BENCH_MARK_FIRST_PAINT", "1"}})));
            // The first paint shows that this instance has read its settings, so the next turn may
            // overwrite the file.
            ASSERT_TRUE(programs.back()->waitForLine("muralo-first-paint", 60)) << "instance " << i;
        }
        // All are told to end before any is waited for; waiting in this loop would let the saves
        // run one after another.
        for (const auto& program : programs)
            program->terminate();
        for (int i = 0; i < kInstances; ++i) {
            const std::optional<int> status = programs[size_t(i)]->waitForEnd(60);
            ASSERT_TRUE(status.has_value())
                << "round " << round << ", instance " << i
                << " did not end: a message box waits (its save failed)";
            EXPECT_EQ(*status, 0) << "round " << round << ", instance " << i;
        }
        const std::string saved = readFile(windowsDirectory() / "MURALO.INI");
        // The whole block is searched for as one text, so a lost, doubled or interleaved line
        // anywhere in it fails the check.
        ASSERT_EQ(occurrences(saved, user), 1u)
            << "round " << round << ": the user's lines are gone; " << saved.size()
            << " bytes left";
        // The line end before each name ties it to the start of a line. Exactly one hit means that
        // each save replaced the value and did not add a second one; the message skips that first
        // character.
        for (const char* key :
             {"\nDataPath=", "\nImageValue=", "\nSlideShowTime=", "\nSlideShowRandom=",
              "\nSlideShowRepeat=", "\nProfileChange=", "\nMainLeft=", "\nMainTop="})
            EXPECT_EQ(occurrences(saved, key), 1u) << "round " << round << ": " << key + 1;
        EXPECT_NE(saved.find("\nDataPath=" + pics + "\n"), std::string::npos) << "round " << round;
        // Anything else in the directory would be left over from a save, such as a temporary file.
        std::vector<std::string> stray;
        for (const auto& entry : fs::directory_iterator(windowsDirectory())) {
            const std::string name = entry.path().filename().string();
            if (name != "MURALO.INI" && name != "dosdevices")
                stray.push_back(name);
        }
        EXPECT_EQ(stray, std::vector<std::string>{}) << "round " << round;
        // EXPECT lets the test run on after a failure, so the remaining rounds are skipped here.
        if (HasFailure())
            return;
    }
}

// What the started program has loaded by its first paint, among Qt's image plugins and the
// JPEG XL and AVIF libraries: no plugin (the first page is decoded by the program, and the main
// window's menu bar wants an icon that is drawn, not read; loading every plugin Qt has, with
// libtiff, libmng, ..., took a few milliseconds of each start), and a picture library only once
// a file of its format is on the page (with the codec libraries they bring, some 7 ms).
struct StartLoadRow {
    const char* name;
    bool jxlOnFirstPage;
    std::vector<std::string> loaded;
};

void PrintTo(const StartLoadRow& row, std::ostream* out)
{
    *out << row.name;
}

class StartLoadTest : public ProgramFixture, public ::testing::WithParamInterface<StartLoadRow> {};

TEST_P(StartLoadTest, TheStartLoadsOnlyWhatItsFirstPageNeeds)
{
    const StartLoadRow& row = GetParam();
    writePictures(3);
    if (row.jxlOnFirstPage) {
        // The name sorts before P001.BMP, which puts the file on the first page. The function
        // returns its error as text, and the empty text means success.
        ASSERT_EQ(WritePicture(Bitmap{16, 12, std::vector<uint32_t>(16 * 12, 0xFF102030)},
                               PictureKind::Jxl, (pictureDirectory() / "P000.JXL").string()),
                  "");
    }
    // Both rows ask for all kinds of pictures, so the only difference between them is whether such
    // a file is there.
    writeSettings(
        env("DataPath=" + dosPath(pictureDirectory()) + "\nImageValue= 4\nFileType= 1\n"));
    StartedProgram program;
    ASSERT_TRUE(program.start(MURALO_BIN_PATH, with({{"MURALO_BENCH_MARK_FIRST_PAINT", "1"}})));
    ASSERT_TRUE(program.waitForLine("muralo-first-paint", 60));
    // The kernel lists the mapped files of a process here only while it lives, so this is read
    // before the program is told to end.
    std::ifstream maps("/proc/" + std::to_string(program.pid()) + "/maps");
    std::vector<std::string> loaded;
    for (std::string line; std::getline(maps, line);) {
        std::string what;
        if (const size_t at = line.find("/plugins/imageformats/"); at != std::string::npos)
            what = line.substr(at);
        // The slash before and the .so after the name keep out companions such as libjxl_threads.
        // Only the bare name is kept, so a version number behind it does not matter.
        for (const char* library : {"/libjxl.so", "/libavif.so"})
            if (line.find(library) != std::string::npos)
                what = library + 1;
        // A library is mapped in several pieces, each with a line of its own, and is counted once.
        if (!what.empty() && std::find(loaded.begin(), loaded.end(), what) == loaded.end())
            loaded.push_back(what);
    }
    EXPECT_EQ(loaded, row.loaded);
    program.terminate();
    EXPECT_EQ(program.waitForEnd(60), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Rows, StartLoadTest,
                         ::testing::Values(StartLoadRow{"Bitmaps", false, {}},
                                           StartLoadRow{"AJpegXlAmongThem", true, {"libjxl.so"}}),
                         [](const ::testing::TestParamInfo<StartLoadRow>& info) {
                             return std::string(info.param.name);
                         });

// muralo-restore at login over a WIN.INI that is not a file: it ends at once, with nothing to
// show, and leaves it as it is.
TEST_P(UnreadableSettingsTest, TheRestoreProgramEndsAtOnceOverSuchAWinIni)
{
    fs::create_directories(windowsDirectory());
    const fs::path winIni = windowsDirectory() / "WIN.INI";
    GetParam().make(winIni);
    const FileIdentity before = identityOf(winIni);
    StartedProgram restore;
    ASSERT_TRUE(restore.start(MURALO_RESTORE_BIN_PATH, with({{"MURALO_DESKTOP", "x11"}})));
    const std::optional<int> status = restore.waitForEnd(60);
    // The wait ends after 60 seconds without a status, so a program stuck on the FIFO fails here
    // and needs no Watchdog.
    ASSERT_TRUE(status.has_value()) << "muralo-restore hangs";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(identityOf(winIni) == before);
}

// The names and ids of the processes whose environment holds this variable: a process the
// program started inherits it, also once it has left the program's process group.
std::vector<std::pair<pid_t, std::string>> processesWith(const std::string& wanted)
{
    std::vector<std::pair<pid_t, std::string>> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the directories named by a number are processes.
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        // The entries are separated by zero bytes. A process that has ended or belongs to another
        // user gives nothing to read and is passed over.
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        std::string variable;
        bool holds = false;
        // The whole entry, name and value, must be equal, so a longer path that merely begins the
        // same does not count.
        while (std::getline(environment, variable, '\0'))
            holds = holds || variable == wanted;
        if (!holds)
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        found.emplace_back(pid_t(std::stoi(name)), command);
    }
    return found;
}

bool inPath(const std::string& program)
{
    return FindOnPath(program).has_value();
}

// Started without a session bus (a bare X session), the program ends leaving nothing behind:
// no dbus-daemon of an autolaunch outlives it.
TEST_F(PictureDirectoryTest, WithoutASessionBusNothingIsLeftRunning)
{
    // Without this program no bus could be started on demand, and the test would pass without
    // having tried anything.
    if (!inPath("dbus-launch"))
        GTEST_SKIP() << "dbus-launch (dbus-x11) is not installed: no bus could be autolaunched";
    if (!XvfbServer::executable())
        GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server;
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    writePictures(2);
    writeSettings(env("DataPath=" + dosPath(pictureDirectory()) + "\n"));
    // This directory does two jobs: it is empty, so no bus is found in it, and its unique path
    // marks every process that inherits the environment.
    const fs::path runtime = root_ / "runtime";
    fs::create_directories(runtime);
    // A runtime directory has to be open to its owner alone.
    fs::permissions(runtime, fs::perms::owner_all);
    {
        // The block ends before the search for processes, so the object that ran the program is
        // gone by then.
        StartedProgram program;
        ASSERT_TRUE(program.start(MURALO_BIN_PATH,
                                  with({{"DISPLAY", server.display()},
                                        {"QT_QPA_PLATFORM", "xcb"},
                                        {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                                        {"XDG_RUNTIME_DIR", runtime.string()},
                                        {"MURALO_DESKTOP", "x11"},
                                        {"MURALO_BENCH_MARK_FIRST_PAINT", "1"}})));
        ASSERT_TRUE(program.waitForLine("muralo-first-paint", 60));
        program.terminate();
        const std::optional<int> status = program.waitForEnd(60);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_EQ(*status, 0);
    }
    std::vector<std::string> left;
    // The runtime directory is this test's own, so only what the program started has it.
    for (const auto& [pid, command] : processesWith("XDG_RUNTIME_DIR=" + runtime.string())) {
        left.push_back(command);
        // A process left behind is noted first and then ended, so that a failing run does not
        // itself leave it on the machine.
        kill(pid, SIGTERM);
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
