#pragma once

#include <functional>

#include <QtGlobal>

class QWindow;

// Brings one of our windows to the user under X11: onto the current desktop or onto every desktop
// (_NET_WM_DESKTOP) and active with a user timestamp (_NET_ACTIVE_WINDOW), so that a window
// manager that prevents focus stealing still lets a window the user asked for come forward. The
// tray popup, the prompt panels and (later) the hot-key windows go through it.
//
// - Under a window manager that announces both hints (_NET_SUPPORTED), the window is put on the
//   desktop(s) asked for (the property before it is mapped, a request to the manager after), shown,
//   raised and activated through the manager.
// - Under X11 without such a manager: the window is hidden and shown again, which maps it anew
//   where the user is, raised and given the keyboard (Qt's own activation).
// - Off X11 (offscreen, Wayland) nothing X-specific happens: the window is shown, raised and asked
//   to activate through Qt alone, which is all those platforms allow.
//
// The caller makes the window; this helper only places and activates what it is handed. Main
// thread only.
class QVXcbWindow
{
public:
    enum class Desktops { Current, All };
    enum class Path { Null, Fallback, Ewmh };

    // The path present() takes on this display now.
    static Path path();

    // Shows `window` (making its native window when needed) on the desktop(s) asked for and
    // activates it. `userTime` is the X server time of the user's input that asked for the window
    // (QInputEvent::timestamp() of an xcb event); 0 takes the server's current time. Answers the
    // path taken. `setVisible` shows or hides the window; a widget's window passes its widget's
    // setVisible(), since a widget shown or hidden behind its back through its QWindow keeps a
    // state of its own that no longer matches (after a close() took the native window away, the
    // widget counts as shown with none, and the next one is never mapped).
    static Path present(QWindow *window, Desktops desktops, quint32 userTime = 0,
                        const std::function<void(bool)> &setVisible = {});

    // ---- What the X server holds (-1 or 0 off X11 or when unset) ----
    // The window's _NET_WM_DESKTOP: 0-based, 0xFFFFFFFF for every desktop.
    static qint64 desktopOf(const QWindow *window);
    // _NET_CURRENT_DESKTOP and _NET_ACTIVE_WINDOW of the root window.
    static qint64 currentDesktop();
    static quint32 activeWindow();
    // The server's time now (a round trip on a connection of our own); 0 off X11.
    static quint32 serverTime();

    static constexpr quint32 allDesktops = 0xFFFFFFFFu;
};
