#include "platform/forms/formwindow.h"

#include "platform/forms/accessibility.h"
#include "platform/forms/application.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/notify.h"
#include "platform/forms/timer.h"
#include "platform/forms/twips.h"
#include "platform/forms/window_metrics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>

// Starts in the system window colour.
ClientArea::ClientArea(FormWindow& window)
    : QWidget(&window), window_(window), backColor_(palette().color(QPalette::Window))
{
    // The surface covers every pixel, so nothing needs erasing under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Asks for a repaint unless the paint notification is drawing for the paint in progress.
void ClientArea::drawingChanged()
{
    if (!painting_)
        update();
}

// A new back colour clears the drawing.
void ClientArea::setBackColor(const QColor& color)
{
    backColor_ = color;
    surface.clear(color);
    drawingChanged();
}

// Lets the program draw first, then shows the surface.
void ClientArea::paintEvent(QPaintEvent* event)
{
    if (!painting_) {
        painting_ = true;
        Raise(window_.form().Paint);
        painting_ = false;
    }
    // One rectangle of the region to repaint at a time: clipped to the whole region, which
    // a repaint of many controls makes a ragged one, the image would be blended span by span
    // across Qt's thread pool instead of copied. Each is the same drawing of the whole area,
    // so that every pixel comes from where it did, whatever the scale.
    const QRect area = event->rect();
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
        painter.setClipRect(rect);
        painter.drawImage(area.topLeft(), surface.image(), area);
    }
}

// The surface follows the size, keeping what fits.
void ClientArea::resizeEvent(QResizeEvent* event)
{
    surface.resize(size(), backColor_);
    QWidget::resizeEvent(event);
}

// Takes the press so that the release comes here.
void ClientArea::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

// A click on the background is the form's click.
void ClientArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Raise(window_.form().Click);
}

// Tab inside the client area follows the form's order.
bool ClientArea::focusNextPrevChild(bool next)
{
    return window_.moveFocus(next ? TabDirection::Forward : TabDirection::Backward);
}

// A plain top-level window, not a dialog, which would close on Esc.
FormWindow::FormWindow(Form& form) : QWidget(nullptr), form_(form), client_(new ClientArea(*this))
{
    // Esc presses the cancel button where the form has one; it never closes the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { pressCancelButton(); });
    applyFlags();
    applyGeometry();
}

// A modal loop of a destroyed form ends.
FormWindow::~FormWindow()
{
    leaveModalLoop();
}

// Created with the first menu; the window keeps its outer size.
QMenuBar* FormWindow::menuBar()
{
    if (menuBar_ == nullptr) {
        menuBar_ = new QMenuBar(this);
        // Inside the window, never a global menu: the window's height counts on it.
        menuBar_->setNativeMenuBar(false);
        menuBar_->setFixedHeight(MenuBarHeightPixels());
        menuBar_->show();
        applyGeometry();
    }
    return menuBar_;
}

// Zero without menus.
int FormWindow::menuBarHeight() const
{
    return menuBar_ != nullptr ? MenuBarHeightPixels() : 0;
}

// The window's own size (menu bar and client area) for an outer size in twips: less two frames
// across, less the caption, the menu bar and two frames down.
QSize FormWindow::windowSizeFor(int widthTwips, int heightTwips) const
{
    const int menu = menuBarHeight();
    const int clientWidth = ClampExtent(TwipsToPixelsX(widthTwips) - 2 * kDialogFramePixels);
    const int clientHeight =
        ClampExtent(TwipsToPixelsY(heightTwips) - kCaptionPixels - menu - 2 * kDialogFramePixels);
    return QSize(std::max(clientWidth, 1), std::max(ClampExtent(clientHeight + menu), 1));
}

// Puts the geometry in twips into effect; the window manager adds its caption and frame.
void FormWindow::applyGeometry()
{
    applying_ = true;
    const QSize size = windowSizeFor(widthTwips, heightTwips);
    if (borderStyle == BorderStyle::FixedDouble) {
        setFixedSize(size);
    } else {
        setMinimumSize(1, 1);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    }
    move(ClampCoordinate(TwipsToPixelsX(leftTwips)), ClampCoordinate(TwipsToPixelsY(topTwips)));
    applying_ = false;
    layoutChildren();
}

// The caption-bar boxes and the frame: a fixed frame never offers maximizing.
void FormWindow::applyFlags()
{
    Qt::WindowFlags flags = (ownedDialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint |
        Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maxButton && borderStyle == BorderStyle::Sizable)
        flags |= Qt::WindowMaximizeButtonHint;
    if (flags == windowFlags())
        return;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

// Set before each showing: the main window may have been hidden or shown since (it is hidden
// during the slide show). On X11 the owner becomes WM_TRANSIENT_FOR, on Wayland the parent of
// the toplevel.
void FormWindow::applyOwner()
{
    const Form* main = MainFormOrNull();
    QWidget* owner = main != nullptr && main != &form_ && borderStyle == BorderStyle::FixedDouble &&
            main->widget()->isVisible()
        ? main->widget()
        : nullptr;
    if (ownedDialog != (owner != nullptr)) {
        ownedDialog = owner != nullptr;
        applyFlags();
    }
    if (owner != nullptr) {
        winId();
        windowHandle()->setTransientParent(owner->windowHandle());
    } else if (windowHandle() != nullptr) {
        windowHandle()->setTransientParent(nullptr);
    }
}

// The menu bar on top, the client area below it.
void FormWindow::layoutChildren()
{
    const int menu = menuBarHeight();
    if (menuBar_ != nullptr)
        menuBar_->setGeometry(0, 0, width(), menu);
    client_->setGeometry(0, menu, width(), std::max(height() - menu, 0));
    // A hidden widget gets its resize event only when shown; drawing must not wait for that.
    client_->surface.resize(client_->size(), client_->backColor());
}

// The form was loaded: its timers may run.
void FormWindow::applyTimers()
{
    for (Timer* timer : timers)
        timer->apply();
}

// The form was closed: its timers stop and are disabled.
void FormWindow::unloadTimers()
{
    for (Timer* timer : timers)
        timer->formUnloaded();
}

// Ends the modal loop of showModal, if one runs.
void FormWindow::leaveModalLoop()
{
    if (modalLoop != nullptr)
        modalLoop->exit();
}

// A label made after a button still lies under it, so that a long caption never covers it.
void FormWindow::stack(Control* control)
{
    const auto above = std::upper_bound(
        stacked.begin(), stacked.end(), control,
        [](const Control* a, const Control* b) { return a->stacking() < b->stacking(); });
    if (above == stacked.end())
        control->widget()->raise();
    else
        control->widget()->stackUnder((*above)->widget());
    stacked.insert(above, control);
}

void FormWindow::unstack(Control* control)
{
    stacked.erase(std::remove(stacked.begin(), stacked.end(), control), stacked.end());
}

// Hidden and unloaded without Unload; its timers and modal loop end.
void FormWindow::endOfProgram()
{
    unloadTimers();
    leaveModalLoop();
    hide();
    form_.loaded_ = false;
}

// The focus goes to the next stop of the tab order; it stays where it is when there is none.
bool FormWindow::moveFocus(TabDirection direction)
{
    const Control* from = tabOrder.controlOf(QApplication::focusWidget());
    if (Control* to = tabOrder.step(from, direction))
        to->widget()->setFocus(direction == TabDirection::Forward ? Qt::TabFocusReason
                                                                  : Qt::BacktabFocusReason);
    return true;
}

// One pass for all the changes of the moment: a page sets 48 captions.
void FormWindow::accessibleNamesChanged()
{
    if (namesPending_)
        return;
    namesPending_ = true;
    QTimer::singleShot(0, this, [this] { updateAccessibleNames(); });
}

void FormWindow::updateAccessibleNames()
{
    namesPending_ = false;
    UpdateAccessibleNames(tabOrder);
}

bool FormWindow::focusNextPrevChild(bool next)
{
    return moveFocus(next ? TabDirection::Forward : TabDirection::Backward);
}

// Esc: the cancel button if there is one that can be pressed, else nothing.
void FormWindow::pressCancelButton()
{
    if (cancelButton != nullptr && cancelButton->visible() && cancelButton->enabled())
        cancelButton->press();
}

// The user's close command closes the form as the program's does: Unload may keep it open.
void FormWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (ProgramEnded())
        hide();
    else
        form_.close();
}

// A sizable window the user resized reports its new outer size.
void FormWindow::resizeEvent(QResizeEvent* event)
{
    layoutChildren();
    if (!applying_ && borderStyle == BorderStyle::Sizable &&
        size() != windowSizeFor(widthTwips, heightTwips)) {
        widthTwips = PixelsToTwipsX(width() + 2 * kDialogFramePixels);
        heightTwips = PixelsToTwipsY(height() + kCaptionPixels + 2 * kDialogFramePixels);
    }
    QWidget::resizeEvent(event);
}
