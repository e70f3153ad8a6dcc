// The slide-show window: set-up on load, one picture per tick, and the two ways the show ends.

#include "slideshow/form5.h"

#include "core/state.h"
#include "gallery/random_order.h"
#include "platform/forms/color.h"
#include "platform/forms/picture.h"
#include "platform/forms/screen.h"
#include "platform/texts.h"
#include "ui/form1.h"

#include <algorithm>
#include <string>

namespace {

int32_t millisecondsPerSecond = 1000;

// The interval of one slide, the setting brought into the range the settings dialog offers.
int32_t slideInterval()
{
    // Only a hand-edited settings file gives other values; the timer takes these safely.
    const int32_t seconds = std::clamp(SlideShowTime, SlideShowShortestTime, SlideShowLongestTime);
    return seconds * millisecondsPerSecond;
}

// The file of the n-th picture of the pass.
std::string slidePath(int n)
{
    return DataPath + FileList[SlideOrder[n]];
}

}  // namespace

Form5::Form5() : Picture1(*this), Timer1(*this)
{
    setCaption(Tr("Form5", "スライドショー"));
    setBorderStyle(BorderStyle::Sizable);
    setMinButton(true);
    setMaxButton(true);
    setBackColor(kBlack);
    Picture1.setBackColor(kBlack);
    Picture1.setVisible(false);
    // Nothing ticks before the set-up has chosen the interval.
    Timer1.setEnabled(false);
    wireEvents();
}

// Every notification of the window and its controls, in one place. There is no keyboard
// handling: only a click or the control menu ends the show.
void Form5::wireEvents()
{
    Load = [this] { Form_Load(); };
    Click = [this] { Form_Click(); };
    Picture1.Click = [this] { Picture1_Click(); };
    Timer1.Tick = [this] { Timer1_Timer(); };
}

// The order of a pass: random when that option is exactly on, list order for any other value.
void Form5::buildOrder()
{
    if (EnvFlags[EnvRandomOrder] == 1) {
        MakeRandomOrder();
        return;
    }
    for (int n = 1; n <= FileCount; ++n)
        SlideOrder[n] = int16_t(n);
}

// Starts making ready picture n of the pass or, where that file can no longer be loaded, the
// next one that can, trying each once.
void Form5::prepareFrom(int n)
{
    next_.reset();
    nextInBox_ = false;
    std::vector<std::string> paths;
    for (int i = n; i <= FileCount; ++i)
        paths.push_back(slidePath(i));
    prefetch_.start(
        std::move(paths), Picture1.shownTarget(),
        [this, n](PreparedPicture&& prepared) { nextPrepared(n, std::move(prepared)); });
}

// The next picture is ready. Before the first tick the box is hidden and takes it at once, as
// the set-up's picture. A tick that waited for it shows it now, and the interval is counted
// from then.
void Form5::nextPrepared(int from, PreparedPicture&& prepared)
{
    if (!isLoaded())
        return;
    prepared.index += size_t(from);
    next_ = std::move(prepared);
    if (!Picture1.visible() && int(next_->index) <= FileCount) {
        Picture1.setShownPicture(next_->picture, std::move(next_->pixels));
        nextInBox_ = true;
    }
    if (!tickWaiting_)
        return;
    tickWaiting_ = false;
    Timer1.setEnabled(true);
    showNext();
}

// Shows the picture made ready for this tick in place of the one on show, so that the window
// holds no more than the two, and starts on the one after. Where no loadable picture is left
// in the pass, the box is released and the pass ends.
void Form5::showNext()
{
    const bool firstOfPass = SlideIndex == 1;
    PreparedPicture next = std::move(*next_);
    const bool inBox = nextInBox_;
    next_.reset();
    nextInBox_ = false;
    if (int(next.index) > FileCount) {
        Picture1.setPicture(LoadPicture());
        SlideIndex = int16_t(FileCount + 1);
        endPass();
        return;
    }
    SlideIndex = int16_t(next.index);
    if (!inBox)
        Picture1.setShownPicture(next.picture, std::move(next.pixels));
    if (firstOfPass)
        Picture1.setVisible(true);
    if (SlideIndex < FileCount)
        prepareFrom(SlideIndex + 1);
}

// The end of a pass: a new order when the show repeats (the last picture stays on show, and
// the first of the next pass is made ready meanwhile), otherwise the window closes.
void Form5::endPass()
{
    if (EnvFlags[EnvRepeat] == 1) {
        SlideIndex = 0;
        buildOrder();
        if (FileCount > 0)
            prepareFrom(1);
        return;
    }
    prefetch_.cancel();
    Timer1.setEnabled(false);
    Screen::setMousePointer(MousePointer::Hourglass);
    close();
    Screen::setMousePointer(MousePointer::Default);
}

// Ends the show at once, whatever is on show.
void Form5::stop()
{
    prefetch_.cancel();
    Screen::setMousePointer(MousePointer::Hourglass);
    Timer1.setEnabled(false);
    close();
    Screen::setMousePointer(MousePointer::Default);
}

// Set-up: the main window hides, the window covers the screen in black with the first picture
// loaded into the hidden box as soon as it is ready, and the timer starts.
void Form5::Form_Load()
{
    if (form1 != nullptr)
        form1->hide();
    move(0, 0, Screen::width(), Screen::height());
    setBackColor(kBlack);
    buildOrder();
    Picture1.setVisible(false);
    Picture1.move(0, 0, Screen::width(), Screen::height());
    Picture1.setBackColor(kBlack);
    // With the pictures' shape kept, one larger than the client area is shown whole.
    Picture1.setShrinkToFit(EnvFlags[EnvKeepAspect] == 1);
    if (FileCount > 0)
        prepareFrom(1);
    Timer1.setInterval(slideInterval());
    Timer1.setEnabled(true);
    SlideIndex = 0;
    Screen::setMousePointer(MousePointer::Default);
}

// One tick: the next picture of the pass, or the end of the pass. A picture not yet ready is
// waited for with the timer stopped, so that no tick queues up behind a slow picture.
void Form5::Timer1_Timer()
{
    SlideIndex += 1;
    if (SlideIndex > FileCount) {
        endPass();
    } else if (next_) {
        showNext();
    } else {
        if (!prefetch_.pending())
            prepareFrom(SlideIndex);
        tickWaiting_ = true;
        Timer1.setEnabled(false);
    }
}

// A click on the black area ends the show like a click on the picture.
void Form5::Form_Click()
{
    stop();
}

// A click on the picture, wherever it lies, ends the show.
void Form5::Picture1_Click()
{
    stop();
}

// Test seam for the length of one second of the interval.
void SetSlideShowSecondForTesting(int milliseconds)
{
    millisecondsPerSecond = milliseconds;
}
