#pragma once
// The settings dialog: images per page, the slide-show interval and options, the record of the
// wallpaper for the next start, whether pictures keep their shape, and how the desktop places
// the wallpaper. It works on the settings in memory, but for the placement, which is WIN.INI's.

#include "core/state.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/scrollbar.h"
#include "platform/image/placement.h"

class Form4 : public Form {
public:
    Form4();

    // The frame comes first so that the option buttons it surrounds lie above it.
    Frame Frame1;
    CommandButton Command1;
    CommandButton Command2;
    ControlArray<OptionButton, LayoutCount> EnvOpt;
    HScrollBar HScroll1;
    ControlArray<CheckBox, EnvFlagCount> EnvChk;
    Label Label1;
    Label Label2;
    Shape Shape1;
    Line Line5;
    Line Line6;
    Label Label3;
    ComboBox Combo1;

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void HScroll1_Change();

private:
    void createControls();
    void wireEvents();
    void layOut();
    void enableFittingLayouts();
    void showSettings();
    void storePlacement();

    // The placement WIN.INI held when the dialog opened.
    Placement shownPlacement_ = Placement::Centre;
};
