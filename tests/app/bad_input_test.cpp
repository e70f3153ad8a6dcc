// Bad input met by the real program: hand-edited settings files, odd picture directories and
// missing or vanishing desktops. Every row ends with the program still running (or ended as it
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
#include "ui/form3.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <random>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kNoPictures = "壁紙ファイルがありません";
const char* const kRefused = "壁紙を表示することが出来ません";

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
    std::function<std::string(const std::string& pics)> content;
    int16_t imageValue;
    int32_t slideShowTime;
    float mainLeft;
    bool picturesFound;   // the picture directory of the row is reachable
};

std::string junk()
{
    std::mt19937 random(20261220);
    std::string bytes(4096, '\0');
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

std::string env(const std::string& body) { return "[Environment]\n" + body; }

const SettingsRow kSettingsRows[] = {
    {"BinaryJunk", [](const std::string&) { return junk(); }, 0, 1, 0, false},
    {"LineOfOneMebibyte",
     [](const std::string& pics) {
         return env("Junk=" + std::string(1 << 20, 'x') + "\nDataPath=" + pics + "\nImageValue= 2\n");
     },
     2, 1, 0, true},
    {"DuplicateSectionsAndKeys",
     [](const std::string& pics) {
         return env("DataPath=" + pics + "\nImageValue= 1\nImageValue= 4\n")
             + "[Environment]\nImageValue= 3\nSlideShowTime= 9\n";
     },
     1, 1, 0, true},
    {"ByteOrderMark",
     [](const std::string& pics) { return "\xEF\xBB\xBF" + env("DataPath=" + pics + "\nImageValue= 3\n"); },
     3, 1, 0, true},
    {"CarriageReturnsOnly",
     [](const std::string& pics) {
         return "[Environment]\rDataPath=" + pics + "\rImageValue= 1\rSlideShowTime= 7\r";
     },
     1, 7, 0, true},
    {"LayoutHuge", [](const std::string& pics) { return env("DataPath=" + pics + "\nImageValue=99999999\n"); }, 0, 1, 0, true},
    {"LayoutFive", [](const std::string& pics) { return env("DataPath=" + pics + "\nImageValue=5\n"); }, 0, 1, 0, true},
    {"LayoutNegative", [](const std::string& pics) { return env("DataPath=" + pics + "\nImageValue=-1\n"); }, 0, 1, 0, true},
    {"IntervalZero", [](const std::string& pics) { return env("DataPath=" + pics + "\nSlideShowTime=0\n"); }, 0, 1, 0, true},
    {"IntervalNegative", [](const std::string& pics) { return env("DataPath=" + pics + "\nSlideShowTime=-5\n"); }, 0, 1, 0, true},
    {"IntervalHuge",
     [](const std::string& pics) { return env("DataPath=" + pics + "\nSlideShowTime=99999999999\n"); },
     0, 1, 0, true},
    {"PositionWithExponent",
     [](const std::string& pics) { return env("DataPath=" + pics + "\n") + "[WindowPosition]\nMainLeft=1e30\n"; },
     0, 1, 1, true},
    {"LongMultiByteDirectory",
     [](const std::string&) {
         std::string path = "C:\\tmp\\";
         while (path.size() < 300)
             path += "壁紙";
         return env("DataPath=" + path + "\n");
     },
     0, 1, 0, false},
    {"DanglingDrive", [](const std::string&) { return env("DataPath=Q:\\PICS\n"); }, 0, 1, 0, false},
};

class BadSettingsTest : public ProgramFixture, public ::testing::WithParamInterface<SettingsRow> {};

TEST_P(BadSettingsTest, StartsWithSoundValuesAndLeavesASoundFile)
{
    const SettingsRow& row = GetParam();
    writePictures(4);
    fs::create_directories(windowsDirectory() / "dosdevices");
    fs::create_directory_symlink("/", windowsDirectory() / "dosdevices" / "c:");
    fs::create_directory_symlink("/nonexistent-muralo-drive", windowsDirectory() / "dosdevices" / "q:");
    const std::string content = row.content(dosPath(pictureDirectory()));
    writeSettings(content);
    const fs::path ini = windowsDirectory() / "MURALO.INI";

    startProgram();
    ASSERT_NE(form1, nullptr);
    EXPECT_FALSE(ProgramEnded());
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

    const std::string dataPath = DataPath;
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
    endProgram();

    ResetSharedState();
    LoadSettings();
    EXPECT_EQ(ImageValue, row.imageValue) << "what was saved reads back";
    EXPECT_EQ(DataPath + "\\", dataPath) << "the directory is saved whole";
}

INSTANTIATE_TEST_SUITE_P(Rows, BadSettingsTest, ::testing::ValuesIn(kSettingsRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- picture directories ---------------------------------------------------------------------

std::string bmpHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                      uint32_t offset, uint32_t colours = 0)
{
    std::string h(54, '\0');
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    h[0] = 'B';
    h[1] = 'M';
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    put(46, colours, 4);
    return h;
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

struct PictureRow {
    const char* name;
    std::function<void(const fs::path& dir)> make;   // makes B.BMP (or what the row is about)
    bool listed;        // B.BMP appears in the list
    bool pictureShown;  // its slot shows a picture
};

const PictureRow kPictureRows[] = {
    {"TruncatedHeader", [](const fs::path& d) { writeBytes(d / "B.BMP", bmpHeader(8, 8, 24, 0, 54).substr(0, 30)); }, true, false},
    {"TruncatedPixels", [](const fs::path& d) { writeBytes(d / "B.BMP", bmpHeader(64, 64, 24, 0, 54) + std::string(100, 'x')); }, true, false},
    {"HugeHeader", [](const fs::path& d) { writeBytes(d / "B.BMP", bmpHeader(100000, 100000, 24, 0, 54) + std::string(64, 'x')); }, true, false},
    {"PaletteIndexOutOfRange",
     [](const fs::path& d) {
         std::string bytes = bmpHeader(4, 1, 8, 0, 54 + 8, 2);
         bytes += std::string("\x10\x20\x30\0\x40\x50\x60\0", 8);
         bytes += std::string("\x00\x01\xC8\xFF", 4);
         writeBytes(d / "B.BMP", bytes);
     },
     true, true},
    {"RunLengthPastThePicture",
     [](const fs::path& d) {
         std::string bytes = bmpHeader(4, 2, 8, 1, 54 + 8, 2);
         bytes += std::string("\x10\x20\x30\0\x40\x50\x60\0", 8);
         bytes += std::string("\xFF\x01\xFF\x01\xFF\x01\x00\x02\x7F\x7F\xFF\x01\x00\x01", 14);
         writeBytes(d / "B.BMP", bytes);
     },
     true, true},
    {"RunLengthClaimingMillionsOfBlankRows",
     [](const fs::path& d) {
         std::string bytes = bmpHeader(1, 67108864, 8, 1, 54 + 8, 2);
         bytes += std::string("\x10\x20\x30\0\x40\x50\x60\0", 8);
         bytes += std::string("\x00\x01", 2);
         ASSERT_EQ(bytes.size(), 64u);
         writeBytes(d / "B.BMP", bytes);
     },
     true, true},
    {"ZeroBytes", [](const fs::path& d) { writeBytes(d / "B.BMP", ""); }, true, false},
    {"PngNamedBmp",
     [](const fs::path& d) { writeBytes(d / "B.BMP", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) + std::string(40, '\0')); },
     true, false},
    {"Fifo", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "B.BMP").c_str(), 0644), 0); }, false, false},
    {"LinkToCharacterDevice", [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "B.BMP"); }, false, false},
    {"LinkToPicture",
     [](const fs::path& d) {
         WriteSolidBmp(d / "real.dat", 8, 8, 0x336699);
         fs::create_symlink(d / "real.dat", d / "B.BMP");
     },
     true, true},
};

class BadPictureTest : public ProgramFixture, public ::testing::WithParamInterface<PictureRow> {};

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
    EXPECT_EQ(FileList[1], "A.BMP");
    EXPECT_FALSE(form1->Img[0].picture().isEmpty());
    const int last = FileCount - 1;
    EXPECT_FALSE(form1->Img[last].picture().isEmpty()) << "the pictures after it are shown";
    if (!row.listed)
        return;

    EXPECT_EQ(form1->Opt[1].caption(), "B.BMP");
    EXPECT_EQ(form1->Lbl[1].caption(), " 2/ 3");
    EXPECT_EQ(!form1->Img[1].picture().isEmpty(), row.pictureShown);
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
    void start()
    {
        writeSettings(env("DataPath=" + dosPath(pictureDirectory()) + "\nImageValue= 1\n"));
        startProgram();
        ASSERT_NE(form1, nullptr);
    }
};

TEST_F(PictureDirectoryTest, AFileDeletedOrReplacedByADirectoryAfterListingIsRefusedCleanly)
{
    writePictures(3);
    start();
    fs::remove(pictureDirectory() / "P001.BMP");
    fs::remove(pictureDirectory() / "P002.BMP");
    fs::create_directory(pictureDirectory() / "P002.BMP");
    ShowPage();
    EXPECT_TRUE(form1->Img[0].picture().isEmpty());
    EXPECT_TRUE(form1->Img[1].picture().isEmpty());
    EXPECT_FALSE(form1->Img[2].picture().isEmpty());
    EXPECT_EQ(form1->Opt[1].caption(), "P002.BMP");

    form1->Opt[1].setValue(true);
    EXPECT_EQ(WallpaperApplied, 0);
    EXPECT_EQ(prompts(), std::vector<std::string>{kRefused});
}

TEST_F(PictureDirectoryTest, OddFileNamesAreTakenAsNamesNeverAsCommands)
{
    const std::vector<std::string> names = {
        "with blanks.bmp", "quote's \"double\".bmp", "$(touch INJECTED).bmp",
        "semi;colon.bmp", "new\nline.bmp", "`touch INJECTED2`.bmp",
    };
    for (size_t i = 0; i < names.size(); ++i)
        WriteSolidBmp(pictureDirectory() / names[i], 8, 8, ColourOfPicture(int(i) + 1));
    WriteSolidBmp(pictureDirectory() / "bad\xFF\xFEname.bmp", 8, 8, 0x010203);
    start();

    ASSERT_EQ(FileCount, int(names.size())) << "a name that is not UTF-8 cannot stand in a DOS path";
    for (int k = 0; k < FileCount; ++k) {
        form1->Opt[k].setValue(true);
        ASSERT_FALSE(RecordedWallpapers().empty());
        EXPECT_EQ(RecordedWallpapers().back().linuxPath, (pictureDirectory() / FileList[k + 1]).string());
        EXPECT_EQ(RecordedWallpapers().back().centrePixel & 0xFFFFFF,
                  form1->Img[k].renderedPixel(50, 32) & 0xFFFFFF);
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_FALSE(fs::exists(pictureDirectory() / "INJECTED"));
    EXPECT_FALSE(fs::exists("INJECTED"));
    EXPECT_FALSE(fs::exists(pictureDirectory() / "INJECTED2"));
}

TEST_F(PictureDirectoryTest, ALinkLoopInTheDirectoryDialogEndsNowhere)
{
    writePictures(2);
    fs::create_directory_symlink(".", pictureDirectory() / "loop");
    start();

    Form3 dialog;
    dialog.load();
    const std::string deep = dosPath(pictureDirectory()) + "\\loop\\loop\\loop\\loop";
    ASSERT_TRUE(dialog.Dir1.setPath(deep));
    dialog.Command1.press();
    DoEvents();
    EXPECT_EQ(DataPath, deep + "\\");
    EXPECT_EQ(FileCount, 2);
    EXPECT_EQ(form1->Lbl[0].caption(), " 1/ 2");
}

// ---- the desktop -----------------------------------------------------------------------------

// An Xvfb of the test's own, started without a shell; -displayfd lets it choose a free display
// and say which once it accepts connections.
class OwnXServer {
public:
    bool start()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "640x480x24",
                                         "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (pid_ != 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        display_ = ":" + number;
        return pid_ != 0 && !number.empty();
    }
    void stop()
    {
        if (pid_ != 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    // Holds the display number as a running server does, so that no server started by a test
    // beside this one takes it over once ours has gone.
    bool claimDisplay()
    {
        lock_ = "/tmp/.X" + display_.substr(1) + "-lock";
        const int fd = open(lock_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (fd < 0) {
            lock_.clear();
            return false;
        }
        const std::string pid = std::string(10 - std::min<size_t>(10, std::to_string(getpid()).size()), ' ')
            + std::to_string(getpid()) + "\n";
        const bool written = write(fd, pid.data(), pid.size()) == ssize_t(pid.size());
        close(fd);
        return written;
    }
    ~OwnXServer()
    {
        stop();
        if (!lock_.empty())
            unlink(lock_.c_str());
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
    std::string lock_;
};

class DesktopFailureTest : public PictureDirectoryTest {
protected:
    void SetUp() override
    {
        PictureDirectoryTest::SetUp();
        UseRecordingWallpaperBackendForTesting(false);
        writePictures(2);
    }
    void chooseAndExpect(int16_t applied, std::vector<std::string> messages)
    {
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
    setenv("MURALO_DESKTOP", "x11", 1);
    start();
    bool gone = false;
    for (int attempt = 0; attempt < 5 && !gone; ++attempt) {
        OwnXServer server;
        if (!server.start())
            GTEST_SKIP() << "Xvfb is not installed";
        setenv("DISPLAY", server.display().c_str(), 1);
        chooseAndExpect(1, {});
        server.stop();
        gone = server.claimDisplay();
        if (gone)
            chooseAndExpect(0, {kRefused});
    }
    EXPECT_TRUE(gone) << "another test's X server kept taking the display number over";
    form1->Command2.press();
    EXPECT_TRUE(ProgramEnded());
}

TEST_F(DesktopFailureTest, NoGSettingsSchema)
{
    const fs::path empty = root_ / "no-schemas";
    fs::create_directories(empty);
    setenv("MURALO_DESKTOP", "gnome", 1);
    setenv("XDG_DATA_DIRS", empty.c_str(), 1);
    setenv("GSETTINGS_SCHEMA_DIR", empty.c_str(), 1);
    start();
    chooseAndExpect(0, {kRefused});
}

} // namespace
