#pragma once
// The main window: 24 thumbnail slots, the paging scroll bar, three buttons and the menus.
// The handlers are defined with the commands they carry out (core/), the window itself here.

#include "core/state.h"
#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/image.h"
#include "platform/forms/menu.h"
#include "platform/forms/scrollbar.h"
#include "ui/monitor_menu.h"

#include <cstdint>
#include <string>
#include <vector>

class Form1 : public Form {
public:
    Form1();

    CommandButton Command1;
    CommandButton Command3;
    CommandButton Command2;
    HScrollBar HScroll1;
    ControlArray<Image, SlotCount> Img;
    ControlArray<Label, SlotCount> Lbl;
    ControlArray<OptionButton, SlotCount> Opt;

    Menu MenuKey;
    Menu MenuKeyRef;
    Menu MenuKeySld;
    Menu MenuKeySep001;
    Menu MenuKeyExit;
    Menu MenuOpt;
    Menu MenuOptEnv;
    Menu MenuHelp;
    Menu MenuHelpVer;
    // A thumbnail's pop-up menu: its picture for every monitor or for one.
    PopupMenu MenuPop;

    // Gallery commands and the exit sequence.
    void Form_Load();
    void Form_Paint();
    void Form_Unload(int16_t& Cancel);
    void HScroll1_Change();
    void Img_Click(int Index);
    void Opt_Click(int Index);
    void Command2_Click();
    void MenuKeyExit_Click();
    void Img_ContextMenu(int Index, int X, int Y);
    void Opt_ContextMenu(int Index, int X, int Y);
    void MenuPop_Click(int Index);

    // Commands that open the other windows.
    void Command1_Click();
    void MenuKeyRef_Click();
    void Command3_Click();
    void MenuKeySld_Click();
    void MenuHelpVer_Click();
    void MenuOptEnv_Click();

private:
    void createControls();
    void wireEvents();
    void popUpMonitorMenu(int Index, const Control& control, int X, int Y);

    // What the pop-up menu was opened for: the slot, its file and the monitors it named.
    int popupSlot_ = -1;
    std::string popupFile_;
    std::vector<MenuMonitor> popupMonitors_;
};

// The main window while the program runs; null before start-up loads it.
extern Form1* form1;
