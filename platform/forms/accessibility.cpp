// The forms' accessibility: Qt's own interfaces for most controls, with the names worked out
// here, and interfaces of ours for the windows and for the controls Qt would take for fillers.

#include "platform/forms/accessibility.h"

#include "platform/forms/application.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/tab_order.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kRoleProperty = "muraloAccessibleRole";

// A form's window: the main window and the slide show are frames, the other fixed-frame forms
// dialogs, as their window type tells the window manager.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(FormWindow* window) : QAccessibleWidget(window, QAccessible::Window)
    {
    }

    QAccessible::Role role() const override
    {
        const auto* window = static_cast<const FormWindow*>(widget());
        const bool dialog =
            window->borderStyle == BorderStyle::FixedDouble && MainFormOrNull() != &window->form();
        return dialog ? QAccessible::Dialog : QAccessible::Window;
    }
};

QAccessible::Role qtRole(AccessibleRole role)
{
    switch (role) {
    case AccessibleRole::Image:
        return QAccessible::Graphic;
    case AccessibleRole::Separator:
        return QAccessible::Separator;
    }
    return QAccessible::Client;
}

// Asked for every class of an object, from its own up to QObject, before Qt's factory is.
QAccessibleInterface* programInterface(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    if (auto* window = qobject_cast<FormWindow*>(object))
        return new WindowAccessible(window);
    const QVariant role = object->property(kRoleProperty);
    if (role.isValid())
        return new QAccessibleWidget(static_cast<QWidget*>(object),
                                     qtRole(AccessibleRole(role.toInt())));
    return nullptr;
}

bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The captions of the controls that name this one, each without its outer blanks, joined by one.
std::string joinedCaptions(const std::vector<const Control*>& controls)
{
    std::string joined;
    for (const Control* control : controls) {
        const std::string part = trimmed(control->spokenCaption());
        if (part.empty())
            continue;
        joined += (joined.empty() ? "" : " ") + part;
    }
    return joined;
}

// A label names the control after it in tab order; a label itself is never named by another.
std::string labelBefore(const Control& control, const std::vector<Control*>& sorted)
{
    if (dynamic_cast<const Label*>(&control) != nullptr)
        return {};
    const auto at = std::find(sorted.begin(), sorted.end(), &control);
    if (at == sorted.end() || at == sorted.begin())
        return {};
    const auto* label = dynamic_cast<const Label*>(*(at - 1));
    if (label == nullptr)
        return {};
    // Qt names a combo box on Linux by its text and leaves its label to the labelled-by
    // relation, which it finds through the label's buddy.
    static_cast<QLabel*>(label->widget())->setBuddy(control.widget());
    return label->spokenCaption();
}

std::string nameOf(const Control& control, const std::vector<Control*>& sorted)
{
    if (!control.accessibleName().empty())
        return control.accessibleName();
    if (!control.namedBy().empty())
        return joinedCaptions(control.namedBy());
    const std::string own = control.spokenCaption();
    if (!isBlank(own))
        return own;
    return labelBefore(control, sorted);
}

}  // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(programInterface);
}

void SetAccessibleRole(QWidget* widget, AccessibleRole role)
{
    widget->setProperty(kRoleProperty, int(role));
}

// A name is set only when it changes: each setting is an event a screen reader hears.
void UpdateAccessibleNames(const TabOrder& order)
{
    const std::vector<Control*> sorted = order.sorted();
    for (Control* control : order.controls()) {
        const QString name = ToQString(nameOf(*control, sorted));
        if (control->widget()->accessibleName() != name)
            control->widget()->setAccessibleName(name);
    }
}
