// The real start-up path, so that the figures are those of the program a person runs.

#include "bench/program.h"

#include "core/startup.h"
#include "core/state.h"
#include "gallery/file_list.h"
#include "gallery/page.h"
#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "ui/form1.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

// C: maps to / in a fresh Windows directory.
std::string DosPathOf(const std::string& linuxPath)
{
    std::string dos = "C:" + linuxPath;
    for (char& c : dos)
        if (c == '/')
            c = '\\';
    return dos;
}

// The variables the platform reads for its directories and desktop.
void UseWindowsDirectory(const std::string& windowsDirectory)
{
    std::filesystem::create_directories(windowsDirectory);
    setenv("MURALO_WINDIR", windowsDirectory.c_str(), 1);
    setenv("MURALO_SAMPLES", (windowsDirectory + "/no-samples").c_str(), 1);
    setenv("MURALO_DESKTOP", "none", 1);
}

// DataPath and ImageValue 4 (24 images); everything else keeps its default.
void WriteSettingsFor(const std::string& windowsDirectory, const std::string& pictureDirectory,
                      bool allPictures)
{
    std::filesystem::create_directories(windowsDirectory);
    std::ofstream ini(std::filesystem::path(windowsDirectory) / "MURALO.INI", std::ios::binary);
    ini << "[Environment]\nDataPath=" << DosPathOf(pictureDirectory) << "\nImageValue= 4\n"
        << "FileType= " << (allPictures ? 1 : 0) << "\n";
    if (!ini.flush())
        throw std::runtime_error("cannot write the settings in " + windowsDirectory);
}

// One Application for the process, then the program's entry routine.
void StartProgram(int& argc, char** argv)
{
    static Application* application = nullptr;
    if (application == nullptr)
        application = new Application(argc, argv);
    RecordMessageBoxesForTesting(true);
    StartUp();
    if (form1 == nullptr)
        throw std::runtime_error("the program did not start");
    DoEvents();
}

void ExpectNoMessageShown()
{
    std::vector<RecordedMessage>& shown = RecordedMessageBoxes();
    if (shown.empty())
        return;
    const std::string prompt = shown.front().prompt;
    shown.clear();
    throw std::runtime_error("the program showed the message \"" + prompt + "\"");
}

// BuildFileList and the first page, as after the directory dialog.
void ShowDirectory(const std::string& pictureDirectory, bool allPictures)
{
    FileType = allPictures ? FileTypeAllPictures : FileTypeBitmaps;
    DataPath = DosPathOf(pictureDirectory);
    BuildFileList();
    form1->HScroll1.setValue(1);
    ShowPage();
    DoEvents();
}
