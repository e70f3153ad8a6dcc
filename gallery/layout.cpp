/*
 * Turns the geometry of the layout table into the actual window. The window sizes are computed
 * into shared arrays first, and applying a layout reads them, so the tables must be filled before
 * that. Applying also sets GridCols and GridRows, from which the page drawing and the file list
 * take their slot count.
 */
#include "gallery/layout.h"

#include "core/state.h"
#include "gallery/layout_table.h"
#include "platform/forms/screen.h"
#include "platform/winapi.h"
#include "ui/form1.h"

// Fills the per-layout window sizes.
void FillLayoutTables()
{
    // The 3 x 1 layout gives 1800 * 3 + 1758 = 7158 wide and 1620 + 618 = 2238 high.
    for (int k = 0; k < LayoutCount; ++k) {
        LayoutWidth[k] = LayoutWindowWidth(Layouts[k]);
        LayoutHeight[k] = LayoutWindowBaseHeight(Layouts[k]);
    }
}

// Sizes the window for the chosen grid and shows exactly the slots it uses.
void ApplyLayout()
{
    Form1& f = *form1;
    f.cls();
    // Slots beyond a smaller grid would otherwise stay visible from a larger one.
    for (int k = 0; k < SlotCount; ++k) {
        f.Img[k].setVisible(false);
        f.Opt[k].setVisible(false);
        f.Lbl[k].setVisible(false);
        f.Opt[k].setBackColor(PanelColor);
        f.Lbl[k].setBackColor(PanelColor);
        f.Img[k].move(0, 0, f.Img[k].width(), f.Img[k].height());
        f.Opt[k].move(0, 0, f.Opt[k].width(), f.Opt[k].height());
        f.Lbl[k].move(0, 0, f.Lbl[k].width(), f.Lbl[k].height());
    }

    // The system metrics are in pixels, the layout table in twips.
    const int captionHeight = GetSystemMetrics(SM_CYCAPTION) * Screen::twipsPerPixelY();
    const int menuHeight = GetSystemMetrics(SM_CYMENU) * Screen::twipsPerPixelY();

    // With several flags set the last one wins; with none, the previous grid stays.
    for (int index = 0; index < LayoutCount; ++index) {
        if (LayoutFlags[index] != True)
            continue;
        const Layout& layout = Layouts[index];
        f.setWidth(LayoutWidth[index]);
        f.setHeight(LayoutHeight[index] + captionHeight + menuHeight);
        f.Command1.move(layout.buttonLeft, kCommand1Top, f.Command1.width(), f.Command1.height());
        f.Command2.move(layout.buttonLeft, kCommand2Top, f.Command2.width(), f.Command2.height());
        f.Command3.move(layout.buttonLeft, kCommand3Top, f.Command3.width(), f.Command3.height());
        f.HScroll1.move(kScrollLeft, layout.scrollTop, layout.scrollWidth, f.HScroll1.height());
        GridCols = layout.cols;
        GridRows = layout.rows;
    }

    for (int r = 0; r < GridRows; ++r) {
        for (int c = 0; c < GridCols; ++c) {
            // Slots are numbered row by row: with three columns, row 1, column 2 is slot 5, its
            // picture at (3840, 2040).
            const int k = r * GridCols + c;
            const SlotPlace place = SlotPlacement(r, c);
            f.Img[k].move(place.left, place.imageTop, f.Img[k].width(), f.Img[k].height());
            f.Opt[k].move(place.left, place.optionTop, f.Opt[k].width(), f.Opt[k].height());
            f.Lbl[k].move(place.left, place.labelTop, f.Lbl[k].width(), f.Lbl[k].height());
            f.Img[k].setVisible(true);
            f.Opt[k].setVisible(true);
            f.Lbl[k].setVisible(true);
        }
    }
    // One large step turns a whole page, 24 files at 6 x 4.
    f.HScroll1.setLargeChange(int16_t(GridCols * GridRows));
}
