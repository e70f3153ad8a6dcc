/*
 * Defines the storage for the program-wide variables, and a reset that repeats their initialisers
 * by hand, so a new variable needs a line in both places.
 */
#include "core/state.h"

std::string DataPath;
int16_t ImageValue = 0;
std::array<int16_t, 6> LayoutFlags{};
int32_t SlideShowTime = 0;
std::array<int16_t, 4> EnvFlags{};
float MainLeft = 0;
float MainTop = 0;
int16_t FileType = 0;
std::string Language;

// The extra entry makes FileBufferSize itself, 6000, a valid index.
std::array<std::string, FileBufferSize + 1> FileList;
int16_t FileCount = 0;
// StartUp takes 0 after setting the scroll bar to mean that no page is on display, and then calls
// ShowPage itself.
int16_t PageTop = 0;
int16_t SelectedNo = 0;
std::string SelectedPath;
int16_t WallpaperApplied = 0;
std::string AppliedPath;
int16_t GridCols = 0;
int16_t GridRows = 0;
std::array<int16_t, 6> LayoutWidth{};
std::array<int16_t, 6> LayoutHeight{};
std::array<int16_t, FileBufferSize + 1> SlideOrder{};

// Gives every variable its start value again.
void ResetSharedState()
{
    DataPath.clear();
    ImageValue = 0;
    LayoutFlags.fill(0);
    SlideShowTime = 0;
    EnvFlags.fill(0);
    MainLeft = 0;
    MainTop = 0;
    FileType = 0;
    Language.clear();
    // Goes through all 6001 entries whatever FileCount says, so no old name outlives the reset.
    for (auto& name : FileList)
        name.clear();
    FileCount = 0;
    PageTop = 0;
    SelectedNo = 0;
    SelectedPath.clear();
    WallpaperApplied = 0;
    AppliedPath.clear();
    GridCols = 0;
    GridRows = 0;
    LayoutWidth.fill(0);
    LayoutHeight.fill(0);
    SlideOrder.fill(0);
}
