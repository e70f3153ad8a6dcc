#pragma once
// Where the three dialogs put themselves and their controls, in twips, from the size of the
// digit "9" in the dialog's font, the system's caption, frame and menu sizes and the screen.
// Pure arithmetic: the dialogs measure, these functions place.

#include <array>
#include <cstdint>

// What a dialog measures before it lays itself out.
struct DialogMetrics {
    int digitWidth = 0;     // W: width of "9" in the dialog's font, rounded to twips
    int digitHeight = 0;    // H: its height
    int captionPixels = 0;  // GetSystemMetrics(SM_CYCAPTION)
    int frameXPixels = 0;   // GetSystemMetrics(SM_CXDLGFRAME)
    int frameYPixels = 0;   // GetSystemMetrics(SM_CYDLGFRAME)
    int menuPixels = 0;     // GetSystemMetrics(SM_CYMENU)
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
    int screenWidth = 0;   // twips
    int screenHeight = 0;  // twips

    int captionHeight() const { return captionPixels * twipsPerPixelY; }
    int frameWidth() const { return frameXPixels * twipsPerPixelX; }
    int frameHeight() const { return frameYPixels * twipsPerPixelY; }
    int menuHeight() const { return menuPixels * twipsPerPixelY; }
};

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A control whose height the dialog leaves alone (the drive list keeps its natural height).
struct TwipsSpan {
    int left = 0;
    int top = 0;
    int width = 0;
};

struct TwipsHLine {
    int x1 = 0;
    int x2 = 0;
    int y = 0;
};

// The reference-directory dialog: label captions' Shift-JIS byte lengths in, places out.
struct DirectoryDialogCaptions {
    int label1Bytes = 0;
    int label2Bytes = 0;
    int label3Bytes = 0;
    int label4Bytes = 0;  // the file-type label
};

struct DirectoryDialogLayout {
    TwipsRect dialog;
    TwipsRect command1;
    TwipsRect command2;
    TwipsRect file1;
    TwipsRect dir1;
    TwipsSpan drive1;
    TwipsRect label1;
    TwipsRect label2;
    TwipsRect label3;
    TwipsRect label4;    // "ファイルの種類(&T):"
    TwipsSpan combo1;    // the file-type list keeps its natural height, up to combo1Room
    int combo1Room = 0;  // the height between its top and the file list's
};

DirectoryDialogLayout DirectoryDialogGeometry(const DialogMetrics& metrics,
                                              const DirectoryDialogCaptions& captions);

// The About box.
struct AboutBoxCaptions {
    int label1Bytes = 0;
    int label2Bytes = 0;
    int label3Bytes = 0;
    int label4Bytes = 0;
    int label5Bytes = 0;
    int label6Bytes = 0;
    // The height of a line in the title's font, twips; 0 or less for one digit height.
    int titleLineHeight = 0;
};

struct AboutBoxLayout {
    TwipsRect dialog;
    TwipsRect image1;
    TwipsRect label1;
    TwipsRect label2;
    TwipsHLine line1;
    TwipsRect label3;
    TwipsRect label4;
    TwipsHLine line2;
    TwipsRect label5;
    TwipsRect label6;
    TwipsRect command1;
};

AboutBoxLayout AboutBoxGeometry(const DialogMetrics& metrics, const AboutBoxCaptions& captions);

// The settings dialog.
struct SettingsDialogCaptions {
    int frame1Bytes = 0;
    std::array<int, 5> envOptBytes{};
    int label1Bytes = 0;
    int label2Bytes = 0;
    std::array<int, 4> envChkBytes{};
    int label3Bytes = 0;  // "壁紙の配置(&P):"
};

struct SettingsDialogLayout {
    TwipsRect dialog;
    TwipsRect command1;
    TwipsRect command2;
    TwipsRect frame1;
    std::array<TwipsRect, 5> envOpt;
    TwipsHLine line5;
    TwipsRect label1;
    TwipsRect hScroll1;
    TwipsRect shape1;
    TwipsRect label2;
    std::array<TwipsRect, 4> envChk;
    TwipsHLine line6;
    TwipsRect label3;    // the wallpaper placement's label, below the last check box
    TwipsSpan combo1;    // its list keeps its natural height, up to combo1Room
    int combo1Room = 0;  // the height between its top and the dialog's bottom margin
};

SettingsDialogLayout SettingsDialogGeometry(const DialogMetrics& metrics,
                                            const SettingsDialogCaptions& captions);

// Which of the five grids fit the screen with the main window's caption and menu bar.
std::array<bool, 5> LayoutsThatFit(const DialogMetrics& metrics,
                                   const std::array<int16_t, 6>& layoutWidth,
                                   const std::array<int16_t, 6>& layoutHeight);
