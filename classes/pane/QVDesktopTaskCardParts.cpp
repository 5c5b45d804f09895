/*
 * Creates the detail and comments views of a task; the detail view starts with height 0, whatever
 * height the frame has.
 */
#include "QVDesktopTaskCardParts.h"

#include "QVTaskCommentView.h"
#include "QVTaskDetailView.h"

QVTaskDetailPart *QVDesktopTaskCardParts::makeDetailView(const QRect &frame, QWidget *parent)
{
    return new QVTaskDetailView(QRect(frame.x(), frame.y(), frame.width(), 0), parent);
}

QVTaskCommentPart *QVDesktopTaskCardParts::makeCommentView(const QRect &frame, QWidget *parent)
{
    return new QVTaskCommentView(frame, parent);
}
