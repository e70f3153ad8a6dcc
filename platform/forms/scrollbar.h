#pragma once
// The horizontal scroll bar. It starts at the range 0 to 32767 with the value 0. Change is
// raised whenever the value changes: by the user (once, on release, for the thumb), by
// setValue, or by a change of range that moves the value. A maximum below the minimum holds
// the single value of the minimum.

#include "platform/forms/control.h"

#include <cstdint>
#include <functional>

class HScrollBar : public Control {
public:
    explicit HScrollBar(Form& form);
    std::function<void()> Change;

    void setMin(int16_t value);
    void setMax(int16_t value);
    void setSmallChange(int16_t value);
    void setLargeChange(int16_t value);
    void setValue(int16_t value);
    int16_t min() const { return min_; }
    int16_t max() const { return max_; }
    int16_t smallChange() const { return smallChange_; }
    int16_t largeChange() const { return largeChange_; }
    int16_t value() const { return value_; }

private:
    void applyRange();
    void takeValue(int16_t value);

    int16_t min_ = 0, max_ = 32767, smallChange_ = 1, largeChange_ = 1, value_ = 0;
};
