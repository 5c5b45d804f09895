#pragma once

#include "QVSortDescriptor.h"

class Task;
using TaskPtr = std::shared_ptr<Task>;

// The order of the list of one project, grouped by box; the daily review loader and the
// performance page use it too. Tasks go by their group (the list model's group name) in the order
// of the project list's box groups, a name that is not among them after every known group; within
// one group the group's own comparison below decides. Other objects go after the tasks.
//
// The group comparisons are public: the context, goal and daily plan rules order their Today,
// Tomorrow and Repeat groups through the shared instance. Each takes two tasks (null reads as a
// task without any value) and answers like compareObject; the Today, Tomorrow and Repeat
// comparisons also order the projects of a context or goal list by the same sort keys.
class QVSingleProjectSortDescriptor : public QVSortDescriptor
{
public:
    QVSingleProjectSortDescriptor() = default;

    static const QVSingleProjectSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;

    // By the subgroup's place among Today's start-time groups (unknown subgroups last); within the
    // all-day subgroup by context position, priority descending, then created, oldest first;
    // within any other by start ascending, then the most recently updated first.
    int todayCompareTask(const QVObjectPtr &first, const QVObjectPtr &second) const;
    // The Next rule.
    int nextCompareTask(const TaskPtr &first, const TaskPtr &second) const;
    // todayCompareTask with Tomorrow's start-time groups.
    int tomorrowCompareTask(const QVObjectPtr &first, const QVObjectPtr &second) const;
    // The Scheduled rule.
    int scheduleCompareTask(const TaskPtr &first, const TaskPtr &second) const;
    // The Someday rule.
    int somedayCompareTask(const TaskPtr &first, const TaskPtr &second) const;
    // The Waiting rule.
    int waitingCompareTask(const TaskPtr &first, const TaskPtr &second) const;
    // The place of a task in the repeat group by its legacy rule: daily 1, every weekday 2,
    // weekly 2, monthly 3, yearly 4, anything else (no rule) 0.
    int positionForTaskInRepeatGroup(const TaskPtr &task) const;
    // By that place, then start ascending, then created, oldest first.
    int repeatCompareTask(const QVObjectPtr &first, const QVObjectPtr &second) const;
    // The Waiting rule, not the completion time: the list model re-sorts the completed group by
    // completion time after grouping.
    int completedCompareTask(const TaskPtr &first, const TaskPtr &second) const;

private:
    // The steps of todayCompareTask and tomorrowCompareTask, with the list kind of their groups.
    int startTimeGroupCompareTask(const QVObjectPtr &first, const QVObjectPtr &second, qint32 boxType) const;
};
