/*
 * Flattens tasks, projects and goals into plain row structs, so the layouts and painters need not
 * touch the objects or the database. The builders turn state dates into flags, choose one date for
 * the start column and format it for the list, and leave it to the layout to hide what a list does
 * not show. The database is asked for avatars and open-task counts while a row is being built, so
 * those rows cost a query.
 */
#include "QVListRowData.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Contact.h"
#include "Goal.h"
#include "LegacyRepeater.h"
#include "Project.h"
#include "QVAvatarImageView.h"
#include "QVBizTask.h"
#include "QVDatabase.h"
#include "QVSettings.h"
#include "QVDisplayText.h"
#include "QVUtils.h"
#include "Task.h"
#include "UserAvatar.h"

namespace {

constexpr qint32 LinkedNotes = 1;

QColor rowAheadColor()
{
    // fromRgb ignores an alpha in the constant, so the colour is opaque.
    return QColor::fromRgb(QRgb(QVUtils::RowAheadColorRGB));
}

QColor rowDueColor()
{
    return QColor::fromRgb(QRgb(QVUtils::RowDueColorRGB));
}

// The assignee (first item of the assignment) or the sender, its contact, initial and picture.
void fillContact(QVTaskRowData &row, const Task &task)
{
    QString userId, email;
    if (task.hasAssignment()) {
        const AssignmentPtr assignment = task.assignment();
        // A sent task whose assignment is missing or has no items gets no avatar; it does not fall
        // back to the sender.
        if (!assignment || assignment->items().isEmpty())
            return;
        userId = assignment->items().first()->userId();
        email = assignment->items().first()->email();
    } else if (task.hasSender()) {
        userId = task.sender();
        email = task.senderEmail();
    } else {
        return;
    }
    // Set before the lookup, so a person without a contact still gets an avatar, with the initial
    // of the email.
    row.hasContact = true;
    const ContactPtr contact = QVBizTask::contactOfUserUUID(userId, email);
    if (contact) {
        // The picture is looked up by the contact's own id from here on, which also helps when the
        // task gave just an email.
        userId = contact->userId();
        row.contactName = stringForDisplay(contact->name());
    }
    if (!userId.isEmpty()) {
        // Without a database, an avatar row or image data the picture stays null, and the painter
        // draws the initial.
        if (const std::shared_ptr<QVDatabase> database = QVDatabase::current()) {
            const UserAvatarPtr avatar = database->dbUserAvatar().findByUserId(userId);
            if (avatar && !avatar->imageData().isEmpty())
                row.avatarImage = QVAvatarImageView::decodeAvatar(avatar->imageData());
        }
    }
    // The first character whole: a character outside the basic plane is two UTF-16 units.
    const QString source = !row.contactName.isEmpty() ? row.contactName : email;
    // "anna" gives "A". With neither name nor email the initial stays empty.
    if (!source.isEmpty())
        row.avatarInitial = source.left(source.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

} // namespace

QString QVListRowData::completionText(const QVDate &completed, qint64 groupBy)
{
    if (completed.isNull())
        return QString();
    // The section already tells the day, so the time is enough.
    if (groupBy == QVRowList::ByCompletion)
        return completed.stringWithFormat(QVSettings::getTimeFormatHourMinute());
    return completed.stringWithFormat(completed.isThisYear() ? QVSettings::getDateFormatMonthDayHourMinute()
                                                             : QVSettings::getDateFormatYearMonthDayHourMinute());
}

QVTaskRowData QVListRowData::taskRow(const Task &task, qint32 boxType, const QString &group, qint64 groupBy)
{
    QVTaskRowData row;
    row.title = stringForDisplay(task.title());
    // A state is on when its date is set; the same holds for archived and completed, and for
    // projects and goals.
    row.trashed = task.trashed().isValid();
    row.archived = task.archived().isValid();
    row.completed = task.completed().isValid();
    row.repeating = task.hasRepeater();
    row.sent = task.hasAssignment();
    row.priority = task.priority();
    row.contextName = task.contextTitle();
    row.projectTitle = task.projectTitle();
    row.hasNotes = !task.notes().isEmpty() || !task.mediasWithType(LinkedNotes).isEmpty();
    row.hasAudio = task.hasAudio();
    row.hasSubtasks = task.hasSubtask();
    row.startsToday = task.startAt().isValid() && task.startAt().isToday();

    // The start column: completion time, sent date, or the start for this list.
    if (row.completed) {
        // The order of the branches is the rule: completion beats sending, and sending beats the
        // start. A completed repeating task therefore shows its completion time, an open one that
        // was not sent shows no start.
        row.startText = completionText(task.completed(), groupBy);
        row.startColor = rowAheadColor();
    } else if (row.sent) {
        // A sent task without a valid sent date leaves the column blank instead of showing its
        // start.
        const QVDate sentAt = task.sentAt();
        if (sentAt.isValid())
            row.startText = sentAt.stringWithFormat(sentAt.isThisYear() ? QVSettings::getDateFormatMonthDay()
                                                                        : QVSettings::getDateFormatYearMonthDay());
        row.startColor = rowAheadColor();
    } else if (!row.repeating && task.startAt().isValid()) {
        // Filled in by formatStartDate along with the text.
        QColor colour;
        row.startText = QVUtils::formatStartDate(task.startAt(), task.allday(), boxType, group, colour, false);
        row.startColor = colour;
    }

    // The due column: the rule's end for a repeating task, else the deadline (the layout hides
    // it where the row shows none).
    const QVDate due = row.repeating && task.legacyRepeater() ? task.legacyRepeater()->endsOn() : task.endAt();
    // A repeating task whose rule has no end shows no due text, even when the task itself has a
    // deadline.
    if (due.isValid()) {
        QColor colour = rowAheadColor();
        row.dueText = QVUtils::formatEndDate(due, colour);
        row.dueColor = colour;
    }

    // Lists that show no contact skip the contact and avatar lookups altogether.
    if (QVListCellLayout::showContact(boxType, groupBy))
        fillContact(row, task);
    return row;
}

QVProjectRowData QVListRowData::projectRow(const Project &project, qint32 boxType, const QString &group,
                                           qint64 groupBy)
{
    QVProjectRowData row;
    row.title = stringForDisplay(project.title());
    row.trashed = project.trashed().isValid();
    row.archived = project.archived().isValid();
    row.completed = project.completed().isValid();
    row.contextTitle = project.contextTitle();
    row.hasNotes = !project.notes().isEmpty() || !project.mediasWithType(LinkedNotes).isEmpty();
    if (row.completed) {
        row.startText = completionText(project.completed(), groupBy);
        row.startColor = rowAheadColor();
    } else if (project.startAt().isValid()) {
        QColor colour;
        // Projects are formatted as all-day, where a task passes its own flag.
        row.startText = QVUtils::formatStartDate(project.startAt(), true, boxType, group, colour, false);
        row.startColor = colour;
    }
    if (project.endAt().isValid()) {
        // The formatter's colour is dropped: a project due today or earlier gets the due colour, a
        // later one the ahead colour.
        QColor unused;
        row.dueText = QVUtils::formatEndDate(project.endAt(), unused);
        row.dueColor = project.endAt().isTodayOrBefore() ? rowDueColor() : rowAheadColor();
    }
    // Completed and trashed projects keep a count of 0 without a query; an archived one is still
    // counted.
    if (!row.completed && !row.trashed) {
        if (const std::shared_ptr<QVDatabase> database = QVDatabase::current())
            row.openTaskCount = database->dbTask().countOfUncompletedTasksInProject(project.uuid());
    }
    return row;
}

QVGoalRowData QVListRowData::goalRow(const Goal &goal, qint64 groupBy)
{
    QVGoalRowData row;
    row.title = stringForDisplay(goal.title());
    row.trashed = goal.trashed().isValid();
    row.archived = goal.archived().isValid();
    row.completed = goal.completed().isValid();
    row.hasNotes = !goal.notes().isEmpty();
    // A goal in the trash shows no completion time, though its completed flag stays set.
    if (row.completed && !row.trashed)
        row.completedText = completionText(goal.completed(), groupBy);
    return row;
}
