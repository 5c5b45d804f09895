#pragma once

// What the reminder tests share: times of 2026 in the test zone and pop-up reminders.

#include "QuorvaTest.h"

#include "QVDate.h"
#include "QVStringHelpers.h"
#include "Reminder.h"

namespace ReminderTest {

inline QVDate at(int month, int day, int hour, int minute, int second = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, month, day, hour, minute, second));
}

inline ReminderPtr reminderAt(const QVDate &time, const QString &view = Reminder::ViewAbsolute)
{
    auto reminder = Reminder::initWithDefault();
    reminder->setUuid(createUUID());
    reminder->setMode(Reminder::ModePopup);
    reminder->setView(view);
    reminder->setTime(time);
    return reminder;
}

} // namespace ReminderTest
