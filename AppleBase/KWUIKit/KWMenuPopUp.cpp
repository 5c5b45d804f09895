/*
 * Places a context menu relative to a view and opens it without waiting for a choice.
 */
#include "KWMenuPopUp.h"

#include <QMenu>
#include <QWidget>

QPoint KWMenuPopUp::originBeside(const QPoint &targetTopLeft, const QSize &menuSize)
{
    // For a view at (200, 300) and a menu of 120 by 80 this gives (110, 220): the menu ends at x
    // 230 and y 300.
    return QPoint(targetTopLeft.x() - menuSize.width() + 30, targetTopLeft.y() - menuSize.height());
}

void KWMenuPopUp::popUpContextMenu(QMenu *menu, QWidget *targetView)
{
    if (!menu)
        return;
    QPoint topLeft;
    if (targetView)
        topLeft = targetView->mapTo(targetView->window(), QPoint(0, 0));
    popUpContextMenu(menu, targetView, originBeside(topLeft, menu->sizeHint()));
}

void KWMenuPopUp::popUpContextMenu(QMenu *menu, QWidget *targetView, const QPoint &origin)
{
    if (!menu)
        return;
    // Without a view there is no window to map from, so the origin is taken as a screen position.
    const QPoint global = targetView ? targetView->window()->mapToGlobal(origin) : origin;
    menu->popup(global);
}
