#pragma once
// The slide-show window: the pictures of the list one after another on a black window of the
// screen's size, in list or random order, once or in endless passes; a click ends it.

#include "platform/forms/form.h"
#include "platform/forms/image.h"
#include "platform/forms/timer.h"

#include <cstdint>

class Form5 : public Form {
public:
    Form5();

    PictureBox Picture1;
    Timer Timer1;

    // Position in SlideOrder of the picture on show; 0 before the first tick of a pass, above
    // FileCount at the end of a pass.
    int16_t SlideIndex = 0;

    void Form_Load();
    void Timer1_Timer();
    void Form_Click();
    void Picture1_Click();

private:
    void wireEvents();
    void buildOrder();
    bool showNextLoadable();
    void endPass();
    void stop();
};

// Test seam: one second of the slide interval lasts this many milliseconds (1000 restores it).
void SetSlideShowSecondForTesting(int milliseconds);
