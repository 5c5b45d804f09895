/*
 * Creates the task detail view at the frame's position and width, starting with height 0.
 */
#include "QVDesktopTaskCardParts.h"

#include "QVTaskDetailView.h"

QVTaskDetailPart *QVDesktopTaskCardParts::makeDetailView(const QRect &frame, QWidget *parent)
{
    return new QVTaskDetailView(QRect(frame.x(), frame.y(), frame.width(), 0), parent);
}
