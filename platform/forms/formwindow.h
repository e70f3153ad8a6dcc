#pragma once
// The window system's side of a form: a plain top-level window holding the menu bar (when the
// form has menus) and the client area, where the controls live and the drawing is shown.

#include "platform/forms/form.h"
#include "platform/forms/surface.h"
#include "platform/forms/tab_order.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <vector>

class QEventLoop;
class QMenuBar;
class CommandButton;
class OptionButton;
class Timer;
class FormWindow;

class ClientArea : public QWidget {
    Q_OBJECT
public:
    explicit ClientArea(FormWindow& window);

    // Shows what was drawn; inside the paint notification the paint in progress shows it.
    void drawingChanged();
    void setBackColor(const QColor& color);
    const QColor& backColor() const { return backColor_; }

    Surface surface;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    FormWindow& window_;
    QColor backColor_;
    bool painting_ = false;
};

class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(Form& form);
    ~FormWindow() override;

    Form& form() const { return form_; }
    ClientArea* clientArea() const { return client_; }
    // The menu bar, created with the form's first menu.
    QMenuBar* menuBar();
    int menuBarHeight() const;

    // The outer geometry in twips as the program set it.
    int leftTwips = 0, topTwips = 0, widthTwips = 4800, heightTwips = 3600;
    BorderStyle borderStyle = BorderStyle::Sizable;
    bool minButton = true, maxButton = true;
    void applyGeometry();
    void applyFlags();
    // A dialog, a form with a fixed frame other than the main form, belongs to the main window
    // while that is on screen: the window manager keeps it above it and out of the task bar.
    void applyOwner();
    bool ownedDialog = false;

    TabOrder tabOrder;
    std::vector<OptionButton*> optionButtons;
    std::vector<Timer*> timers;
    // The controls from the bottom up: by their stacking, ties in the order of creation.
    std::vector<Control*> stacked;
    CommandButton* cancelButton = nullptr;
    QEventLoop* modalLoop = nullptr;
    bool closing = false;
    bool focusPending = false;

    void applyTimers();
    void unloadTimers();
    void leaveModalLoop();
    // A new control goes on top of those of its stacking, under those of the stackings above.
    void stack(Control* control);
    void unstack(Control* control);
    // Closes the window without notification when the program ends.
    void endOfProgram();
    // Tab and Shift+Tab: the form's own order, an option group being one stop.
    bool moveFocus(TabDirection direction);
    // A caption, a tab position or a form's words changed: the controls' accessible names are
    // worked out again once the event loop is back, or before the window is shown.
    void accessibleNamesChanged();
    void updateAccessibleNames();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QSize windowSizeFor(int widthTwips, int heightTwips) const;
    void layoutChildren();
    void pressCancelButton();

    Form& form_;
    ClientArea* client_;
    QMenuBar* menuBar_ = nullptr;
    bool applying_ = false;
    bool namesPending_ = false;
};
