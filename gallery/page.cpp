#include "gallery/page.h"

#include "core/state.h"
#include "gallery/layout_table.h"
#include "platform/forms/color.h"
#include "platform/forms/page_thumbnails.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/runtime.h"
#include "ui/form1.h"

#include <string>
#include <utility>
#include <vector>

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

// Which pictures a page shows, for a screen reader on the scroll bar: " 1- 9/ 30".
std::string pageRange(int top, int slots)
{
    if (FileCount == 0)
        return {};
    return Str(top) + "-" + Str(std::min(top + slots - 1, int(FileCount))) + "/" + Str(FileCount);
}

}  // namespace

// Draws every cell frame of the layout, filled slot or not.
void DrawCellFrames()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridCols; ++c)
            drawCell(*form1, r, c);
    Screen::setMousePointer(MousePointer::Default);
}

// The slots of the layout; the others take the shape when a page shows them.
void ApplyThumbnailShape()
{
    const bool keepAspect = EnvFlags[EnvKeepAspect] == 1;
    for (int k = 0; k < GridCols * GridRows; ++k)
        form1->Img[k].setKeepAspect(keepAspect);
}

// Empties every slot of the page, then fills those that have a file; turning on the chosen
// file's option button applies it again. A file that cannot be loaded leaves its slot without
// a picture but with its name and number.
void ShowPage()
{
    Screen::setMousePointer(MousePointer::Hourglass);
    Form1& f = *form1;
    const int slots = GridCols * GridRows;
    const int top = f.HScroll1.value();

    // The slots' pictures are emptied before the workers start, so that the previous page's
    // pixels are freed before the new thumbnails are made (and none is computed again in a new
    // shape); the rest of each slot is emptied while they work.
    for (int k = 0; k < slots; ++k)
        f.Img[k].setPicture(LoadPicture());
    ApplyThumbnailShape();
    // The workers check the page's files and compute their thumbnails, each at the size and
    // shape its control shows it in.
    std::vector<ThumbnailRequest> page;
    std::vector<int> numbers;
    for (int k = 0; k < slots; ++k) {
        const int n = top + k;
        if (n < 1 || n > FileCount || FileCount == 0)
            continue;
        page.push_back({DataPath + FileList[n], f.Img[k].stretchTarget()});
        numbers.push_back(n);
    }
    const auto empty = [&] {
        for (int k = 0; k < slots; ++k) {
            f.Opt[k].setCaption("");
            f.Opt[k].setEnabled(false);
            f.Opt[k].setValue(false);
            f.Lbl[k].setCaption("");
        }
        PageTop = top;
    };
    // Each slot is filled as soon as its thumbnail is there, in slot order, while the
    // workers compute the later ones.
    const auto fill = [&](size_t i, SlotThumbnail&& thumbnail) {
        const int n = numbers[i];
        const int k = n - PageTop;
        f.Img[k].setStretchedPicture(thumbnail.picture, std::move(thumbnail.pixels));
        f.Opt[k].setCaption(FileList[n]);
        f.Opt[k].setEnabled(true);
        f.Lbl[k].setCaption(Str(n) + "/" + Str(FileCount));
        if (SelectedNo == n) {
            // Turning the button on applies the wallpaper, which may show a message and
            // run an event loop: the rest of the page is computed first, as it was when
            // the slots were filled only after every thumbnail.
            FinishThumbnails();
            f.Opt[k].setValue(true);
        }
    };
    ComputeThumbnails(page, empty, fill);
    f.HScroll1.setAccessibleName(pageRange(top, slots));
    Screen::setMousePointer(MousePointer::Default);
}
