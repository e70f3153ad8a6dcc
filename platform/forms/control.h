#pragma once
// What every control on a form has: position and size in twips in the form's client area,
// visibility, enabled state, tab position, colours and font.

#include "platform/forms/color.h"

#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

class QWidget;
class Form;

enum class FontWeight { Normal, Bold };

// Where a control lies among the others of its form, whatever the order of creation: labels
// are drawn on the form under every other control, frames under the controls they surround,
// lines and shapes over everything; the rest in their order of creation.
enum class Stacking { Label, Frame, Control, Drawing };

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Stacking stacking() const { return stacking_; }

    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void move(int left, int top, int width, int height);
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The control's own visibility, whatever its form's.
    void setVisible(bool on);
    bool visible() const;
    void setEnabled(bool on);
    bool enabled() const;

    // Keyboard order among the form's controls; -1 (the start) takes no focus by Tab.
    void setTabIndex(int index);
    int tabIndex() const { return tabIndex_; }
    void setFocus();
    bool hasFocus() const;

    void setBackColor(Color color);
    Color backColor() const { return backColor_; }
    void setForeColor(Color color);
    // "標準ゴシック" and "System" are the Japanese Gothic face.
    void setFont(std::string_view name, double points, FontWeight weight = FontWeight::Normal);

    // What a screen reader reads: the form's words for the control where it gives some (a
    // thumbnail's file name and number, which pictures a page shows), else the captions of the
    // controls named here (in order, joined), else the control's own caption without its
    // access-key mark, else the caption of a label that stands right before it in tab order.
    void setAccessibleName(std::string_view name);
    const std::string& accessibleName() const { return accessibleName_; }
    void setNamedBy(std::initializer_list<const Control*> controls);
    const std::vector<const Control*>& namedBy() const { return namedBy_; }
    // The caption as a screen reader reads it; empty for a control without one.
    virtual std::string spokenCaption() const;

    Form& form() const { return form_; }
    QWidget* widget() const { return widget_; }

protected:
    // The widget is a child of the form's client area; the control owns it. A control must not
    // outlive its form.
    Control(Form& form, QWidget* widget, Stacking stacking = Stacking::Control);
    virtual void geometryChanged();
    virtual void fontChanged();
    // Whether a tab position lets the control take the focus (labels and shapes never do).
    virtual bool takesFocus() const;

private:
    void applyGeometry();

    Form& form_;
    QWidget* widget_;
    Stacking stacking_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int tabIndex_ = -1;
    Color backColor_ = kWhite;
    std::string accessibleName_;
    std::vector<const Control*> namedBy_;
};
