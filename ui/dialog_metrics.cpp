#include "ui/dialog_metrics.h"

#include "platform/forms/screen.h"
#include "platform/winapi.h"

// Everything the dialogs' layouts are computed from.
DialogMetrics MeasureDialog(const Form& form)
{
    DialogMetrics metrics;
    metrics.digitWidth = form.textWidth("9");
    metrics.digitHeight = form.textHeight("9");
    metrics.captionPixels = GetSystemMetrics(SM_CYCAPTION);
    metrics.frameXPixels = GetSystemMetrics(SM_CXDLGFRAME);
    metrics.frameYPixels = GetSystemMetrics(SM_CYDLGFRAME);
    metrics.menuPixels = GetSystemMetrics(SM_CYMENU);
    metrics.twipsPerPixelX = Screen::twipsPerPixelX();
    metrics.twipsPerPixelY = Screen::twipsPerPixelY();
    metrics.screenWidth = Screen::width();
    metrics.screenHeight = Screen::height();
    return metrics;
}

// Width and height first, then top and left, as the dialogs have always set them.
void Place(Form& form, const TwipsRect& rect)
{
    form.setWidth(rect.width);
    form.setHeight(rect.height);
    form.setTop(rect.top);
    form.setLeft(rect.left);
}

// A control in the same order: width, height, top, left.
void Place(Control& control, const TwipsRect& rect)
{
    control.setWidth(rect.width);
    control.setHeight(rect.height);
    control.setTop(rect.top);
    control.setLeft(rect.left);
}

// A control that keeps its height.
void Place(Control& control, const TwipsSpan& span)
{
    control.setWidth(span.width);
    control.setTop(span.top);
    control.setLeft(span.left);
}

// A horizontal rule: both ends, then its height on the dialog.
void Place(Line& line, const TwipsHLine& rule)
{
    line.setX1(rule.x1);
    line.setX2(rule.x2);
    line.setY1(rule.y);
    line.setY2(rule.y);
}

// Auto-size on first, so that the width set afterwards is the one the label starts with.
void PlaceLabel(Label& label, const TwipsRect& rect, LabelWidth width)
{
    label.setAutoSize(true);
    const int drawnWidth = label.width();
    Place(label, rect);
    if (width == LabelWidth::AtLeastDrawn && drawnWidth > rect.width)
        label.setWidth(drawnWidth);
}
