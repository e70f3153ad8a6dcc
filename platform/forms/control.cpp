#include "platform/forms/control.h"

#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/twips.h"

#include <QPalette>
#include <QWidget>

namespace {

// Sets one colour for some roles of the widget's palette.
void setPaletteColor(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, Color color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : roles)
        palette.setColor(role, ToQColor(color));
    widget->setPalette(palette);
}

}  // namespace

// Joins the form's tab order, untouched by Tab until given a tab index, and its stacking;
// visible.
Control::Control(Form& form, QWidget* widget, Stacking stacking)
    : form_(form), widget_(widget), stacking_(stacking)
{
    // The back colour fills the control's rectangle (Qt's buttons would fill with the colour
    // of a button face); what the style draws inside keeps its own colours.
    widget_->setBackgroundRole(QPalette::Window);
    widget_->setFocusPolicy(Qt::NoFocus);
    form_.window()->tabOrder.add(this);
    form_.window()->stack(this);
    applyGeometry();
    widget_->show();
}

// Leaves the tab order and destroys the widget.
Control::~Control()
{
    form_.window()->tabOrder.remove(this);
    form_.window()->unstack(this);
    // The handlers belong to the part of the control already destroyed: none may run now. They
    // are the connections made with the widget as their context; the others stay, among them
    // the accessibility cache's, which must hear of the destruction: else a widget made later
    // at the same address is handed the dead one's interface, and screen readers get null.
    QObject::disconnect(widget_, nullptr, widget_, nullptr);
    delete widget_;
}

// What the controls themselves do on a change; nothing for most.
void Control::geometryChanged()
{
}
void Control::fontChanged()
{
}
bool Control::takesFocus() const
{
    return true;
}
std::string Control::spokenCaption() const
{
    return {};
}

// Names are worked out for the whole form at once, when the changes of the moment are done.
void Control::setAccessibleName(std::string_view name)
{
    accessibleName_ = std::string(name);
    form_.window()->accessibleNamesChanged();
}

void Control::setNamedBy(std::initializer_list<const Control*> controls)
{
    namedBy_.assign(controls.begin(), controls.end());
    form_.window()->accessibleNamesChanged();
}

// Twips to pixels, each value rounded on its own.
void Control::applyGeometry()
{
    widget_->setGeometry(ClampCoordinate(TwipsToPixelsX(left_)),
                         ClampCoordinate(TwipsToPixelsY(top_)), ClampExtent(TwipsToPixelsX(width_)),
                         ClampExtent(TwipsToPixelsY(height_)));
    geometryChanged();
}

// Each setter keeps the other three values.
void Control::setLeft(int twips)
{
    move(twips, top_, width_, height_);
}
void Control::setTop(int twips)
{
    move(left_, twips, width_, height_);
}
void Control::setWidth(int twips)
{
    move(left_, top_, twips, height_);
}
void Control::setHeight(int twips)
{
    move(left_, top_, width_, twips);
}

// Keeps the twips as given and places the widget.
void Control::move(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
}

// Visible and enabled are the control's own settings, whatever its form's.
void Control::setVisible(bool on)
{
    widget_->setVisible(on);
}
bool Control::visible() const
{
    return !widget_->isHidden();
}
void Control::setEnabled(bool on)
{
    widget_->setEnabled(on);
}
bool Control::enabled() const
{
    return !widget_->testAttribute(Qt::WA_ForceDisabled);
}

// A control with a tab position takes the focus by Tab and by click; the form's order follows.
void Control::setTabIndex(int index)
{
    tabIndex_ = index;
    widget_->setFocusPolicy(index >= 0 && takesFocus() ? Qt::StrongFocus : Qt::NoFocus);
    form_.window()->tabOrder.reorder();
    form_.window()->accessibleNamesChanged();
}

// The focus, as the window system has it.
void Control::setFocus()
{
    widget_->setFocus(Qt::OtherFocusReason);
}
bool Control::hasFocus() const
{
    return widget_->hasFocus();
}

// The control paints its background in this colour; until then it shows the form's.
void Control::setBackColor(Color color)
{
    backColor_ = color;
    // Option buttons and check boxes fill from the Button role, the others from Window.
    setPaletteColor(widget_, {QPalette::Window, widget_->backgroundRole()}, color);
    widget_->setAutoFillBackground(true);
}

// The colour of the text.
void Control::setForeColor(Color color)
{
    setPaletteColor(widget_, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, color);
}

// A font by the program's name for it.
void Control::setFont(std::string_view name, double points, FontWeight weight)
{
    widget_->setFont(ProgramFont(name, points, weight));
    fontChanged();
}
