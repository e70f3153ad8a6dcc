#pragma once
// The five grid layouts of the main window, in twips. Pure geometry, tested without a window.

#include <array>
#include <cstdint>

struct Layout {
    int16_t cols;
    int16_t rows;
    int16_t buttonLeft;  // Command1, Command3 and Command2 stand in one column
    int16_t scrollTop;
    int16_t scrollWidth;
};

inline constexpr std::array<Layout, 5> Layouts{{
    {3, 1, 5580, 1800, 5352},
    {3, 2, 5580, 3420, 5352},
    {3, 3, 5580, 5040, 5352},
    {3, 4, 5580, 6660, 5352},
    {6, 4, 10980, 6660, 10752},
}};

// The widest layout's columns: the main window's slots are made once, in its rows.
inline constexpr int16_t kWidestLayoutColumns = Layouts.back().cols;

inline constexpr int16_t kScrollLeft = 120;
inline constexpr int16_t kCommand1Top = 120;
inline constexpr int16_t kCommand3Top = 660;
inline constexpr int16_t kCommand2Top = 1200;

// The grid: the first cell's top-left corner, the pitch from one cell to the next (a cell and
// the gap of 60 twips after it) and the cell itself.
inline constexpr int kGridLeft = 120;
inline constexpr int kGridTop = 120;
inline constexpr int kCellPitchX = 1800;
inline constexpr int kCellPitchY = 1620;
inline constexpr int kCellWidth = 1740;
inline constexpr int kCellHeight = 1560;

// The window around the grid: the buttons' column to the right, the scroll bar below, borders.
inline constexpr int kWindowExtraWidth = 1758;
inline constexpr int kWindowExtraHeight = 618;

// A slot's controls from its cell's top-left corner: the label at the top, the picture below
// it, the option button at the bottom, all at one left edge.
inline constexpr int kSlotLeft = 120;
inline constexpr int kSlotLabelTop = 60;
inline constexpr int kSlotImageTop = 300;
inline constexpr int kSlotOptionTop = 1320;

// The picture border: the picture's 1500 x 960 area widened by one bevel step on each side.
inline constexpr int kPictureAreaWidth = 1500;
inline constexpr int kPictureAreaHeight = 960;
inline constexpr int kBevelX = 12;
inline constexpr int kBevelY = 14;

// The window's outer width and base height (caption and menu bar not included).
constexpr int16_t LayoutWindowWidth(const Layout& layout)
{
    return int16_t(kCellPitchX * layout.cols + kWindowExtraWidth);
}
constexpr int16_t LayoutWindowBaseHeight(const Layout& layout)
{
    return int16_t(kCellPitchY * layout.rows + kWindowExtraHeight);
}

// Where the controls of slot (row, column) stand in the client area.
struct SlotPlace {
    int left;
    int labelTop;
    int imageTop;
    int optionTop;
};
constexpr SlotPlace SlotPlacement(int row, int column)
{
    const int x0 = kGridLeft + kCellPitchX * column;
    const int y0 = kGridTop + kCellPitchY * row;
    return {x0 + kSlotLeft, y0 + kSlotLabelTop, y0 + kSlotImageTop, y0 + kSlotOptionTop};
}

// The cell frame of (row, column): outline and picture border.
struct CellFrame {
    int x0, y0, x1, y1;
    int borderX0, borderY0, borderX1, borderY1;
};
constexpr CellFrame CellFrameOf(int row, int column)
{
    const int x0 = kGridLeft + kCellPitchX * column;
    const int y0 = kGridTop + kCellPitchY * row;
    const SlotPlace slot = SlotPlacement(row, column);
    return {x0,
            y0,
            x0 + kCellWidth,
            y0 + kCellHeight,
            slot.left - kBevelX,
            slot.imageTop - kBevelY,
            slot.left + kPictureAreaWidth + kBevelX,
            slot.imageTop + kPictureAreaHeight + kBevelY};
}
