/*
 * Makes a task card's comments part, a QVTaskCommentView under the given parent.
 */
#include "QVCommentCardParts.h"

#include "QVTaskCommentView.h"

QVTaskCommentPart *QVCommentCardParts::makeCommentView(const QRect &frame, QWidget *parent)
{
    return new QVTaskCommentView(frame, parent);
}
