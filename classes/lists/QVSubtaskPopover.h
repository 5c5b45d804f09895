#pragma once

#include "Task.h"

#include <QRect>

class QWidget;

// The list of a task's subtasks that a task row's subtask button opens beside itself. The list
// pages reach it only through this interface; until one is installed the button opens nothing.
class QVSubtaskPopover
{
public:
    virtual ~QVSubtaskPopover() = default;

    // Opens the task's subtasks next to `anchor` (the button's rectangle in `view`), with the
    // check boxes disabled when `disableUserAction`; a second call for the task whose list is
    // open closes it.
    virtual void toggle(const TaskPtr &task, QWidget *view, const QRect &anchor, bool disableUserAction) = 0;

    // Not owned; null: none.
    static void install(QVSubtaskPopover *popover) { slot() = popover; }
    static QVSubtaskPopover *installed() { return slot(); }

private:
    static QVSubtaskPopover *&slot()
    {
        static QVSubtaskPopover *popover = nullptr;
        return popover;
    }
};
