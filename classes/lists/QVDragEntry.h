#pragma once

#include "KWPasteboardTypes.h"

#include <QDragEnterEvent>
#include <QMimeData>

// A drag of the program's own items that comes into a list where nothing can be dropped (the
// middle of a row, a group's header) stays the list's: left ignored, the view that holds the list
// would take it, and the list would hear none of its moves on to the places where a drop goes.
// Called after the list answered the entry; each move is then answered on its own.
inline void keepDragOfOwnItems(QDragEnterEvent *event)
{
    if (event->isAccepted() || !event->mimeData() || !event->mimeData()->hasFormat(KWPasteboardTypes::TypePrivate))
        return;
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}
