#pragma once
// The About box: icon, title and version, what the program does, the credits and OK.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/image.h"

class Form2 : public Form {
public:
    Form2();

    CommandButton Command1;
    Line Line2;
    Line Line1;
    Label Label6;
    Label Label5;
    Label Label4;
    Label Label3;
    Label Label2;
    Label Label1;
    Image Image1;

    void Form_Load();
    void Command1_Click();

private:
    void breakDescription();
    void createControls();
    void wireEvents();
};
