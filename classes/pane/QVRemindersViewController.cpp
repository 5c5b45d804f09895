/*
 * Turns a list of reminders into one block of text and sizes the popup around it. setReminders
 * stores its arguments and starts the rebuild, which takes its text from the static lines(),
 * measures it and lays out a new text view.
 */
#include "QVRemindersViewController.h"

#include "KWView.h"
#include "QVDateCalendar.h"
#include "QVLinkTextView.h"
#include "QVMacAttributesHelper.h"
#include "QVSettings.h"
#include "QVTextMeasurer.h"

#include <cmath>

QVRemindersViewController::QVRemindersViewController()
    : KWViewController(new KWView())
{
    view()->resize(0, 0);
}

QStringList QVRemindersViewController::lines(const QList<ReminderPtr> &reminders, const TaskPtr &task)
{
    QStringList result;
    for (const ReminderPtr &reminder : reminders)
        if (reminder && !reminder->isRelative())
            result.append(reminder->time().stringWithFormat(QVSettings::getDateFormatYearMonthDayHourMinute()));
    const QVDate start = task ? task->startAt() : QVDate();
    for (const ReminderPtr &reminder : reminders) {
        if (!reminder || reminder->isAbsolute())
            continue;
        result.append(QVDate::timeIntervalToFmtString(-QVDateCalendarSecondsBetween(start, reminder->time())));
    }
    return result;
}

void QVRemindersViewController::setReminders(const QList<ReminderPtr> &reminders, const TaskPtr &task)
{
    m_reminders = reminders;
    m_ownerTask = task;
    reloadRemindersView();
}

void QVRemindersViewController::reloadRemindersView()
{
    if (m_reminders.isEmpty())
        return;
    const QStringList shown = lines(m_reminders, m_ownerTask);
    const KWTextAttributes style = QVMacAttributesHelper::popoverRemindersAttribute();
    const QVTextMeasurer &measure = QVFontTextMeasurer::shared();
    float widest = 0;
    for (const QString &line : shown)
        widest = std::max(widest, float(measure.width(line, style)));
    // Each rebuild replaces the text view, so a pointer taken from remindersView() is dead after
    // the next call with reminders.
    delete m_textView;
    m_textView = new QVLinkTextView(view());
    // Rounded up before the margin is added: a widest line of 120.3 gives 121 + 10 = 131.
    const int width = int(std::ceil(widest)) + 10;
    m_textView->resize(width, 0);
    m_textView->setPlainLinkedText(shown.join(QLatin1Char('\n')), style);
    m_textView->sizeToFit();
    m_textView->move(13, 16);
    m_textView->show();
    // QRect::right() is x + width - 1, hence the + 1. A text view 131 wide at x 13 has right()
    // 143, so the popup becomes 157 wide.
    view()->resize(m_textView->geometry().right() + 1 + 13, m_textView->geometry().bottom() + 1 + 16);
}
