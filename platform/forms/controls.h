#pragma once
// The plain controls: buttons, labels, option buttons, check boxes, frames, shapes, lines.

#include "platform/forms/control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CommandButton : public Control {
public:
    explicit CommandButton(Form& form);
    ~CommandButton() override;
    std::function<void()> Click;

    void setCaption(std::string_view caption);
    std::string caption() const;
    // The cancel button of its form is pressed by Esc.
    void setCancel(bool on);
    // Presses the button as a click does.
    void press();
};

enum class Alignment { Left, Right, Center };

// How a caption is shown. Text: "&" marks the access key. FileName: as it is, "&" included, on
// one line and in its stored order, with invisible characters as marks; the caption read back
// is still the name itself.
enum class CaptionKind { Text, FileName };

class Label : public Control {
public:
    explicit Label(Form& form);

    // "&" marks the access key, which moves the focus to the next control in tab order.
    void setCaption(std::string_view caption);
    std::string caption() const;
    void setCaptionKind(CaptionKind kind);
    // With auto-size on, every change of caption sizes the label to its text.
    void setAutoSize(bool on);
    void setAlignment(Alignment alignment);

protected:
    void geometryChanged() override;
    void fontChanged() override;
    bool takesFocus() const override { return false; }

private:
    void showCaption();
    void fitToText();
    bool autoSize_ = false;
    std::string caption_;
    CaptionKind captionKind_ = CaptionKind::Text;
};

// Option buttons are one exclusive group per form: turning one on turns the others off.
class OptionButton : public Control {
public:
    explicit OptionButton(Form& form);
    ~OptionButton() override;
    // Raised whenever the button is turned on, by the user or by setValue(true), also when it
    // already was on.
    std::function<void()> Click;

    void setCaption(std::string_view caption);
    std::string caption() const;
    void setCaptionKind(CaptionKind kind);
    void setValue(bool on);
    bool value() const;

private:
    void showCaption();
    std::string caption_;
    CaptionKind captionKind_ = CaptionKind::Text;
};

class CheckBox : public Control {
public:
    explicit CheckBox(Form& form);
    std::function<void()> Click;

    void setCaption(std::string_view caption);
    std::string caption() const;
    // 0 not ticked, 1 ticked.
    void setValue(int16_t value);
    int16_t value() const;
};

// A captioned box drawn around other controls; it contains nothing.
class Frame : public Control {
public:
    explicit Frame(Form& form);
    void setCaption(std::string_view caption);
    std::string caption() const;

protected:
    bool takesFocus() const override { return false; }
};

// A rectangle outline.
class Shape : public Control {
public:
    explicit Shape(Form& form);

protected:
    bool takesFocus() const override { return false; }
};

// A straight line between two points of the client area.
class Line : public Control {
public:
    explicit Line(Form& form);
    void setX1(int twips);
    void setY1(int twips);
    void setX2(int twips);
    void setY2(int twips);
    int x1() const { return x1_; }
    int y1() const { return y1_; }
    int x2() const { return x2_; }
    int y2() const { return y2_; }

protected:
    void geometryChanged() override;
    bool takesFocus() const override { return false; }

private:
    void place();
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};
