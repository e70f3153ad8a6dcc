#pragma once
// A timer of its form: Tick is raised every interval while it is enabled.

#include <cstdint>
#include <functional>
#include <memory>

class Form;
class QTimer;

class Timer {
public:
    explicit Timer(Form& form);
    ~Timer();
    std::function<void()> Tick;

    // Milliseconds, 1 to 65535 as on Windows; 0 stops the timer.
    void setInterval(int32_t milliseconds);
    int32_t interval() const { return interval_; }
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

private:
    // The form starts and stops its timers as it is loaded and unloaded.
    friend class FormWindow;
    void apply();
    void formUnloaded();

    Form& form_;
    std::unique_ptr<QTimer> timer_;
    int32_t interval_ = 0;
    bool enabled_ = true;
};
