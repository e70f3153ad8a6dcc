#pragma once
// The slide-show window: the pictures of the list one after another on a black window of the
// screen's size, in list or random order, once or in endless passes; a click ends it.

#include "platform/forms/form.h"
#include "platform/forms/image.h"
#include "platform/forms/picture_prefetch.h"
#include "platform/forms/timer.h"

#include <cstdint>
#include <optional>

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
    void prepareFrom(int n);
    void nextPrepared(int from, PreparedPicture&& prepared);
    void showNext();
    void endPass();
    void stop();

    // The next picture of the pass is made ready while the current one is on show, so that a
    // tick only shows it; a tick that comes before it is ready waits for it.
    PicturePrefetch prefetch_;
    std::optional<PreparedPicture> next_;  // its index is a position in SlideOrder
    bool nextInBox_ = false;               // made ready while the box was hidden: set in it
    bool tickWaiting_ = false;
};

// Test seam: one second of the slide interval lasts this many milliseconds (1000 restores it).
void SetSlideShowSecondForTesting(int milliseconds);
