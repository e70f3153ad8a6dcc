#pragma once
// The plain controls: buttons, labels, option buttons, check boxes, frames, shapes, lines.

#include "platform/forms/control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QString;

enum class Alignment { Left, Right, Center };

// How a caption is shown. Text: "&" marks the access key. FileName: as it is, "&" included, on
// one line and in its stored order, with invisible characters as marks; the caption read back
// is still the name itself.
enum class CaptionKind { Text, FileName };

// A control that shows a caption: kept as it was given, shown as its kind says, and read by a
// screen reader without the access-key mark.
class CaptionedControl : public Control {
public:
    void setCaption(std::string_view caption);
    std::string caption() const { return caption_; }
    void setCaptionKind(CaptionKind kind);
    std::string spokenCaption() const override;

protected:
    using Control::Control;
    // Puts the caption as shown into the widget ("&&" for a "&" that is no access key).
    virtual void showCaption(const QString& shown) = 0;

private:
    void captionChanged();
    std::string caption_;
    CaptionKind captionKind_ = CaptionKind::Text;
};

class CommandButton : public CaptionedControl {
public:
    explicit CommandButton(Form& form);
    ~CommandButton() override;
    std::function<void()> Click;

    // The cancel button of its form is pressed by Esc.
    void setCancel(bool on);
    // Presses the button as a click does.
    void press();

protected:
    void showCaption(const QString& shown) override;
};

class Label : public CaptionedControl {
public:
    explicit Label(Form& form);

    // With auto-size on, every change of caption sizes the label to its text. "&" marks the
    // access key, which moves the focus to the next control in tab order.
    void setAutoSize(bool on);
    void setAlignment(Alignment alignment);

protected:
    void showCaption(const QString& shown) override;
    void geometryChanged() override;
    void fontChanged() override;
    bool takesFocus() const override { return false; }

private:
    void fitToText();
    bool autoSize_ = false;
};

// Option buttons are one exclusive group per form: turning one on turns the others off.
class OptionButton : public CaptionedControl {
public:
    explicit OptionButton(Form& form);
    ~OptionButton() override;
    // Raised whenever the button is turned on, by the user or by setValue(true), also when it
    // already was on.
    std::function<void()> Click;

    void setValue(bool on);
    bool value() const;

protected:
    void showCaption(const QString& shown) override;
};

class CheckBox : public CaptionedControl {
public:
    explicit CheckBox(Form& form);
    std::function<void()> Click;

    // 0 not ticked, 1 ticked.
    void setValue(int16_t value);
    int16_t value() const;

protected:
    void showCaption(const QString& shown) override;
};

// A captioned box drawn around other controls; it contains nothing.
class Frame : public CaptionedControl {
public:
    explicit Frame(Form& form);

protected:
    void showCaption(const QString& shown) override;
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
