#pragma once
// The five grid layouts of the main window, in twips. Pure geometry, tested without a window.

#include <array>
#include <cstdint>

struct Layout {
    int16_t cols;
    int16_t rows;
    int16_t buttonLeft;     // Command1, Command3 and Command2 stand in one column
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

inline constexpr int16_t kScrollLeft = 120;
inline constexpr int16_t kCommand1Top = 120;
inline constexpr int16_t kCommand3Top = 660;
inline constexpr int16_t kCommand2Top = 1200;

// The window's outer width and base height (caption and menu bar not included).
constexpr int16_t LayoutWindowWidth(const Layout& layout) { return int16_t(1800 * layout.cols + 1758); }
constexpr int16_t LayoutWindowBaseHeight(const Layout& layout) { return int16_t(1620 * layout.rows + 618); }

// Where the controls of slot (row, column) stand in the client area.
struct SlotPlace {
    int left;
    int labelTop;
    int imageTop;
    int optionTop;
};
constexpr SlotPlace SlotPlacement(int row, int column)
{
    const int left = 240 + 1800 * column;
    return {left, 180 + 1620 * row, 420 + 1620 * row, 1440 + 1620 * row};
}

// The cell frame of (row, column): outline and picture border.
struct CellFrame {
    int x0, y0, x1, y1;
    int borderX0, borderY0, borderX1, borderY1;
};
constexpr CellFrame CellFrameOf(int row, int column)
{
    const int x0 = 120 + 1800 * column;
    const int y0 = 120 + 1620 * row;
    return {x0, y0, x0 + 1740, y0 + 1560,
            1800 * column + 228, 1620 * row + 406, 1800 * column + 1752, 1620 * row + 1394};
}
