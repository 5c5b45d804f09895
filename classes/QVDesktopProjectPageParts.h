#pragma once

#include "QVProjectPageParts.h"

// The program's parts of the project and goal pages: the project and goal headers.
class QVDesktopProjectPageParts final : public QVProjectPageParts
{
public:
    QVProjectHeaderView *makeProjectHeader(QWidget *parent) override;
    QVGoalHeaderView *makeGoalHeader(QWidget *parent) override;
};
