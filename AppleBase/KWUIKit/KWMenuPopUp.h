#pragma once

#include <QPoint>
#include <QSize>

class QMenu;
class QWidget;

// Context menus popped up beside a view.
class KWMenuPopUp
{
public:
    KWMenuPopUp() = delete;

    // Pops `menu` up so that it sits just above `targetView`, its right edge 30 points past the
    // view's left edge.
    static void popUpContextMenu(QMenu *menu, QWidget *targetView);
    // Pops `menu` up with its top left corner at `origin`, in the coordinates of the view's window.
    static void popUpContextMenu(QMenu *menu, QWidget *targetView, const QPoint &origin);
    // Where popUpContextMenu(menu, view) puts a menu of `menuSize` for a view whose top left corner
    // lies at `targetTopLeft` in its window.
    static QPoint originBeside(const QPoint &targetTopLeft, const QSize &menuSize);
};
