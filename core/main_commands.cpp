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

// Records the wallpaper when asked to, saves the settings and ends the program. A failed
// record stops here so that the user can change the setting and leave again.
void Form1::Command2_Click()
{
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
