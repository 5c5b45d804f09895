#pragma once

#include "Box.h"
#include "QVDate.h"
#include "QVObject.h"

#include <QList>

// What each fixed box lists: its tasks and, for some boxes, projects and goals. Reads the task,
// project and goal tables of the current database and combines their results; the list model
// groups and sorts them. Writes nothing but a box record. No state, no observer.
//
// An item inside another item of the same box (a task of a listed project, a task or project of a
// listed goal) is left out: it is shown through that item. A failed table query contributes no
// items.
class QVBizBox
{
public:
    static QVBizBox &sharedInstance();

    QList<QVObjectPtr> itemsInInbox() const;       // newest created first
    // Each task with its context's manual position (contextPosition), for the list by context.
    QList<QVObjectPtr> itemsInToday() const;
    QList<QVObjectPtr> itemsInTomorrow() const;    // tasks, then the inactive projects of tomorrow
    QList<QVObjectPtr> itemsInNext() const;
    // Planned tasks from `date` on and every repeating task, then the inactive projects from `date`
    // on. The list model passes the first day of the box (QVGlobalData::startOfScheduled).
    QList<QVObjectPtr> itemsInSchedule(const QVDate &date) const;
    // Tasks only; those of inactive projects without a start are left out.
    QList<QVObjectPtr> itemsInSomeday() const;
    QList<QVObjectPtr> itemsInWaiting() const;
    // Projects, tasks and goals together, newest completed (trashed) first.
    QList<QVObjectPtr> itemsInCompleted() const;
    QList<QVObjectPtr> itemsInTrashed() const;

    // Stores the box record with its create (new box: uuid and created set here) or update
    // operation, both or neither; stamps updated.
    bool saveBox(const BoxPtr &box) const;

private:
    QVBizBox() = default;
};
