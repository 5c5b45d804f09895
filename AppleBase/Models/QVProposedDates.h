#pragma once

#include "QVDate.h"

class Task;

// The start and the deadline proposed for a task when the user picks a box or sets a deadline.
class QVProposedDates
{
public:
    QVProposedDates() = delete;

    // The start proposed when the user picks a box for the task: its own start when that lies on
    // tomorrow or later; otherwise today at the next whole hour (23:59 during the 23 o'clock
    // hour), or today at the time of day of its earlier start; today at 00:00 for an all-day task.
    static QVDate computeStartTime(const Task &task);
    // The deadline proposed for the task. All-day: today at 00:00, or the start when it lies
    // after that. Timed with a start: an hour after the start's time of day, on the start's day
    // when the start is still ahead, else today; 23:59 when the start lies in the 23 o'clock hour.
    // Without a start: now plus two hours cut to the whole hour, or today at 23:59 from 22:00 on.
    static QVDate computeDeadline(const Task &task);
};
