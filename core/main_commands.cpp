// The main window's gallery commands and the exit sequence.

#include "core/state.h"
#include "gallery/page.h"
#include "platform/forms/application.h"
#include "platform/forms/screen.h"
#include "platform/runtime.h"
#include "settings/settings_file.h"
#include "settings/wallpaper.h"
#include "ui/form1.h"

// Moves the window to the saved position; positions beyond the screen are kept as they are.
void Form1::Form_Load()
{
    setLeft(CLng(MainLeft));
    setTop(CLng(MainTop));
    Screen::setMousePointer(MousePointer::Default);
}

// The window's surface keeps nothing of its own: the frames are painted again each time.
void Form1::Form_Paint()
{
    DrawCellFrames();
}

// Closing the window takes the exit sequence; when that stops at a failed record, the window
// closes all the same and the program ends without saving.
void Form1::Form_Unload(int16_t& /*Cancel*/)
{
    Command2_Click();
}

// Paging is moving the scroll bar: its position is the number of the first slot's file.
void Form1::HScroll1_Change()
{
    ShowPage();
}

// A thumbnail chooses its file exactly as its option button does; an empty slot does nothing.
void Form1::Img_Click(int Index)
{
    if (Opt[Index].enabled())
        Opt[Index].setValue(true);
}

// Chooses the slot's file and makes it the wallpaper at once. Choosing the picture that is
// already chosen applies it again: the desktop may have changed meanwhile.
void Form1::Opt_Click(int Index)
{
    Screen::setMousePointer(MousePointer::Hourglass);
    SelectedNo = int16_t(HScroll1.value() + Index);
    SelectedPath = DataPath + Opt[Index].caption();
    ApplyWallpaper();
}

// A right click on a filled thumbnail or its option button (or the context-menu key, Shift+F10
// on the option button) asks where its picture goes: every monitor, or one of them.
void Form1::Img_ContextMenu(int Index, int X, int Y)
{
    popUpMonitorMenu(Index, Img[Index], X, Y);
}

void Form1::Opt_ContextMenu(int Index, int X, int Y)
{
    popUpMonitorMenu(Index, Opt[Index], X, Y);
}

// The monitors are asked for at each opening: they may have changed since the last.
void Form1::popUpMonitorMenu(int Index, const Control& control, int X, int Y)
{
    if (!Opt[Index].enabled())
        return;
    popupSlot_ = Index;
    popupFile_ = Opt[Index].caption();
    popupMonitors_ = DesktopMenuMonitors();
    MenuPop.popUp(control, X, Y, MonitorMenuCaptions(popupMonitors_));
}

// Every monitor: as a left click. One monitor: that monitor's picture alone, the others keeping
// theirs, and the gallery's choice left as it is.
void Form1::MenuPop_Click(int Index)
{
    if (popupSlot_ < 0 || Opt[popupSlot_].caption() != popupFile_)
        return;
    if (Index == 0) {
        Img_Click(popupSlot_);
        return;
    }
    if (Index < 1 || size_t(Index) > popupMonitors_.size())
        return;
    Screen::setMousePointer(MousePointer::Hourglass);
    ApplyMonitorWallpaper(DataPath + popupFile_, popupMonitors_[size_t(Index - 1)].name);
}

// Records the wallpaper when asked to, saves the settings and ends the program. A failed
// record stops here so that the user can change the setting and leave again.
void Form1::Command2_Click()
{
    const ExitSequenceScope leaving;
    if (EnvFlags[EnvProfileChange] == 1 && WallpaperApplied != 0) {
        if (!RecordWallpaper())
            return;
    }
    SaveSettings();
    EndProgram();
}

void Form1::MenuKeyExit_Click()
{
    Command2_Click();
}
