#pragma once
// The settings dialog: images per page, the slide-show interval and options, and the record
// of the wallpaper for the next start. It works on the settings in memory only.

#include "core/state.h"
#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/scrollbar.h"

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
};
