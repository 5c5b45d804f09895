/*
 * Brings a window to the user by the route path() picks, and reads desktops, the active window and
 * the time from the X server. Reads go through atom() and property32(), which wait for the
 * server's reply, while setCardinal() and sendToRoot() just queue requests on the connection they
 * are given. present() therefore orders its steps (properties, show, raise, activation) and
 * flushes at the end. Built without xcb, path() answers Null and the queries answer -1 or 0.
 */
#include "QVXcbWindow.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QWindow>

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#define QV_HAS_XCB 1
#include <QtGui/qguiapplication_platform.h>
#include "QVXcbConnection.h"
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>
#else
#define QV_HAS_XCB 0
#endif

#if QV_HAS_XCB
namespace {

using QVXcbConnection::rootOf;
xcb_connection_t *qtConnection() { return QVXcbConnection::qt(); }

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // Atoms live as long as the server; one test process talks to one server.
    static QHash<QByteArray, xcb_atom_t> cache;
    const QByteArray key(name);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // The 0 asks the server to create a name it does not know yet, so a missing reply means that
    // the request failed. That failure is not cached, and the next call asks again.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t value = reply->atom;
    std::free(reply);
    cache.insert(key, value);
    return value;
}

// The 32-bit values of a property (empty when unset).
QList<quint32> property32(xcb_connection_t *c, xcb_window_t window, const char *name, xcb_atom_t type,
                          uint32_t maxValues = 1)
{
    QList<quint32> values;
    const xcb_atom_t prop = atom(c, name);
    if (prop == XCB_ATOM_NONE || window == XCB_WINDOW_NONE)
        return values;
    // The length is counted in 32-bit units, so a longer property is cut off after maxValues. A
    // property of another type comes back with no value bytes and gives an empty list.
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, prop, type, 0, maxValues), nullptr);
    if (!reply)
        return values;
    if (reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        // The reply's length is in bytes: 8 bytes are two values.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

bool wmSupports(xcb_connection_t *c, const char *name)
{
    const xcb_window_t root = rootOf(c);
    // A manager that set _NET_SUPPORTED and left may leave it behind; the check window tells.
    const QList<quint32> check = property32(c, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    // The root names a check window, and that window must name itself: if the root holds 0x400001,
    // window 0x400001 must hold 0x400001 as well. A leftover id of a destroyed window yields no
    // reply, hence an empty list that differs from the root's.
    if (check.isEmpty() || property32(c, check.first(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW) != check)
        return false;
    // Up to 1024 hints are read; one listed beyond that would count as unsupported.
    return property32(c, root, "_NET_SUPPORTED", XCB_ATOM_ATOM, 1024).contains(atom(c, name));
}

void sendToRoot(xcb_connection_t *c, xcb_window_t window, const char *type, quint32 d0, quint32 d1, quint32 d2)
{
    xcb_client_message_event_t event;
    // Zeroing also covers the two data fields that no argument fills.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, type);
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    // The event goes to the root with the substructure masks because that is where a window
    // manager listens for such requests; event.window tells it which window is meant.
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

void setCardinal(xcb_connection_t *c, xcb_window_t window, const char *name, quint32 value)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, name), XCB_ATOM_CARDINAL, 32, 1, &value);
}

constexpr quint32 sourceApplication = 1;   // EWMH source indication of a normal application
constexpr quint32 sourcePager = 2;

} // namespace
#endif

QVXcbWindow::Path QVXcbWindow::path()
{
#if QV_HAS_XCB
    xcb_connection_t *c = qtConnection();
    if (!c)
        return Path::Null;
    // Both hints are required because the Ewmh branch of present() relies on both.
    return wmSupports(c, "_NET_ACTIVE_WINDOW") && wmSupports(c, "_NET_WM_DESKTOP") ? Path::Ewmh : Path::Fallback;
#else
    return Path::Null;
#endif
}

QVXcbWindow::Path QVXcbWindow::present(QWindow *window, Desktops desktops, quint32 userTime,
                                       const std::function<void(bool)> &setVisible)
{
    if (!window)
        return Path::Null;
    // A caller's callback takes the place of QWindow's own show, so a widget's state stays in
    // step.
    const auto show = [&] { setVisible ? setVisible(true) : window->show(); };
    const Path taken = path();
    if (taken == Path::Null) {
        show();
        window->raise();
        window->requestActivate();
        return taken;
    }
    if (taken == Path::Fallback) {
        // Mapped anew, the window appears where the user is; Qt then gives it the keyboard.
        setVisible ? setVisible(false) : window->hide();
        show();
        window->raise();
        window->requestActivate();
        return taken;
    }
#if QV_HAS_XCB
    xcb_connection_t *c = qtConnection();
    // serverTime() opens a second connection and waits for an event, so it runs just when the
    // caller has no input time to give.
    const quint32 time = userTime ? userTime : serverTime();
    const qint64 current = currentDesktop();
    // An unknown current desktop (-1) falls back to desktop 0.
    const quint32 desktop = desktops == Desktops::All ? allDesktops : quint32(current < 0 ? 0 : current);
    const xcb_window_t id = xcb_window_t(window->winId());   // makes the native window when needed
    if (!window->isVisible()) {
        // Before the map the window's own properties say where it goes and how recent it is.
        setCardinal(c, id, "_NET_WM_DESKTOP", desktop);
        // A time of 0 is not written: under EWMH a _NET_WM_USER_TIME of 0 asks that the window not
        // be activated when it is mapped.
        if (time)
            setCardinal(c, id, "_NET_WM_USER_TIME", time);
        show();
    } else {
        // Once the window is mapped its desktop is the window manager's to change, so the move is
        // requested by message instead of writing the property.
        sendToRoot(c, id, "_NET_WM_DESKTOP", desktop, sourcePager, 0);
    }
    window->raise();
    // Written for both branches, since a window that was already visible has not had its time
    // updated above.
    if (time)
        setCardinal(c, id, "_NET_WM_USER_TIME", time);
    sendToRoot(c, id, "_NET_ACTIVE_WINDOW", sourceApplication, time, XCB_WINDOW_NONE);
    // The requests may still sit in the client's buffer; without the flush the activation could
    // wait for some later traffic.
    xcb_flush(c);
#else
    Q_UNUSED(desktops);
    Q_UNUSED(userTime);
#endif
    return taken;
}

qint64 QVXcbWindow::desktopOf(const QWindow *window)
{
#if QV_HAS_XCB
    xcb_connection_t *c = qtConnection();
    // handle() is checked before winId(), which would create a native window merely to answer the
    // question.
    if (!c || !window || !window->handle())
        return -1;
    const QList<quint32> values = property32(c, xcb_window_t(window->winId()), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    // Widened to 64 bits, 0xFFFFFFFF (every desktop) reads as 4294967295 and stays distinct from
    // the -1 for unset.
    return values.isEmpty() ? -1 : qint64(values.first());
#else
    Q_UNUSED(window);
    return -1;
#endif
}

qint64 QVXcbWindow::currentDesktop()
{
#if QV_HAS_XCB
    xcb_connection_t *c = qtConnection();
    if (!c)
        return -1;
    const QList<quint32> values = property32(c, rootOf(c), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    return values.isEmpty() ? -1 : qint64(values.first());
#else
    return -1;
#endif
}

quint32 QVXcbWindow::activeWindow()
{
#if QV_HAS_XCB
    xcb_connection_t *c = qtConnection();
    if (!c)
        return 0;
    const QList<quint32> values = property32(c, rootOf(c), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return values.isEmpty() ? 0 : values.first();
#else
    return 0;
#endif
}

quint32 QVXcbWindow::serverTime()
{
#if QV_HAS_XCB
    if (!qtConnection())
        return 0;
    // A zero-length append to a property of a window of our own: its PropertyNotify carries the
    // server's time. On a connection of our own, since Qt's reads the events of its own.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even on failure, and it has to be released with
    // xcb_disconnect() all the same.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return 0;
    }
    quint32 time = 0;
    const xcb_window_t root = rootOf(c);
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The event mask is given at creation, so the append that follows is already being watched.
    // The window is never mapped, and an input-only window must have depth and border 0.
    xcb_create_window(c, 0, window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, atom(c, "_QUORVA_TIME"), XCB_ATOM_CARDINAL, 32, 0, nullptr);
    xcb_flush(c);
    // This blocks until an event arrives; a broken connection returns null, which ends the loop
    // and leaves the time at 0.
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        // The mask 0x7f strips the bit that marks events sent by another client, leaving the plain
        // event type.
        const bool notify = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                            && reinterpret_cast<xcb_property_notify_event_t *>(event)->window == window;
        if (notify)
            time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        std::free(event);
        if (notify)
            break;
    }
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    return time;
#else
    return 0;
#endif
}
