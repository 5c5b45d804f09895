#pragma once

#include "KWViewController.h"
#include "QVTaskCardParts.h"
#include "Reminder.h"
#include "Task.h"

class QVLinkTextView;

// The read-only list of a task's reminders shown in a popup from the reminders item of the task
// pane and of the task card: the absolute reminders first (in the account's date-and-time
// format), then the relative ones (the interval before the task's start; 0 without a start), in
// list order, one per line, 13 in from the sides and 16 from the top and bottom. Without
// reminders the view stays 0 × 0. The default reminders list of QVTaskCardParts.
class QVRemindersViewController : public KWViewController, public QVTaskRemindersList
{
    Q_OBJECT
public:
    QVRemindersViewController();

    KWViewController *viewController() override { return this; }
    // Keeps both and builds the text again.
    void setReminders(const QList<ReminderPtr> &reminders, const TaskPtr &task) override;

    // The lines shown, in order.
    static QStringList lines(const QList<ReminderPtr> &reminders, const TaskPtr &task);
    QVLinkTextView *remindersView() const { return m_textView; }

private:
    void reloadRemindersView();

    QList<ReminderPtr> m_reminders;
    TaskPtr m_ownerTask;
    QVLinkTextView *m_textView = nullptr;
};
