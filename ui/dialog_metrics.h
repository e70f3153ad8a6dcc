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
// How wide a label is placed: as its caption's bytes give, or, for a caption in a font larger
// than the dialog's, never narrower than the caption is drawn, so that no text is cut.
enum class LabelWidth { FromBytes, AtLeastDrawn };

// A label that sizes itself to its caption from now on, placed at the computed place.
void PlaceLabel(Label& label, const TwipsRect& rect, LabelWidth width = LabelWidth::FromBytes);
