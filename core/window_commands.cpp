// The main window's commands that open the other windows, and the re-application of a changed
// grid after the settings dialog.

#include "core/state.h"
#include "gallery/layout.h"
#include "gallery/page.h"
#include "platform/forms/screen.h"
#include "slideshow/form5.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "ui/form4.h"

// The reference-directory dialog rebuilds the list and shows the first page itself.
void Form1::Command1_Click()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    Form3 dialog;
    dialog.showModal();
}

void Form1::MenuKeyRef_Click()
{
    Command1_Click();
}

// The slide show hides the main window while it runs; it comes back however the show ended.
void Form1::Command3_Click()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    {
        Form5 show;
        show.showModal();
    }
    this->show();
}

void Form1::MenuKeySld_Click()
{
    Command3_Click();
}

void Form1::MenuHelpVer_Click()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    Form2 about;
    about.showModal();
}

// Opens the settings dialog; a newly chosen grid is applied with the page that starts at file 1.
// With the same grid, a new shape of the thumbnails is given to the page on show, which is not
// shown again (that would apply the chosen wallpaper once more).
void Form1::MenuOptEnv_Click()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    const int16_t previous = ImageValue;
    {
        Form4 settings;
        settings.showModal();
    }
    for (int i = 0; i < LayoutCount; ++i) {
        if (LayoutFlags[i] == True) {
            ImageValue = int16_t(i);
            break;
        }
    }
    if (ImageValue == previous) {
        ApplyThumbnailShape();
        return;
    }
    hide();
    ApplyLayout();
    DrawCellFrames();
    show();
    HScroll1.setValue(1);
    ShowPage();
}
