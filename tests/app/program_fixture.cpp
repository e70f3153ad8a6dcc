/*
 * Builds a private world under a temporary directory before a test and takes it down afterwards.
 * SetUp saves the environment, points the program's variables into the new tree and turns the
 * message-box and wallpaper seams to recording. A test then writes its pictures and settings, and
 * last starts the program. TearDown deletes the window first, then resets the seams, the
 * environment and the tree.
 */
#include "tests/app/program_fixture.h"

#include "core/startup.h"
#include "core/state.h"
#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/profile.h"
#include "platform/texts.h"
#include "platform/version.h"
#include "ui/form1.h"
#include "tools/bmp_writer.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// When EncodeBmp gives no bytes, the file is still created but stays empty.
void writeBmp(const fs::path& path, const Bitmap& picture)
{
    const std::optional<std::vector<uint8_t>> bytes = EncodeBmp(picture, DirectFormat::Bits24);
    std::ofstream out(path, std::ios::binary);
    if (bytes)
        out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
}

}  // namespace

void WriteSolidBmp(const fs::path& path, int width, int height, uint32_t rgb)
{
    writeBmp(path,
             Bitmap{width, height,
                    std::vector<uint32_t>(size_t(width) * size_t(height),
                                          0xFF000000u | (rgb & 0xFFFFFFu))});
}

void WriteQuadrantBmp(const fs::path& path, int width, int height, const uint32_t (&rgb)[4])
{
    Bitmap picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height))};
    // The index adds 2 for the lower half and 1 for the right: with width 5 the split is at 2, so
    // columns 0 and 1 are left and columns 2 to 4 right.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[size_t(y) * size_t(width) + size_t(x)] =
                0xFF000000u | rgb[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
    writeBmp(path, picture);
}

// Needs n of zero or more, which keeps each channel below 240. Picture 1 gives 107, 143 and 49,
// that is 0x6B8F31.
uint32_t ColourOfPicture(int n)
{
    // Channels from a small multiplicative walk: neighbours differ in every channel.
    const uint32_t r = uint32_t(40 + (n * 67) % 200);
    const uint32_t g = uint32_t(30 + (n * 113) % 210);
    const uint32_t b = uint32_t(20 + (n * 29) % 220);
    return (r << 16) | (g << 8) | b;
}

void ProgramFixture::SetUp()
{
    // Must come before the setenv calls below, or TearDown would give back the test's own values.
    savedEnvironment_.emplace();
    // A writable array, because mkdtemp puts the final name in place of the X's.
    char pattern[] = "/tmp/muralo-app-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(pictureDirectory());
    setenv("MURALO_WINDIR", windowsDirectory().c_str(), 1);
    setenv("MURALO_SAMPLES", (root_ / "no-samples").c_str(), 1);
    ResetSharedState();
    RecordMessageBoxesForTesting(true);
    RecordedMessageBoxes().clear();
    UseRecordingWallpaperBackendForTesting(true);
    ClearRecordedWallpapersForTesting();
    FailWallpaperForTesting(false);
    SetProfileWriteFaultForTesting(false);
    SetVersionForTesting(0);
    SetScreenSizeForTesting(1024, 768);
    UseLanguage("");
}

void ProgramFixture::TearDown()
{
    // Done while the recorders are still in place, so nothing the window's deletion sets off
    // reaches a real message box or desktop.
    endProgram();
    ResetSharedState();
    RecordedMessageBoxes().clear();
    RecordMessageBoxesForTesting(false);
    ClearRecordedWallpapersForTesting();
    UseRecordingWallpaperBackendForTesting(false);
    SetProfileWriteFaultForTesting(false);
    FailWallpaperForTesting(false);
    SetVersionForTesting(0);
    SetScreenSizeForTesting(0, 0);
    Screen::setMousePointer(MousePointer::Default);
    savedEnvironment_.reset();
    UseLanguage("");
    // With an error code remove_all reports a failure instead of throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Expects an absolute path: /tmp/a/pics becomes C:\tmp\a\pics.
std::string ProgramFixture::dosPath(const fs::path& linuxPath) const
{
    std::string text = "C:" + linuxPath.string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

void ProgramFixture::writePictures(int count, int width, int height)
{
    for (int n = 1; n <= count; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d.BMP", n);
        WriteSolidBmp(pictureDirectory() / name, width, height, ColourOfPicture(n));
    }
}

void ProgramFixture::writeSettings(const std::string& content)
{
    fs::create_directories(windowsDirectory());
    std::ofstream(windowsDirectory() / "MURALO.INI", std::ios::binary) << content;
}

// A missing file reads as an empty string, the same as an empty one.
std::string ProgramFixture::readFile(const fs::path& path) const
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ProgramFixture::startProgram()
{
    StartUp();
    DoEvents();
}

void ProgramFixture::startOnPictures(int count, const std::string& extraSettings)
{
    writePictures(count);
    // The extra settings land in [Environment] because no other section follows, and they must
    // bring their own line ends.
    writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) + "\nImageValue= 3\n" +
                  extraSettings);
    startProgram();
}

void ProgramFixture::endProgram()
{
    if (form1 != nullptr) {
        // The form is unregistered before it is deleted, so no pointer to a dead window stays
        // behind. The null form1 lets TearDown call this again after a test has.
        SetMainForm(nullptr);
        delete form1;
        form1 = nullptr;
    }
    ResetProgramEndForTesting();
}
