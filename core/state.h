#pragma once
// The program-wide state: settings, gallery state and constants, one instance each for the
// whole run, with the start values every string empty and every number 0.

#include <array>
#include <cstdint>
#include <string>

// Constants.
inline constexpr const char* IniFileName = "MURALO.INI";
inline constexpr int16_t FileBufferSize = 6000;
inline constexpr int16_t SlotCount = 24;
inline constexpr int16_t LayoutCount = 5;
inline constexpr int16_t EnvFlagCount = 4;
inline constexpr uint32_t PanelColor = 0x00C0C0C0;
inline constexpr uint32_t ShadowColor = 0x00808080;

// Option-button values held by LayoutFlags; EnvFlags hold check-box values (on 1, off 0).
inline constexpr int16_t True = -1;
inline constexpr int16_t False = 0;

// Settings, persisted in the settings file.
extern std::string DataPath;
extern int16_t ImageValue;
extern std::array<int16_t, 6> LayoutFlags;
extern int32_t SlideShowTime;
// The seconds a slide can stay, as the settings dialog offers them.
inline constexpr int32_t SlideShowShortestTime = 1;
inline constexpr int32_t SlideShowLongestTime = 60;
extern std::array<int16_t, 4> EnvFlags;
// The entries of EnvFlags in use.
inline constexpr int EnvProfileChange = 0;  // record the wallpaper in WIN.INI on exit
inline constexpr int EnvRandomOrder = 1;    // slide show in random order
inline constexpr int EnvRepeat = 2;         // slide show starts over after the last picture
inline constexpr int EnvKeepAspect = 3;     // thumbnails and slides keep the picture's shape
extern float MainLeft;
extern float MainTop;
// Which files the gallery lists: 0 the bitmaps (*.bmp) alone, 1 every format the program reads.
extern int16_t FileType;
inline constexpr int16_t FileTypeBitmaps = 0;
inline constexpr int16_t FileTypeAllPictures = 1;
// The bitmaps' pattern, as the file list and the directory dialog's file list match them.
inline constexpr const char* BitmapPattern = "*.bmp";
// The language the windows speak when the user wants another than the locale's ("ja" for the
// program's own Japanese, "en", "de", ...); empty for the locale's.
extern std::string Language;

// Gallery and run-time state.
extern std::array<std::string, FileBufferSize + 1> FileList;
extern int16_t FileCount;
extern int16_t PageTop;
extern int16_t SelectedNo;
extern std::string SelectedPath;
extern int16_t WallpaperApplied;
// The path of the last successful application: what is on the desktop, and what the record
// on leaving names even after a directory change emptied SelectedPath.
extern std::string AppliedPath;
extern int16_t GridCols;
extern int16_t GridRows;
extern std::array<int16_t, 6> LayoutWidth;
extern std::array<int16_t, 6> LayoutHeight;
extern std::array<int16_t, FileBufferSize + 1> SlideOrder;

// Gives every variable its start value again (a fresh run, for the tests).
void ResetSharedState();
