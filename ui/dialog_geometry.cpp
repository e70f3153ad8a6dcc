#include "ui/dialog_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Amounts are carried in hundredths of a twip, so that factors like 1.95 stay exact and a
// value is rounded once, when a control takes it (halves to even, like every other
// conversion of the program).
using Hundredths = long long;

Hundredths whole(long long twips)
{
    return twips * 100;
}

Hundredths scaled(double factor, int twips)
{
    return std::llround(factor * 100) * twips;
}

int rounded(Hundredths amount, int divisor = 1)
{
    const long long denominator = 100LL * divisor;
    long long quotient = amount / denominator;
    long long remainder = amount % denominator;
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    if (2 * remainder > denominator || (2 * remainder == denominator && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

// Centred across and a third of the free height down.
void placeOnScreen(TwipsRect& dialog, const DialogMetrics& metrics)
{
    dialog.top = rounded(whole(metrics.screenHeight - dialog.height), 3);
    dialog.left = rounded(whole(metrics.screenWidth - dialog.width), 2);
}

// The common button: 12.5 digits wide, 1.7 digits high.
TwipsRect button(const DialogMetrics& metrics, int top)
{
    TwipsRect rect;
    rect.width = rounded(scaled(12.5, metrics.digitWidth));
    rect.height = rounded(scaled(1.7, metrics.digitHeight));
    rect.top = top;
    return rect;
}

// A one-line text control as wide as its caption's bytes.
TwipsRect textLine(const DialogMetrics& metrics, int bytes, int top, int left = 0)
{
    return {left, top, metrics.digitWidth * bytes, metrics.digitHeight};
}

int centredLeft(int dialogWidth, int width)
{
    return rounded(whole(dialogWidth - width), 2);
}

// The rules are 34 digits long and start half of 35 digits short of the dialog's width in.
TwipsHLine rule(const DialogMetrics& metrics, int dialogWidth, Hundredths y)
{
    TwipsHLine line;
    line.x1 = rounded(whole(dialogWidth - 34 * metrics.digitWidth - metrics.digitWidth), 2);
    line.x2 = line.x1 + 34 * metrics.digitWidth;
    line.y = rounded(y);
    return line;
}

int fromRight(int dialogWidth, double factor, int width)
{
    return rounded(whole(dialogWidth) - scaled(factor, width));
}

}  // namespace

// The directory dialog: buttons at the right, the file list left of the directory list.
DirectoryDialogLayout DirectoryDialogGeometry(const DialogMetrics& metrics,
                                              const DirectoryDialogCaptions& captions)
{
    const int W = metrics.digitWidth;
    const int H = metrics.digitHeight;
    DirectoryDialogLayout layout;

    TwipsRect& dialog = layout.dialog;
    dialog.width = 72 * W + 2 * metrics.frameWidth();
    dialog.height = 17 * H + metrics.captionHeight() + 2 * metrics.frameHeight();
    placeOnScreen(dialog, metrics);
    const int D = dialog.width;

    layout.command1 = button(metrics, H);
    layout.command1.left = fromRight(D, 1.4, layout.command1.width);
    layout.command2 = button(metrics, 3 * H);
    layout.command2.left = fromRight(D, 1.4, layout.command2.width);

    const int listWidth = rounded(scaled(22.5, W));
    layout.file1 = {0, 4 * H, listWidth, 8 * H};
    layout.file1.left = fromRight(D, 3.1, layout.file1.width);
    layout.dir1 = {0, 4 * H, listWidth, 8 * H};
    layout.dir1.left = fromRight(D, 1.95, layout.dir1.width);
    layout.drive1.width = listWidth;
    layout.drive1.top = rounded(scaled(14.5, H));
    layout.drive1.left = fromRight(D, 1.95, layout.drive1.width);

    const int labelLeft = fromRight(D, 1.95, layout.drive1.width);
    layout.label1 = textLine(metrics, captions.label1Bytes, H, labelLeft);
    layout.label2 = textLine(metrics, captions.label2Bytes, rounded(scaled(2.5, H)), labelLeft);
    layout.label3 = textLine(metrics, captions.label3Bytes, 13 * H, labelLeft);

    // The file-type choice stands in the free space above the file list, at its left.
    layout.label4 = textLine(metrics, captions.label4Bytes, H, layout.file1.left);
    layout.combo1 = {layout.file1.left, rounded(scaled(2.5, H)), layout.file1.width};
    layout.combo1Room = layout.file1.top - layout.combo1.top;
    return layout;
}

// The About box: every line centred, the icon at the left of the title.
AboutBoxLayout AboutBoxGeometry(const DialogMetrics& metrics, const AboutBoxCaptions& captions)
{
    const int W = metrics.digitWidth;
    const int H = metrics.digitHeight;
    AboutBoxLayout layout;

    TwipsRect& dialog = layout.dialog;
    dialog.width = 40 * W + 2 * metrics.frameWidth();
    dialog.height = 13 * H + metrics.captionHeight() + 2 * metrics.frameHeight();
    placeOnScreen(dialog, metrics);
    const int D = dialog.width;

    layout.image1 = {0, H, 6 * W, 3 * H};
    layout.image1.left = D - 6 * layout.image1.width;

    const auto centredLine = [&](int bytes, Hundredths top) {
        TwipsRect rect = textLine(metrics, bytes, rounded(top));
        rect.left = centredLeft(D, rect.width);
        return rect;
    };
    // The title and version stand one line of their font apart, so that they never touch; a
    // font so tall that the version would reach the upper rule moves both up, as far as the
    // top edge allows.
    const int titleLine = std::max(H, captions.titleLineHeight);
    layout.line1 = rule(metrics, D, scaled(3.5, H));
    int titleTop = H;
    const int overflow = titleTop + 2 * titleLine - layout.line1.y;
    if (overflow > 0)
        titleTop -= std::min(overflow, titleTop);
    layout.label1 = centredLine(captions.label1Bytes, whole(titleTop));
    layout.label2 = centredLine(captions.label2Bytes, whole(titleTop + titleLine));
    layout.label1.height = titleLine;
    layout.label2.height = titleLine;
    layout.label3 = centredLine(captions.label3Bytes, whole(4 * H));
    layout.label4 = centredLine(captions.label4Bytes, whole(5 * H));
    layout.line2 = rule(metrics, D, scaled(6.5, H));
    // The first credit line ends in two ideographic spaces that its width leaves out.
    layout.label5 = centredLine(captions.label5Bytes - 4, whole(7 * H));
    layout.label6 = centredLine(captions.label6Bytes, whole(8 * H));

    layout.command1 = button(metrics, 10 * H);
    layout.command1.left = centredLeft(D, layout.command1.width);
    return layout;
}

// The settings dialog: buttons at the right, the grid choice framed at the left, then the
// slide-show settings and the record option between two rules; below them the shape option and
// the wallpaper's placement, in room the dialog grows by for them.
SettingsDialogLayout SettingsDialogGeometry(const DialogMetrics& metrics,
                                            const SettingsDialogCaptions& captions)
{
    const int W = metrics.digitWidth;
    const int H = metrics.digitHeight;
    SettingsDialogLayout layout;

    TwipsRect& dialog = layout.dialog;
    dialog.width = 40 * W + 2 * metrics.frameWidth();
    // Four digit heights more than the grid and slide-show settings alone take, for the shape
    // option and the placement.
    dialog.height = rounded(scaled(20.5, H)) + metrics.captionHeight() + 2 * metrics.frameHeight();
    placeOnScreen(dialog, metrics);
    const int DW = dialog.width;

    layout.command1 = button(metrics, H);
    layout.command1.left = fromRight(DW, 1.4, layout.command1.width);
    layout.command2 = button(metrics, 3 * H);
    layout.command2.left = fromRight(DW, 1.4, layout.command2.width);

    layout.frame1 = {0, H, W * (captions.frame1Bytes + 2), 7 * H};
    layout.frame1.left = fromRight(DW, 2.2, layout.frame1.width);
    const int FW = layout.frame1.width;
    const int columnLeft = fromRight(DW, 2.2, FW);
    const int valueLeft = fromRight(DW, 0.5, FW);

    for (int i = 0; i < 5; ++i) {
        layout.envOpt[i] = {fromRight(DW, 2.2 - 0.1, FW), rounded(scaled(2.5 + i, H)),
                            W * (captions.envOptBytes[i] + 2), H};
    }
    layout.line5 = rule(metrics, DW, scaled(8.5, H));
    layout.label1 = textLine(metrics, captions.label1Bytes, 9 * H, columnLeft);
    layout.hScroll1 = {columnLeft, 10 * H, 27 * W, H};
    layout.shape1 = {valueLeft, 10 * H, 3 * W, H};
    layout.label2 = textLine(metrics, captions.label2Bytes, 10 * H, valueLeft);

    const auto checkBox = [&](int index, Hundredths top) {
        return TwipsRect{columnLeft, rounded(top), W * (captions.envChkBytes[index] + 2), H};
    };
    layout.envChk[1] = checkBox(1, scaled(11.5, H));
    layout.envChk[2] = checkBox(2, scaled(12.5, H));
    layout.line6 = rule(metrics, DW, whole(14 * H));
    layout.envChk[0] = checkBox(0, scaled(14.5, H));

    // Below the last check box, as the others stand under one another: the shape option, then
    // half a line apart the placement's label over its list, the list's room ending where the
    // bottom margin of one line begins.
    layout.envChk[3] = checkBox(3, scaled(15.5, H));
    layout.label3 = textLine(metrics, captions.label3Bytes, 17 * H, columnLeft);
    layout.combo1 = {columnLeft, 18 * H, 27 * W};
    layout.combo1Room = rounded(scaled(19.5, H)) - layout.combo1.top;
    return layout;
}

// A grid fits when its window, with caption and menu bar, is no larger than the screen.
std::array<bool, 5> LayoutsThatFit(const DialogMetrics& metrics,
                                   const std::array<int16_t, 6>& layoutWidth,
                                   const std::array<int16_t, 6>& layoutHeight)
{
    std::array<bool, 5> fits{};
    const int chrome = metrics.captionHeight() + metrics.menuHeight();
    for (int i = 0; i < 5; ++i) {
        fits[i] = layoutWidth[i] <= metrics.screenWidth &&
            layoutHeight[i] + chrome <= metrics.screenHeight;
    }
    return fits;
}
