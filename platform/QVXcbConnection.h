#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

// Qt's own X11 connection and its first screen's root window, for the xcb helpers of platform/.
namespace QVXcbConnection {
// Null off the xcb platform. Requests sent on it reach the server after those Qt made before (a
// window manager sees a window mapped before it is asked to activate it).
inline xcb_connection_t *qt()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline xcb_window_t rootOf(xcb_connection_t *c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}
} // namespace QVXcbConnection
