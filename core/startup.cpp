#include "core/startup.h"

#include "core/error_message.h"
#include "core/state.h"
#include "gallery/file_list.h"
#include "gallery/layout.h"
#include "gallery/page.h"
#include "platform/desktop/window_system.h"
#include "platform/forms/application.h"
#include "platform/winapi.h"
#include "settings/settings_file.h"
#include "ui/form1.h"

namespace {

constexpr uint16_t kWindows310 = 0x0A03;
constexpr int16_t kWindowsDirectorySize = 256;

// The Windows directory is the picture directory until the user chooses another.
std::string windowsDirectory()
{
    char buffer[kWindowsDirectorySize] = {};
    const int16_t count = GetWindowsDirectory(buffer, kWindowsDirectorySize);
    return std::string(buffer, size_t(count > 0 ? count : 0));
}

// Loads the main window hidden; SaveSettings reads its position and closing it ends the run.
void loadMainWindow()
{
    form1 = new Form1;
    SetMainForm(form1);
    // On Wayland the window cannot tell where it is: without a source the saved position is
    // kept as it was.
    if (WindowSystemPlacesWindows())
        SetWindowPositionSource([] { return WindowPosition{float(form1->left()), float(form1->top())}; });
    else
        SetWindowPositionSource(nullptr);
    form1->load();
}

} // namespace

void StartUp()
{
    if (GetVersion() != kWindows310) {
        ShowErrorMessage("ＭＳ−Ｗｉｎｄｏｗｓ　バージョン３．１専用です");
        return;
    }
    LoadSettings();
    if (DataPath.empty())
        DataPath = windowsDirectory();

    loadMainWindow();
    FillLayoutTables();
    ApplyLayout();
    DrawCellFrames();
    form1->show();

    BuildFileList();
    form1->HScroll1.setValue(1);
    // The scroll bar raises no change when it already stood at 1; the first page must be on
    // display all the same (ShowPage is the only writer of PageTop).
    if (PageTop == 0)
        ShowPage();
}
