#pragma once

#include "QVTaskCardParts.h"

// The program's parts of the task card and the task pane: the task detail view with its subtasks
// and the comments view.
// What is not made here yet keeps the defaults of QVTaskCardParts.
class QVDesktopTaskCardParts : public QVTaskCardParts
{
public:
    QVTaskDetailPart *makeDetailView(const QRect &frame, QWidget *parent) override;
    QVTaskCommentPart *makeCommentView(const QRect &frame, QWidget *parent) override;
};
