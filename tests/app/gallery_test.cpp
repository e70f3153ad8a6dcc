// The gallery on the real main window: file list, layouts, cell frames and page display.

#include "tests/app/program_fixture.h"

#include "core/state.h"
#include "gallery/file_list.h"
#include "gallery/layout.h"
#include "gallery/layout_table.h"
#include "gallery/page.h"
#include "platform/desktop/desktop_seams.h"
#include "platform/forms/application.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/runtime.h"
#include "platform/winapi.h"
#include "ui/form1.h"

#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <array>
#include <chrono>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Base of the gallery tests. They start the program on a directory they have filled, act on the
// controls of form1, and read results from the controls, the shared state such as FileCount and
// PageTop, or the rendered pixels.
class GalleryTest : public ProgramFixture {
protected:
    // The program started on the picture directory in the given layout.
    void openGallery(int layout)
    {
        // The settings must be written before the program starts, since they carry the directory
        // and the layout it opens with. The layout number stands after a space.
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= " + std::to_string(layout) + "\n");
        startProgram();
        ASSERT_NE(form1, nullptr);
    }

    QImage clientPicture() const { return form1->clientArea()->grab().toImage(); }

    // The colour shown in the middle of slot k's thumbnail, 0xRRGGBB (0 when there is none).
    uint32_t thumbnailColour(int k) const { return form1->Img[k].renderedPixel(50, 32) & 0xFFFFFF; }
};

// Expected geometry of one layout, with lengths in twips. The base height leaves out the caption
// and the menu, whose heights depend on the system.
struct LayoutRow {
    int layout;
    int cols, rows;
    int width, baseHeight;
    int buttonLeft, scrollTop, scrollWidth;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const LayoutRow& row)
{
    return out << "Layout" << row.layout;
}

// The fixture already brings in the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring in that base a second time.
class LayoutGeometryTest : public GalleryTest, public ::testing::WithParamInterface<LayoutRow> {};

TEST_P(LayoutGeometryTest, WindowButtonsAndSlotsStandWhereTheTableSays)
{
    const LayoutRow& row = GetParam();
    writePictures(1);
    openGallery(row.layout);
    Form1& f = *form1;
    const int tpp = Screen::twipsPerPixelY();
    // System metrics are in pixels, so they are turned into twips before they are added to the
    // base height.
    const int caption = GetSystemMetrics(SM_CYCAPTION) * tpp;
    const int menu = GetSystemMetrics(SM_CYMENU) * tpp;

    EXPECT_EQ(GridCols, row.cols);
    EXPECT_EQ(GridRows, row.rows);
    EXPECT_EQ(f.width(), row.width);
    EXPECT_EQ(f.height(), row.baseHeight + caption + menu);
    // The client area keeps the base height less the two frames, within a pixel's rounding.
    EXPECT_NEAR(f.scaleHeight(), row.baseHeight - 2 * GetSystemMetrics(SM_CYDLGFRAME) * tpp, tpp);
    EXPECT_NEAR(f.scaleWidth(), row.width - 2 * GetSystemMetrics(SM_CXDLGFRAME) * tpp, tpp);

    EXPECT_EQ(f.Command1.left(), row.buttonLeft);
    EXPECT_EQ(f.Command1.top(), 120);
    EXPECT_EQ(f.Command3.top(), 660);
    EXPECT_EQ(f.Command2.top(), 1200);
    EXPECT_EQ(f.Command2.left(), row.buttonLeft);
    EXPECT_EQ(f.Command1.width(), 1455);
    EXPECT_EQ(f.HScroll1.left(), 120);
    EXPECT_EQ(f.HScroll1.top(), row.scrollTop);
    EXPECT_EQ(f.HScroll1.width(), row.scrollWidth);
    EXPECT_EQ(f.HScroll1.height(), 270);
    // One large step is a whole page, for example 3 * 4 = 12 files in layout 3.
    EXPECT_EQ(f.HScroll1.largeChange(), row.cols * row.rows);
    // The bar must end inside the client area, or its lower edge would be cut off.
    EXPECT_LE(f.HScroll1.top() + f.HScroll1.height(), f.scaleHeight());

    const int usedSlots = row.cols * row.rows;
    for (int k = 0; k < SlotCount; ++k) {
        const bool used = k < usedSlots;
        EXPECT_EQ(f.Img[k].visible(), used) << "slot " << k;
        EXPECT_EQ(f.Opt[k].visible(), used) << "slot " << k;
        EXPECT_EQ(f.Lbl[k].visible(), used) << "slot " << k;
        if (!used)
            continue;
        // Slots fill a row before starting the next. In layout 4, slot 8 is row 1, column 2, so
        // its label stands at 240 + 3600 = 3840 across and 180 + 1620 = 1800 down.
        const int r = k / row.cols, c = k % row.cols;
        EXPECT_EQ(f.Lbl[k].left(), 240 + 1800 * c) << "slot " << k;
        EXPECT_EQ(f.Lbl[k].top(), 180 + 1620 * r) << "slot " << k;
        EXPECT_EQ(f.Img[k].top(), 420 + 1620 * r) << "slot " << k;
        EXPECT_EQ(f.Opt[k].top(), 1440 + 1620 * r) << "slot " << k;
        EXPECT_EQ(f.Img[k].width(), 1515);
        EXPECT_EQ(f.Img[k].height(), 975);
        EXPECT_EQ(f.Opt[k].backColor(), PanelColor);
        EXPECT_EQ(f.Lbl[k].backColor(), PanelColor);
    }
}

// The rows follow from the cell pitch. Each further grid row adds 1620 to the base height and to
// the scroll bar's top, as from 2238 to 3858. The three further columns of layout 4 add 3 * 1800 =
// 5400 to the window width, the button's left edge and the scroll bar's width.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutGeometryTest,
                         ::testing::Values(LayoutRow{0, 3, 1, 7158, 2238, 5580, 1800, 5352},
                                           LayoutRow{1, 3, 2, 7158, 3858, 5580, 3420, 5352},
                                           LayoutRow{2, 3, 3, 7158, 5478, 5580, 5040, 5352},
                                           LayoutRow{3, 3, 4, 7158, 7098, 5580, 6660, 5352},
                                           LayoutRow{4, 6, 4, 12558, 7098, 10980, 6660, 10752}),
                         [](const auto& info) {
                             // Names each instance after its layout number instead of its position
                             // in the list.
                             return "Layout" + std::to_string(info.param.layout);
                         });

TEST_F(GalleryTest, SlotSixOpensTheSecondRowOnlyInTheWideLayout)
{
    writePictures(1);
    openGallery(4);
    // With six columns slot 6 is row 1, column 0, so its picture is at 240 across and 420 + 1620 =
    // 2040 down. With three columns 6 / 3 = 2 would put it in the third row.
    EXPECT_EQ(form1->Img[6].left(), 240);
    EXPECT_EQ(form1->Img[6].top(), 2040);
    EXPECT_EQ(form1->Opt[0].width(), 1512) << "design sizes are kept";
    EXPECT_EQ(form1->Opt[2].height(), 195);
    EXPECT_EQ(form1->Opt[13].height(), 195);
}

TEST_F(GalleryTest, TheWindowShrinksWhenTheGridGoesFrom24To3)
{
    writePictures(30);
    openGallery(4);
    // All flags are cleared before the first is set, so that exactly one layout is chosen when
    // ApplyLayout runs.
    LayoutFlags.fill(False);
    LayoutFlags[0] = True;
    ApplyLayout();
    DrawCellFrames();
    EXPECT_EQ(form1->width(), 7158);
    // The 3 by 1 grid uses slots 0 to 2; the other slots, shown a moment ago, must be hidden
    // again.
    for (int k = 3; k < SlotCount; ++k)
        EXPECT_FALSE(form1->Img[k].visible()) << "slot " << k;
    EXPECT_EQ(form1->Img[2].left(), 240 + 3600);
    EXPECT_EQ(form1->Img[2].top(), 420);
}

// Layout 4, row 1, column 2: the cell spans (3720, 1740) to (5460, 3300) twips, its picture
// border (3828, 2026) to (5352, 3014); at 15 twips a pixel that is (248, 116) to (364, 220).
TEST_F(GalleryTest, CellFramesAreDrawnInTheirColours)
{
    // The probe coordinates below are worked out for 15 twips a pixel, so at another scale the
    // test stops here.
    ASSERT_EQ(Screen::twipsPerPixelX(), 15);
    openGallery(4);  // an empty directory: the picture areas show the panel
    const QImage image = clientPicture();
    // The mask drops the alpha byte, leaving 0xRRGGBB.
    auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    const uint32_t black = 0x000000, white = 0xFFFFFF, panel = 0xC0C0C0, shadow = 0x808080;

    // Points on the left and right edges are taken near mid-height, and those on the top and
    // bottom edges near mid-width, away from the corners where lines meet. Twips round to the
    // nearest pixel: the picture border's right edge, 5352 / 15 = 356.8, is looked for at 357. The
    // gap is compared with pixel (2, 2), which lies outside the cells because the first one starts
    // at 120 / 15 = 8.
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"outline left", 248, 150, black},
        {"outline right", 364, 150, black},
        {"outline top", 300, 116, black},
        {"outline bottom", 300, 220, black},
        {"top highlight outer", 300, 117, white},
        {"top highlight inner", 300, 118, white},
        {"left highlight outer", 249, 150, white},
        {"left highlight inner", 250, 150, white},
        {"right shadow outer", 363, 150, shadow},
        {"right shadow inner", 362, 150, shadow},
        {"bottom shadow outer", 300, 219, shadow},
        {"bottom shadow inner", 300, 218, shadow},
        {"panel", 252, 125, panel},
        {"picture border left", 255, 160, black},
        {"picture border right", 357, 160, black},
        {"picture border top", 300, 135, black},
        {"picture border bottom", 300, 201, black},
        {"picture area", 300, 160, panel},
        {"gap between cells", 246, 150, image.pixel(2, 2) & 0xFFFFFF},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(at(probe.x, probe.y), probe.colour) << probe.what;
    // The gap probe only compares two pixels of the same picture, so it would also pass if both
    // had the panel colour; this rules that out.
    EXPECT_NE(at(246, 150), panel) << "the window background shows between cells";
}

TEST_F(GalleryTest, LabelsAndOptionButtonsTakeThePanelColour)
{
    writePictures(1);
    openGallery(0);
    // The label starts at pixel row 180 / 15 = 12. The option button starts at row 1440 / 15 = 96
    // and is 13 pixels high, so rows 14 and 100 fall inside them.
    const QImage image = clientPicture();
    // Right ends of slot 0's label and option button (16..116 px across), clear of their texts.
    EXPECT_EQ(image.pixel(20, 14) & 0xFFFFFF, 0xC0C0C0u) << "label";
    EXPECT_EQ(image.pixel(112, 100) & 0xFFFFFF, 0xC0C0C0u) << "option button";
}

TEST_F(GalleryTest, NoPicturesGivesItsMessageAndAnEmptyRange)
{
    // A directory with a picture's name and a file starting with a dot both end in .bmp, and
    // neither may be listed.
    fs::create_directories(pictureDirectory() / "x.bmp");
    std::ofstream(pictureDirectory() / ".hidden.bmp") << "x";
    openGallery(3);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].prompt, "壁紙ファイルがありません");
    EXPECT_EQ(RecordedMessageBoxes()[0].style, 48);
    EXPECT_EQ(FileCount, 0);
    // Files are numbered from 1 and the maximum is the file count, so an empty list gives the
    // reversed range 1 to 0.
    EXPECT_EQ(form1->HScroll1.min(), 1);
    EXPECT_EQ(form1->HScroll1.max(), 0);
    for (int k = 0; k < 12; ++k) {
        EXPECT_FALSE(form1->Opt[k].enabled()) << "slot " << k;
        EXPECT_EQ(form1->Lbl[k].caption(), "") << "slot " << k;
    }
}

TEST_F(GalleryTest, TheBufferHoldsExactly6000Names)
{
    // This makes F00000 to F06000, one file too many. Removing the last leaves 6000, which fills
    // the buffer exactly and must give no message.
    for (int n = 0; n < 6001; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "F%05d.bmp", n);
        std::ofstream(pictureDirectory() / name) << "";
    }
    fs::remove(pictureDirectory() / "F06000.bmp");
    openGallery(0);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(FileCount, 6000);

    // Putting the file back makes 6001. The message appears once, the first 6000 names stay, and
    // the name left out is the last in order.
    std::ofstream(pictureDirectory() / "F06000.bmp") << "";
    BuildFileList();
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].prompt,
              "壁紙ファイルがバッファサイズを越えました　バッファへの格納を中断します");
    EXPECT_EQ(FileCount, 6000);
    // The list is counted from 1, so entry 6000 is the last one in use.
    EXPECT_EQ(FileList[6000], "F05999.bmp");
    EXPECT_EQ(form1->HScroll1.max(), 6000);
}

// One directory and what the list must be for it. The count includes lower.bmp and UPPER.BmP, so
// 30 bitmaps give 32, and choosing every format adds a.png and b.JPG for 34.
struct SettledStartRow {
    const char* name;
    int fileType;
    int bitmaps;  // P001.BMP to P024.BMP, then E25.bmp on; lower.bmp and UPPER.BmP besides
    int16_t count;
    const char* first;
    const char* last;
    const char* message;  // empty for none
};

// At the start the directory is read while the window is made. Over a directory whose entries
// were last changed an hour ago, that one reading gives the list, the order, the limit and the
// messages a rebuild by the directory dialog gives.
TEST_F(GalleryTest, TheStartReadsASettledDirectoryOnceAndListsItAsARebuildDoes)
{
    // The order ignores case and compares names as text, so E100.bmp comes before E25.bmp and
    // UPPER.BmP is last. In the third row 5999 + 2 = 6001 names are one too many: UPPER.BmP drops
    // out and the list ends with P024.BMP.
    const SettledStartRow rows[] = {
        {"bitmaps among other files", 0, 30, 32, "E25.bmp", "UPPER.BmP", ""},
        {"every format chosen", 1, 30, 34, "a.png", "UPPER.BmP", ""},
        {"one bitmap over the buffer", 0, 5999, 6000, "E100.bmp", "P024.BMP",
         "壁紙ファイルがバッファサイズを越えました　バッファへの格納を中断します"},
    };
    for (const SettledStartRow& row : rows) {
        fs::remove_all(pictureDirectory());
        fs::create_directories(pictureDirectory() / "folder.bmp");
        writePictures(std::min(row.bitmaps, 24));
        for (int n = 25; n <= row.bitmaps; ++n)
            std::ofstream(pictureDirectory() /
                          std::string("E").append(std::to_string(n)).append(".bmp"))
                << "";
        for (const char* other : {"lower.bmp", "UPPER.BmP", "note.txt", "a.png", "b.JPG", ".h.bmp"})
            std::ofstream(pictureDirectory() / other) << "";
        // Creating entries changes the directory's own time, so it is set back only after the last
        // file is written.
        fs::last_write_time(pictureDirectory(),
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        writeSettings("[Environment]\nDataPath=" + dosPath(pictureDirectory()) +
                      "\nImageValue= 4\nFileType= " + std::to_string(row.fileType) + "\n");
        // The counters are compared by difference, because readings made before this row are
        // already in them.
        const std::size_t reads = DirectoryReadsForTesting();
        const std::size_t taken = ReadingsAheadTakenForTesting();
        startProgram();
        ASSERT_NE(form1, nullptr) << row.name;
        EXPECT_EQ(DirectoryReadsForTesting(), reads + 1) << row.name;
        EXPECT_EQ(ReadingsAheadTakenForTesting(), taken + 1) << row.name << ": read at the start";
        EXPECT_EQ(FileCount, row.count) << row.name;
        // The names are copied because the rebuild below fills the same list again. They begin at
        // entry 1.
        const std::vector<std::string> atStart(FileList.begin() + 1,
                                               FileList.begin() + 1 + FileCount);
        const std::vector<RecordedMessage> messagesAtStart = RecordedMessageBoxes();

        // The start's messages have been copied, so clearing the record leaves only the rebuild's
        // messages in it.
        RecordedMessageBoxes().clear();
        BuildFileList();
        EXPECT_EQ(DirectoryReadsForTesting(), reads + 2) << row.name;
        // The rebuild reads the directory itself and does not use the start's reading a second
        // time, so this count stands still while the other goes up.
        EXPECT_EQ(ReadingsAheadTakenForTesting(), taken + 1) << row.name;
        EXPECT_EQ(std::vector<std::string>(FileList.begin() + 1, FileList.begin() + 1 + FileCount),
                  atStart)
            << row.name;
        // The row's empty text stands for no message. A wrong count must stop the test, since the
        // first entry is read next.
        ASSERT_EQ(messagesAtStart.size(), std::string(row.message).empty() ? 0u : 1u) << row.name;
        if (!messagesAtStart.empty()) {
            EXPECT_EQ(messagesAtStart[0].prompt, row.message) << row.name;
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u) << row.name;
            EXPECT_EQ(RecordedMessageBoxes()[0].prompt, row.message) << row.name;
        }
        EXPECT_EQ(FileList[1], row.first) << row.name;
        EXPECT_EQ(FileList[FileCount], row.last) << row.name;
        RecordedMessageBoxes().clear();
        // The program is ended so that the next row starts it anew with its own settings and
        // directory.
        endProgram();
    }
}

TEST_F(GalleryTest, ARebuildForgetsTheChoiceAndLeavesNoStaleNames)
{
    writePictures(5);
    std::ofstream(pictureDirectory() / "lower.bmp") << "";
    std::ofstream(pictureDirectory() / "UPPER.BmP") << "";
    std::ofstream(pictureDirectory() / "note.txt") << "";
    openGallery(1);
    // Five numbered bitmaps and the two with other spellings of the extension make seven; the text
    // file is not listed.
    EXPECT_EQ(FileCount, 7);
    // The page starts at file 1, so slot 1 holds file 2.
    form1->Opt[1].setValue(true);
    EXPECT_EQ(SelectedNo, 2);

    // Three of the seven files go, which leaves four, and the choice made above must be forgotten
    // even though file 2 still exists.
    for (int n = 3; n <= 5; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "P%03d.BMP", n);
        fs::remove(pictureDirectory() / name);
    }
    BuildFileList();
    EXPECT_EQ(FileCount, 4);
    EXPECT_EQ(SelectedNo, 0);
    EXPECT_EQ(SelectedPath, "");
    // Entries 5 to 7 held names before the rebuild, so everything past the new count must be
    // empty. A fatal check stops at the first stale entry instead of reporting thousands.
    for (int i = 5; i <= FileBufferSize; ++i)
        ASSERT_EQ(FileList[i], "") << "entry " << i;
    EXPECT_EQ(form1->HScroll1.max(), 4);
    // The large step follows the grid of 3 by 2 and not the four files left.
    EXPECT_EQ(form1->HScroll1.largeChange(), 6);
}

TEST_F(GalleryTest, TheDirectoryGetsItsBackslashAndARootKeepsIts)
{
    openGallery(0);
    // A root already ends in a backslash, so BuildFileList must not add another. The picture
    // directory below is given without one and gets it.
    DataPath = "C:\\";
    BuildFileList();
    EXPECT_EQ(DataPath, "C:\\");
    DataPath = dosPath(pictureDirectory());
    BuildFileList();
    EXPECT_EQ(DataPath, dosPath(pictureDirectory()) + "\\");
}

TEST_F(GalleryTest, APartlyFilledLastPage)
{
    writePictures(30);
    openGallery(3);
    // Page top 25 of 30 files fills slots 0 to 5 with files 25 to 30 and leaves slots 6 to 11
    // empty.
    form1->HScroll1.setValue(25);
    for (int k = 0; k < 6; ++k) {
        const int n = 25 + k;
        EXPECT_EQ(form1->Lbl[k].caption(), " " + std::to_string(n) + "/ 30") << "slot " << k;
        EXPECT_EQ(form1->Opt[k].caption(), FileList[n]) << "slot " << k;
        EXPECT_TRUE(form1->Opt[k].enabled()) << "slot " << k;
        // The colour ties the thumbnail to its own file, so a picture drawn in the wrong slot is
        // noticed even when the captions are right.
        EXPECT_EQ(thumbnailColour(k), ColourOfPicture(n)) << "slot " << k;
    }
    for (int k = 6; k < 12; ++k) {
        EXPECT_EQ(form1->Lbl[k].caption(), "") << "slot " << k;
        EXPECT_EQ(form1->Opt[k].caption(), "") << "slot " << k;
        EXPECT_FALSE(form1->Opt[k].enabled()) << "slot " << k;
        EXPECT_TRUE(form1->Img[k].picture().isEmpty()) << "slot " << k;
        EXPECT_TRUE(form1->Img[k].visible()) << "empty slots stay visible";
    }

    // The maximum is the file count and not the start of the last full page, so the last file can
    // stand alone in slot 0.
    form1->HScroll1.setValue(30);
    EXPECT_TRUE(form1->Opt[0].enabled());
    EXPECT_FALSE(form1->Opt[1].enabled());
    EXPECT_EQ(form1->Lbl[0].caption(), " 30/ 30");
}

TEST_F(GalleryTest, TheChosenFileIsTurnedOnAndAppliedAgainWhenItsPageIsShown)
{
    writePictures(30);
    openGallery(3);
    form1->HScroll1.setValue(10);
    // With page top 10, slot 4 is file 10 + 4 = 14.
    form1->Opt[4].setValue(true);
    ASSERT_EQ(SelectedNo, 14);
    // Counted after the choice has been applied, so that only what the page changes do is measured
    // from here on.
    const size_t applications = RecordedWallpapers().size();

    // This page begins at file 20 and file 14 is not on it. No button may be on, and turning the
    // buttons off must not apply a wallpaper.
    form1->HScroll1.setValue(20);
    for (int k = 0; k < 12; ++k)
        EXPECT_FALSE(form1->Opt[k].value()) << "slot " << k;
    EXPECT_EQ(RecordedWallpapers().size(), applications);

    // Coming back turns the button of file 14 on again, and that applies the wallpaper exactly
    // once more.
    form1->HScroll1.setValue(10);
    EXPECT_TRUE(form1->Opt[4].value());
    EXPECT_EQ(RecordedWallpapers().size(), applications + 1);
}

TEST_F(GalleryTest, ADamagedBitmapLeavesItsSlotWithoutPictureAndTheRestGoesOn)
{
    writePictures(5);
    // The content begins with the two letters of a bitmap file but has no valid header, so the
    // file is listed by its name and fails only when it is loaded.
    std::ofstream(pictureDirectory() / "P003.BMP", std::ios::trunc) << "BM not really";
    openGallery(1);
    EXPECT_TRUE(form1->Img[2].picture().isEmpty());
    EXPECT_EQ(form1->Opt[2].caption(), "P003.BMP");
    EXPECT_EQ(form1->Lbl[2].caption(), " 3/ 5");
    // The slots after the damaged file must still hold their own pictures, not shifted ones.
    EXPECT_EQ(thumbnailColour(3), ColourOfPicture(4));
    EXPECT_EQ(thumbnailColour(4), ColourOfPicture(5));
}

TEST_F(GalleryTest, TheArrowMovesOneFileAndTheTroughOnePage)
{
    writePictures(20);
    openGallery(2);
    auto* bar = static_cast<QScrollBar*>(form1->HScroll1.widget());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Events queued by the scroll get a chance to run before the page is checked.
    DoEvents();
    // One step moves the top from file 1 to 2, so the nine slots show files 2 to 10.
    EXPECT_EQ(PageTop, 2);
    EXPECT_EQ(form1->Lbl[0].caption(), " 2/ 20");
    EXPECT_EQ(form1->Lbl[8].caption(), " 10/ 20");

    // Back at file 1, the page step of 3 * 3 = 9 leads to file 10, and the last slot shows file
    // 18.
    form1->HScroll1.setValue(1);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    DoEvents();
    EXPECT_EQ(PageTop, 10);
    EXPECT_EQ(form1->Lbl[8].caption(), " 18/ 20");
}

}  // namespace
