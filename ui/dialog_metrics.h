#pragma once
// What a dialog measures of itself and the system before it lays itself out, and the
// computed places put into effect on its window and controls.

#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "ui/dialog_geometry.h"

// W and H from "9" in the form's own font, the caption, frame and menu heights, twips per
// pixel and the screen's size.
DialogMetrics MeasureDialog(const Form& form);

void Place(Form& form, const TwipsRect& rect);
void Place(Control& control, const TwipsRect& rect);
// A control that keeps its height.
void Place(Control& control, const TwipsSpan& span);
void Place(Line& line, const TwipsHLine& rule);
