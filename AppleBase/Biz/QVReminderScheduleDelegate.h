#pragma once

#include <memory>

class Task;

// The application delegate's reminder interface: the rule services and the synchroniser ask it,
// through QVEditMessagePost, to (re)build the reminders of a task they changed. All three are
// required.
class QVReminderScheduleDelegate
{
public:
    virtual ~QVReminderScheduleDelegate() = default;

    // A repeating task makes the whole reminder schedule rebuild; any other task gets its own.
    virtual void scheduleSingleTaskReminders(const std::shared_ptr<Task> &task) = 0;
    virtual void updateSingleTaskReminders(const std::shared_ptr<Task> &task) = 0;
    virtual void cancelSingleTaskReminders(const std::shared_ptr<Task> &task) = 0;
};
