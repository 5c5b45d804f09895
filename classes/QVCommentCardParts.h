#pragma once

#include "QVTaskCardParts.h"

// The card parts of the program as far as they are built here: the comments view
// (QVTaskCommentView); the other parts are the defaults.
class QVCommentCardParts : public QVTaskCardParts
{
public:
    QVTaskCommentPart *makeCommentView(const QRect &frame, QWidget *parent) override;
};
