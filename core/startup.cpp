#include "core/startup.h"

#include "core/error_message.h"
#include "core/state.h"
#include "gallery/file_list.h"
#include "gallery/layout.h"
#include "gallery/page.h"
#include "platform/forms/page_thumbnails.h"
#include "platform/forms/application.h"
#include "platform/texts.h"
#include "platform/winapi.h"
#include "settings/settings_file.h"
#include "ui/form1.h"

#include <vector>

namespace {

constexpr uint16_t kWindows310 = 0x0A03;
constexpr int16_t kWindowsDirectorySize = 256;

// The Windows directory is the picture directory until the user chooses another. Its path is
// asked for in the usual 256 bytes, and again in a buffer of the size GetWindowsDirectory
// reports it needs while the path does not fit: a cut one would show the parent directory.
std::string windowsDirectory()
{
    std::vector<char> buffer(kWindowsDirectorySize, '\0');
    for (;;) {
        const int16_t count = GetWindowsDirectory(buffer.data(), int16_t(buffer.size()));
        if (count <= 0)
            return "";
        if (size_t(count) < buffer.size())
            return std::string(buffer.data(), size_t(count));
        buffer.assign(size_t(count), '\0');
    }
}

// Loads the main window hidden; SaveSettings reads its position and closing it ends the run.
void loadMainWindow()
{
    form1 = new Form1;
    SetMainForm(form1);
    form1->load();
}

}  // namespace

void StartUp()
{
    if (GetVersion() != kWindows310) {
        ShowErrorMessage(Tr("StartUp", "ＭＳ−Ｗｉｎｄｏｗｓ　バージョン３．１専用です"));
        return;
    }
    LoadSettings();
    // The windows speak the language the settings ask for, else the user's.
    UseLanguage(Language);
    if (DataPath.empty())
        DataPath = windowsDirectory();
    // The directory is read while the window is made; BuildFileList below takes that reading.
    PrefetchFileList();

    loadMainWindow();
    FillLayoutTables();
    ApplyLayout();
    DrawCellFrames();
    form1->show();

    // The first page's workers get ready while this thread sets the pointer and lists.
    PreparePageWorkers(FirstPageAhead());
    BuildFileList();
    form1->HScroll1.setValue(1);
    // The scroll bar raises no change when it already stood at 1; the first page must be on
    // display all the same (ShowPage is the only writer of PageTop).
    if (PageTop == 0)
        ShowPage();
}
