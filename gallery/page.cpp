#include "gallery/page.h"

#include "core/state.h"
#include "gallery/layout_table.h"
#include "platform/forms/color.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/runtime.h"
#include "ui/form1.h"

namespace {

// The eleven drawing steps of one cell: panel, outline, picture border, then a two-line
// highlight along the top and left and a two-line shadow along the right and bottom, the
// shadow last where they meet.
void drawCell(Form1& f, int r, int c)
{
    const CellFrame cell = CellFrameOf(r, c);
    const int x0 = cell.x0, y0 = cell.y0, x1 = cell.x1, y1 = cell.y1;

    f.fillRect(x0, y0, x1, y1, PanelColor);
    f.rectangle(x0, y0, x1, y1, kBlack);
    f.rectangle(cell.borderX0, cell.borderY0, cell.borderX1, cell.borderY1, kBlack);
    f.line(x0 + 12, y0 + 14, x1 - 12, y0 + 14, kWhite);
    f.line(x0 + 12, y0 + 28, x1 - 24, y0 + 28, kWhite);
    f.line(x0 + 12, y0 + 14, x0 + 12, y1 - 14, kWhite);
    f.line(x0 + 24, y0 + 14, x0 + 24, y1 - 28, kWhite);
    f.line(x1 - 12, y0 + 14, x1 - 12, y1, ShadowColor);
    f.line(x1 - 24, y0 + 28, x1 - 24, y1 - 14, ShadowColor);
    f.line(x0 + 12, y1 - 14, x1, y1 - 14, ShadowColor);
    f.line(x0 + 24, y1 - 28, x1 - 12, y1 - 28, ShadowColor);
}

} // namespace

// Draws every cell frame of the layout, filled slot or not.
void DrawCellFrames()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridCols; ++c)
            drawCell(*form1, r, c);
    Screen::setMousePointer(MousePointer::Default);
}

// Empties every slot of the page, then fills those that have a file; turning on the chosen
// file's option button applies it again. A file that cannot be loaded leaves its slot without
// a picture but with its name and number.
void ShowPage()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    Form1& f = *form1;
    const int slots = GridCols * GridRows;
    for (int k = 0; k < slots; ++k) {
        f.Img[k].setPicture(LoadPicture());
        f.Opt[k].setCaption("");
        f.Opt[k].setEnabled(false);
        f.Opt[k].setValue(false);
        f.Lbl[k].setCaption("");
    }

    PageTop = f.HScroll1.value();
    for (int k = 0; k < slots; ++k) {
        const int n = PageTop + k;
        if (n < 1 || n > FileCount || FileCount == 0)
            continue;
        f.Img[k].setPicture(LoadPicture(DataPath + FileList[n]));
        f.Opt[k].setCaption(FileList[n]);
        f.Opt[k].setEnabled(true);
        f.Lbl[k].setCaption(Str(n) + "/" + Str(FileCount));
        if (SelectedNo == n)
            f.Opt[k].setValue(true);
    }
    Screen::setMousePointer(MousePointer::Default);
}
