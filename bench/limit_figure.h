#pragma once
// The near-limit rows: choosing a picture near the program's pixel limit, filled on a
// 1920 x 1080 X screen, while the main window is asked to repaint without pause: the longest
// time the window went unpainted meanwhile, beside the choice's own time.

#include "bench/table.h"
#include "bench/wallpaper_pictures.h"

#include <string>
#include <vector>

// The program must be running (StartProgram) with windowsDirectory as its own. No row where
// Xvfb is not installed.
void AddLimitRows(Table& table, const std::vector<LimitPicture>& pictures,
                  const std::string& windowsDirectory, int rounds);
