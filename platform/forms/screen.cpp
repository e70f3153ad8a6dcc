// The screen: its size and resolution in twips, and the one screen-wide mouse pointer.

#include "platform/forms/screen.h"

#include "platform/forms/twips.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kStandardTwipsPerPixel = 15;

MousePointer pointer = MousePointer::Default;
int testWidth = 0, testHeight = 0;

// Null before the application exists.
const QScreen* primaryScreen()
{
    return QGuiApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
}

// 1440 twips make an inch; 15 when the resolution is unknown.
int twipsPerPixel(double dotsPerInch)
{
    if (!(dotsPerInch > 0))
        return kStandardTwipsPerPixel;
    return std::max(1, int(std::lround(kTwipsPerInch / dotsPerInch)));
}

// The test seam's size, else the primary screen's logical size.
QSize screenPixels()
{
    if (testWidth > 0 && testHeight > 0)
        return QSize(testWidth, testHeight);
    const QScreen* screen = primaryScreen();
    return screen != nullptr ? screen->geometry().size() : QSize(640, 480);
}

// Qt's override cursor is a stack; the pointer here is a single setting.
void restoreAllOverrideCursors()
{
    while (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace

namespace Screen {

// The last call wins: an hourglass set twice is taken away by one default.
void setMousePointer(MousePointer newPointer)
{
    pointer = newPointer;
    if (QGuiApplication::instance() == nullptr)
        return;
    if (newPointer == MousePointer::Hourglass) {
        if (QGuiApplication::overrideCursor() == nullptr)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
    } else {
        restoreAllOverrideCursors();
    }
}

// The last setting.
MousePointer mousePointer()
{
    return pointer;
}

// The screen's size in twips.
int width()
{
    return PixelsToTwipsX(screenPixels().width());
}

int height()
{
    return PixelsToTwipsY(screenPixels().height());
}

// From the primary screen's logical resolution.
int twipsPerPixelX()
{
    const QScreen* screen = primaryScreen();
    return twipsPerPixel(screen != nullptr ? screen->logicalDotsPerInchX() : 0);
}

int twipsPerPixelY()
{
    const QScreen* screen = primaryScreen();
    return twipsPerPixel(screen != nullptr ? screen->logicalDotsPerInchY() : 0);
}

}  // namespace Screen

// Zero restores the real screen.
void SetScreenSizeForTesting(int widthPixels, int heightPixels)
{
    testWidth = widthPixels;
    testHeight = heightPixels;
}
