/*
 * Builds the project and goal detail views as page headers, passing the given parent on to them.
 */
#include "QVDesktopProjectPageParts.h"

#include "QVGoalDetailView.h"
#include "QVProjectDetailView.h"

QVProjectHeaderView *QVDesktopProjectPageParts::makeProjectHeader(QWidget *parent)
{
    return new QVProjectDetailView(parent);
}

QVGoalHeaderView *QVDesktopProjectPageParts::makeGoalHeader(QWidget *parent)
{
    return new QVGoalDetailView(parent);
}
