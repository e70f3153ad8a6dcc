#pragma once
// The reference-directory dialog: drive, directory and file lists from which the user picks
// the picture directory.

#include "platform/forms/combo_box.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/listboxes.h"

class Form3 : public Form {
public:
    Form3();

    CommandButton Command2;
    CommandButton Command1;
    DirListBox Dir1;
    FileListBox File1;
    DriveListBox Drive1;
    Label Label3;
    Label Label2;
    Label Label1;
    Label Label4;
    ComboBox Combo1;

    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();

private:
    void createControls();
    void wireEvents();
    void layOut();
};
