#pragma once
// What a screen reader learns of the forms through Qt's accessibility bridge (AT-SPI on
// Linux): each control's role, states and name, and the windows as frames and dialogs.

class QWidget;
class TabOrder;

// Puts the program's own interfaces ahead of Qt's: windows as frames or dialogs, pictures as
// images, lines as separators. Called once the QApplication is made: the factory installed last
// is asked first, before the one of Qt's widgets that the application installs.
void InstallAccessibility();

// The role a control's widget takes where Qt's would be wrong (a picture is no filler).
enum class AccessibleRole { Image, Separator };
void SetAccessibleRole(QWidget* widget, AccessibleRole role);

// Gives every control of a form the name a screen reader reads (Control::setAccessibleName).
void UpdateAccessibleNames(const TabOrder& order);
