#include "platform/forms/form.h"

#include "platform/forms/application.h"
#include "platform/forms/control.h"
#include "platform/forms/formwindow.h"
#include "platform/forms/notify.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/run_state.h"
#include "platform/forms/twips.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>

namespace {

// A point of the client area in twips as a pixel of the surface.
QPoint surfacePoint(int x, int y)
{
    return QPoint(ClampCoordinate(TwipsToPixelsX(x)), ClampCoordinate(TwipsToPixelsY(y)));
}

// A position read back: the value set while the window stands where it was put, else the
// window's real position.
int readBack(int setTwips, int pixels, int (*toPixels)(int), int (*toTwips)(int))
{
    return ClampCoordinate(toPixels(setTwips)) == pixels ? setTwips : toTwips(pixels);
}

}  // namespace

// The window exists, hidden and not loaded, from the start.
Form::Form() : window_(std::make_unique<FormWindow>(*this))
{
    RegisterForm(this);
}

// A destroyed form is forgotten, also as the main form.
Form::~Form()
{
    UnregisterForm(this);
}

// Loads the form once: a fresh drawing surface, the focus on the first control, its timers
// running, and its Load notification.
void Form::load()
{
    if (loaded_ || ProgramEnded())
        return;
    loaded_ = true;
    window_->clientArea()->surface.clear(window_->clientArea()->backColor());
    window_->focusPending = true;
    window_->applyTimers();
    Raise(Load);
}

// Shows the form (loading it first) and gives it the focus.
void Form::show()
{
    load();
    if (!loaded_ || ProgramEnded())
        return;
    if (!window_->isVisible())
        window_->applyOwner();
    window_->updateAccessibleNames();
    window_->show();
    window_->activateWindow();
    if (window_->focusPending) {
        window_->focusPending = false;
        if (Control* first = window_->tabOrder.firstFocusable())
            first->widget()->setFocus(Qt::OtherFocusReason);
    }
}

// Shows the form with the other windows blocked and runs a nested loop until it is closed,
// hidden, or the program ends.
void Form::showModal()
{
    load();
    if (!loaded_ || ProgramEnded())
        return;
    if (window_->isVisible())
        window_->hide();
    // The window that had the keyboard gets it back, as from the window manager of Windows;
    // a bare X server would leave the keyboard with no window at all.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    window_->applyOwner();
    window_->setWindowModality(Qt::ApplicationModal);
    show();

    QEventLoop loop;
    QEventLoop* outer = window_->modalLoop;
    window_->modalLoop = &loop;
    const EndHandlerId endHandler = AddEndHandler([&loop] { loop.exit(); });
    while (loaded_ && window_->isVisible() && !ProgramEnded())
        loop.exec(QEventLoop::DialogExec);
    RemoveEndHandler(endHandler);
    window_->modalLoop = outer;
    if (!window_->isVisible())
        window_->setWindowModality(Qt::NonModal);
    if (previous != nullptr && previous->isVisible() && !ProgramEnded())
        previous->activateWindow();
}

// Hides the form, loading it first when it was not loaded.
void Form::hide()
{
    load();
    window_->hide();
    window_->leaveModalLoop();
}

// Raises Unload; unless it cancels, the form is hidden and unloaded, and closing the main
// form ends the program.
void Form::close()
{
    if (ProgramEnded()) {
        window_->hide();
        return;
    }
    if (!loaded_ || window_->closing)
        return;
    window_->closing = true;
    int16_t cancel = 0;
    Raise(Unload, cancel);
    window_->closing = false;
    if (ProgramEnded() || cancel != 0)
        return;

    loaded_ = false;
    window_->unloadTimers();
    window_->hide();
    window_->leaveModalLoop();
    if (MainFormOrNull() == this)
        EndProgram();
}

// Loaded from Load until the closing that Unload did not cancel.
bool Form::isLoaded() const
{
    return loaded_;
}
bool Form::visible() const
{
    return window_->isVisible();
}

// The caption is the window title.
void Form::setCaption(std::string_view caption)
{
    window_->setWindowTitle(ToQString(caption));
}
std::string Form::caption() const
{
    return ToUtf8(window_->windowTitle());
}

// A fixed frame is also a fixed size.
void Form::setBorderStyle(BorderStyle style)
{
    window_->borderStyle = style;
    window_->applyFlags();
    window_->applyGeometry();
}

// The minimize box of the caption bar.
void Form::setMinButton(bool on)
{
    window_->minButton = on;
    window_->applyFlags();
}

// The maximize box; a fixed frame never has one.
void Form::setMaxButton(bool on)
{
    window_->maxButton = on;
    window_->applyFlags();
}

// A new background colour clears the drawing, as on Windows.
void Form::setBackColor(Color color)
{
    window_->clientArea()->setBackColor(ToQColor(color));
}

// The system window colour until the program sets one.
Color Form::backColor() const
{
    return ToColor(window_->clientArea()->backColor());
}

// Each setter keeps the other values; a position the user gave the window by moving it stays.
void Form::setLeft(int twips)
{
    move(twips, top(), width(), height());
}
void Form::setTop(int twips)
{
    move(left(), twips, width(), height());
}
void Form::setWidth(int twips)
{
    move(left(), top(), twips, height());
}
void Form::setHeight(int twips)
{
    move(left(), top(), width(), twips);
}

// The outer geometry in twips.
void Form::move(int left, int top, int width, int height)
{
    window_->leftTwips = left;
    window_->topTwips = top;
    window_->widthTwips = width;
    window_->heightTwips = height;
    window_->applyGeometry();
}

// The window's position in twips.
int Form::left() const
{
    return readBack(window_->leftTwips, window_->x(), TwipsToPixelsX, PixelsToTwipsX);
}

int Form::top() const
{
    return readBack(window_->topTwips, window_->y(), TwipsToPixelsY, PixelsToTwipsY);
}

// Outer size as set (or as the user resized a sizable window), and the client area.
int Form::width() const
{
    return window_->widthTwips;
}
int Form::height() const
{
    return window_->heightTwips;
}
int Form::scaleWidth() const
{
    return PixelsToTwipsX(window_->clientArea()->width());
}
int Form::scaleHeight() const
{
    return PixelsToTwipsY(window_->clientArea()->height());
}

// Advance of the text in the form's font.
int Form::textWidth(std::string_view text) const
{
    return PixelsToTwipsX(window_->clientArea()->fontMetrics().horizontalAdvance(ToQString(text)));
}

// One line of the font per line of text.
int Form::textHeight(std::string_view text) const
{
    const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
    return PixelsToTwipsY(window_->clientArea()->fontMetrics().height() * lines);
}

// Clears the drawing to the back colour.
void Form::cls()
{
    ClientArea* client = window_->clientArea();
    client->surface.clear(client->backColor());
    client->drawingChanged();
}

// Drawing in twips: each corner rounded to its pixel.
void Form::fillRect(int x1, int y1, int x2, int y2, Color color)
{
    ClientArea* client = window_->clientArea();
    client->surface.fillRect(surfacePoint(x1, y1), surfacePoint(x2, y2), ToQColor(color));
    client->drawingChanged();
}

void Form::rectangle(int x1, int y1, int x2, int y2, Color color)
{
    ClientArea* client = window_->clientArea();
    client->surface.rectangle(surfacePoint(x1, y1), surfacePoint(x2, y2), ToQColor(color));
    client->drawingChanged();
}

void Form::line(int x1, int y1, int x2, int y2, Color color)
{
    ClientArea* client = window_->clientArea();
    client->surface.line(surfacePoint(x1, y1), surfacePoint(x2, y2), ToQColor(color));
    client->drawingChanged();
}

// The Qt windows, for the controls and the tests.
QWidget* Form::widget() const
{
    return window_.get();
}
QWidget* Form::clientArea() const
{
    return window_->clientArea();
}
