#pragma once

#include "KWViewController.h"
#include "Reminder.h"
#include "Task.h"
#include "TaskComment.h"

#include <QWidget>

#include <memory>

// The parts of the task card that the task detail pane will share and that are made elsewhere:
// the detail view (check box, title, notes, subtasks), the comment view and the list of a task's
// reminders. The card asks the installed QVTaskCardParts for them; the default makes views that
// show nothing and are 0 high, and the reminders list is QVRemindersViewController.

class QVItemEditDelegate;
class QVLinkedNotesViewDelegate;
class QVTaskDetailPart;
class QVTaskCommentPart;

// Hears the detail view's height change (after resetTask and refresh).
class QVTaskDetailPartDelegate
{
public:
    virtual ~QVTaskDetailPartDelegate() = default;
    virtual void taskDetailViewDidChangeHeight(QVTaskDetailPart *view, int oldHeight, int newHeight) = 0;
};

// The task's check box, title, notes and subtasks, as tall as its content.
class QVTaskDetailPart : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Not owned. Height changes go to `delegate`; the view's own edits (a completion by its check
    // box, a renamed title) to `editObserver`.
    virtual void setViewDelegate(QVTaskDetailPartDelegate *delegate, QVItemEditDelegate *editObserver) = 0;
    // Hides the drag handle.
    virtual void setHideDragging(bool hide) = 0;
    // Not owned: hears the clicks on the row of linked notes (the card's own detail view has none).
    virtual void setLinkedNotesDelegate(QVLinkedNotesViewDelegate *) {}
    // Shows the task, then reports its height.
    virtual void resetTask(const TaskPtr &task) = 0;
    // Lays the same task out again for the present width, then reports its height.
    virtual void refresh() = 0;
    // Whether a subtask title is being edited (a reset with the same task then leaves it as typed).
    virtual bool isEditing() const { return false; }
};

// Hears the comment view's height change (after resetComments, refresh, and as its input grows).
class QVTaskCommentPartDelegate
{
public:
    virtual ~QVTaskCommentPartDelegate() = default;
    virtual void commentViewDidChangeHeight(QVTaskCommentPart *view, int oldHeight, int newHeight) = 0;
};

// The task's comments, oldest first, with an input box and a Post button.
class QVTaskCommentPart : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Not owned.
    virtual void setViewDelegate(QVTaskCommentPartDelegate *delegate) = 0;
    // Lays the comments out, then reports the height.
    virtual void resetComments(const QList<TaskCommentPtr> &comments, const TaskPtr &task) = 0;
    virtual void refresh() = 0;
    // Whether its input has the keyboard focus.
    virtual bool isEditing() const = 0;
    // Gives its input the keyboard focus.
    virtual void makeToFirstResponder() = 0;
};

// The read-only list of a task's reminders shown in a popup.
class QVTaskRemindersList
{
public:
    virtual ~QVTaskRemindersList() = default;
    // The controller of the view the popup shows (owned by the list).
    virtual KWViewController *viewController() = 0;
    virtual void setReminders(const QList<ReminderPtr> &reminders, const TaskPtr &task) = 0;
};

// Makes the parts. Main thread only.
class QVTaskCardParts
{
public:
    virtual ~QVTaskCardParts() = default;

    // The defaults: empty views, 0 high, that report no change of height.
    virtual QVTaskDetailPart *makeDetailView(const QRect &frame, QWidget *parent);
    virtual QVTaskCommentPart *makeCommentView(const QRect &frame, QWidget *parent);
    // The default: a QVRemindersViewController.
    virtual std::unique_ptr<QVTaskRemindersList> makeRemindersList();

    // Not owned; nullptr puts the default back.
    static void install(QVTaskCardParts *parts);
    static QVTaskCardParts &current();
};
