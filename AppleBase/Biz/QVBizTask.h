#pragma once

#include "Contact.h"
#include "QVEnums.h"
#include "Task.h"

#include <QString>

class LegacyRepeater;
class QVItemEditDelegate;

// The task rule service: every user change to a task passes through it on its way to the task
// table and the operation log. A plain operation (save, saveTask) normalises the task, stamps it,
// writes its row and appends exactly one operation in one transaction (a change is stored with its
// operation or not at all), then keeps a repeating task's stored instances right and asks for its
// reminders to be scheduled. A check operation (saveWithCheck) runs the plain one and reports the
// edit to the observer its caller passes, so a nested call cannot replace another's observer.
//
// One process-wide instance without state of its callers. Main thread only.
class QVBizTask
{
public:
    static QVBizTask &sharedInstance();

    // The cached accepted contact (QVGlobalData::contacts()) with that user id, else the one with
    // that e-mail; null when none matches or both texts are empty.
    static ContactPtr contactOfUserUUID(const QString &userId, const QString &email);
    // The box of the task with the user's Tomorrow setting (QVGlobalData::isTomorrowHidden);
    // no box for a null task.
    static QVBoxType getTaskBoxType(const TaskPtr &task);

    // ---- Normalisation (never refuses: fixes in place, writes an "[Assert]" line per fix) ----
    // Title cut to 255 and notes to 10,000 UTF-16 units (never inside a surrogate pair), end not
    // before start, attribute made to fit start, project and goal, priority into 0...3, empty
    // tags dropped and the rest cut to 30 units and to five tags, then the rule and reminders
    // checked. Answers true.
    bool validate(const TaskPtr &task) const;
    // Checks the repeat rule (true without one); moves an end before the start to the start.
    bool validateRepeater(const TaskPtr &task) const;
    bool validateDailyRepeater(const LegacyRepeater &repeater) const;
    bool validateWeeklyRepeater(const LegacyRepeater &repeater) const;
    bool validateMonthlyRepeater(const LegacyRepeater &repeater) const;
    bool validateYearlyRepeater(const LegacyRepeater &repeater) const;
    // Cuts the reminders to five, drops relative ones of a task without start, checks the rest.
    bool validateReminders(const TaskPtr &task) const;
    bool validateAssignments(const TaskPtr &task) const;

    // A task that enters the Next box (as computed with Tomorrow shown) gets a position after the
    // highest one; a task already stored in Next keeps its own.
    void resetPositionOfTask(const TaskPtr &task) const;

    // ---- Saving ----
    // Stores a new task (operation 1) or a changed one (operation 100). False for an empty title
    // and when the row or its operation could not be stored (then neither is), or when the repeat
    // upkeep of a repeating task failed.
    bool save(const TaskPtr &task);
    // The same, queueing `opType` for an existing task (a new one still queues 1).
    bool saveTask(const TaskPtr &task, qint32 opType);
    // save(), storing the task's tags as given rather than cut to the limits of validate(): for a
    // caller whose own rule shapes the tags it changes and that keeps a list it left alone as
    // stored (another computer's, brought by a sync).
    bool saveKeepingTags(const TaskPtr &task);
    // save(), then edit type 1 (new) or 2 to `observer`, then the suggestion to activate the
    // inactive project of a task that now starts today.
    bool saveWithCheck(const TaskPtr &task, QVItemEditDelegate *observer);
    // The suggestion to activate the inactive project of a stored task that is in Today, made on
    // the computer where the user put it there; the project's notice is spent with it, so that
    // another computer hearing of the task by a sync does not make the offer again.
    void suggestActivatingProjectOfTodayTask(const TaskPtr &task);

    // ---- Repeat instances ----
    // An occurrence row belongs to the user once the user acted on it (moved, ticked, skipped,
    // trashed, edited it by itself): the upkeep makes occurrences that have no row and removes or
    // rebuilds only rows nobody acted on, and the service hears of every removal of a row it holds.
    //
    // After a repeating master changed: removes its untouched instances from tomorrow on (and
    // their reminders), then, unless the master is closed, makes today's instance when the rule
    // has an occurrence today and none is stored, and tomorrow's instance from the stored master.
    // An occurrence is stored when a row has its day's number or starts at its moment (a row made
    // while the local day was another). The untouched row of tomorrow's occurrence is not deleted
    // but made again from the master under its own number and serial number, so it goes up as an
    // update of the service's copy; a row of it the user acted on stays as it is. False only for a
    // task without rule.
    bool didSaveRepeatTask(const TaskPtr &task);
    // The day's upkeep, when a new calendar day begins for the program: every open repeating task
    // gets its instances of today and tomorrow where the rule has an occurrence and no row stands
    // for it (never a second row of an occurrence; stored rows are left as they are; days before
    // today are not filled in). Answers the instances made.
    QList<TaskPtr> makeMissingOccurrences();
    // Whether the instance row is as the upkeep made it: open in every state, and not written
    // since it was made (or removed by the upkeep since, at one moment with those stamps).
    static bool isUntouchedOccurrence(const Task &row);
    // Removes the untouched instances of the task from tomorrow on but `keptRepeatNo`'s: a row the
    // service holds is marked deleted with its deletion queued, one it never received leaves with
    // the operations queued for it; their reminders are cancelled. False when that failed (then
    // nothing was removed).
    bool removeUntouchedInstances(const QString &uuid, const QString &keptRepeatNo = QString());

private:
    QVBizTask() = default;
    // `asMade`: the row is stamped made at this save too (an untouched instance the upkeep rebuilt).
    bool saveTask(const TaskPtr &task, qint32 opType, bool givenOpType, bool shapeTags = true, bool asMade = false);
    // validate(), its tag step only with `shapeTags`.
    void validate(const TaskPtr &task, bool shapeTags) const;
    // The same with the stored row of the task already read (null when there is none).
    void resetPositionOfTask(const TaskPtr &task, const TaskPtr &stored) const;
    // The stored master converted to the instance of `day` (none without a stored master).
    TaskPtr instanceFromMaster(const TaskPtr &task, const QVDate &day) const;
    // Writes `instance` (a converted master) as the row of its occurrence, stamped made now: a new
    // row when `row` (the one standing for the occurrence) is none; over `row`, under its number
    // and serial number, when nobody acted on it and it was removed by the upkeep, or with
    // `rebuild`. A row the user acted on stays as it is. True when the row was written.
    bool keepOccurrence(const TaskPtr &instance, const TaskPtr &row, bool rebuild);
    // The stored row standing for the occurrence that `instance` (a converted master) stands for:
    // a live one before a deleted one, the row of its number before one at its start. None when
    // the occurrence has no row.
    TaskPtr storedRowOfOccurrence(const Task &instance) const;
    // An instance just stored at a new start: another open instance of the task stored at that
    // moment stands for the same occurrence and is deleted (its deletion queued, its reminders
    // cancelled, the windows told), so the occurrence keeps the one row the user acted on.
    bool withdrawOtherRowsOfOccurrence(const TaskPtr &task, const QVDate &now);
};
