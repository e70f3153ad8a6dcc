#pragma once
// What the app tests share: a temporary Windows directory, solid-colour bitmaps, the message-box
// and wallpaper seams, and a fresh run of the program's state for each test. Whatever a test
// changes of these and of the environment is put back when it ends.

#include "saved_environment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Writes a 24-bit bottom-up bitmap of one colour (0xRRGGBB).
void WriteSolidBmp(const std::filesystem::path& path, int width, int height, uint32_t rgb);

// Writes a 24-bit bitmap of four quadrants (0xRRGGBB: top left, top right, bottom left,
// bottom right); the right and lower halves begin at width / 2 and height / 2.
void WriteQuadrantBmp(const std::filesystem::path& path, int width, int height,
                      const uint32_t (&rgb)[4]);

// A distinct, easily told apart colour for picture number n.
uint32_t ColourOfPicture(int n);

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The Windows directory of this test (Linux path) and its DOS form on drive c:.
    std::filesystem::path windowsDirectory() const { return root_ / "windows"; }
    // A directory for pictures; its DOS path on drive c:.
    std::filesystem::path pictureDirectory() const { return root_ / "pics"; }
    std::string dosPath(const std::filesystem::path& linuxPath) const;

    // Writes n solid pictures named P001.BMP ... into the picture directory.
    void writePictures(int count, int width = 16, int height = 12);
    // Writes MURALO.INI with these lines.
    void writeSettings(const std::string& content);
    std::string readFile(const std::filesystem::path& path) const;

    // Runs StartUp as the program does and processes pending events.
    void startProgram();
    // Writes n pictures and the settings for them in the 12-image layout (ImageValue 3), with
    // these lines added to [Environment], and starts the program.
    void startOnPictures(int count, const std::string& extraSettings = "");
    // Deletes the main window of the run, if any.
    void endProgram();

    std::filesystem::path root_;

private:
    // The whole environment as it was before the test, given back afterwards.
    std::optional<testsupport::SavedEnvironment> savedEnvironment_;
};
