// GetSystemMetrics: the frame measures that forms use to turn outer sizes into client areas.

#include "platform/forms/window_metrics.h"
#include "platform/winapi.h"

#include <QApplication>
#include <QMenuBar>

namespace {

// Without a window system (pure logic tests) the menu bar of a Windows 3.1 screen.
constexpr int kNominalMenuBarPixels = 18;

// Whether a widget application exists to measure with.
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

// Measured once on a menu bar like the main window's, in the application's font.
int MenuBarHeightPixels()
{
    static int height = 0;
    if (height > 0)
        return height;
    if (!haveWidgets())
        return kNominalMenuBarPixels;
    QMenuBar bar;
    bar.setNativeMenuBar(false);
    bar.addMenu(QStringLiteral("操作(&K)"));
    height = bar.sizeHint().height();
    return height;
}

// The caption, the dialog frames and the menu bar, in pixels; 0 for every other index.
int16_t GetSystemMetrics(int16_t index)
{
    switch (index) {
    case SM_CYCAPTION:
        return kCaptionPixels;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDialogFramePixels;
    case SM_CYMENU:
        return int16_t(MenuBarHeightPixels());
    default:
        return 0;
    }
}
