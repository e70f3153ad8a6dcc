// The timer of a form: it ticks only while its form is loaded and the program runs.

#include "platform/forms/timer.h"

#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/notify.h"

#include <QTimer>

#include <algorithm>

// A tick that arrives after its form closed or the program ended is dropped.
Timer::Timer(Form& form) : form_(form), timer_(std::make_unique<QTimer>())
{
    // To the millisecond: Qt's default lets a timer of seconds fire up to 5 % off its time, and
    // a slide would come up to 50 ms early or late.
    timer_->setTimerType(Qt::PreciseTimer);
    form.window()->timers.push_back(this);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        if (ProgramEnded() || !form_.isLoaded()) {
            timer_->stop();
            return;
        }
        Raise(Tick);
    });
}

// Leaves its form.
Timer::~Timer()
{
    auto& timers = form_.window()->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

// A new interval starts counting afresh.
void Timer::setInterval(int32_t milliseconds)
{
    interval_ = milliseconds;
    apply();
}

// Enabling a disabled timer starts its interval afresh.
void Timer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    apply();
}

// Runs only while enabled, with an interval, on a loaded form, before the end.
void Timer::apply()
{
    if (enabled_ && interval_ > 0 && form_.isLoaded() && !ProgramEnded())
        timer_->start(interval_);
    else
        timer_->stop();
}

// The timer goes with its window: closed, it is disabled until its form enables it again.
void Timer::formUnloaded()
{
    enabled_ = false;
    timer_->stop();
}
