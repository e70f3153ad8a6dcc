// Qt's X11 plugin gives every window a colormap of its own, even with the screen's default
// visual. Tools that read the screen across windows, such as xwd, take the pixels of each window
// through its colormap; with a colormap that is not installed they read a window black wherever
// it lies over another of ours, while the screen shows it (dialogs over the main window at a
// scale of 2, menus and message boxes at 1). A window with the default visual gets the screen's
// default colormap instead, as X clients are meant to use.

#include "platform/forms/x11_colormap.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// The screen's colormap for a window of its default visual; other windows keep their own.
void useScreenColormap(xcb_connection_t* connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr));
    if (!geometry || !attributes)
        return;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
         xcb_screen_next(&it)) {
        const xcb_screen_t* screen = it.data;
        if (screen->root != geometry->root || screen->root_visual != attributes->visual)
            continue;
        const uint32_t colormap = screen->default_colormap;
        xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
        xcb_flush(connection);
        return;
    }
}

// Sees each window as its X window is made, before it is mapped.
class ColormapFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            auto* window = qobject_cast<QWindow*>(watched);
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (window != nullptr && x11 != nullptr && x11->connection() != nullptr)
                useScreenColormap(x11->connection(), xcb_window_t(window->winId()));
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Only on X11: the interface is there on every platform, its connection only on this one.
void UseScreenColormapForEveryWindow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    qGuiApp->installEventFilter(new ColormapFilter(qGuiApp));
}
