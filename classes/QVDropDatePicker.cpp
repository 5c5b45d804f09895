/*
 * Puts a calendar widget into the controller's view and turns its day signals into delegate calls
 * through pick(). setDate() moves the selection without telling the delegate, because clicked and
 * activated come from user input.
 */
#include "QVDropDatePicker.h"

#include "QVDateTimePickerViewControllerDelegate.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

QVDropDatePicker::QVDropDatePicker(QObject *parent)
{
    setParent(parent);
    m_calendar = new QCalendarWidget(view());
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_calendar);
    // Must follow addWidget(), so that the size hint includes the calendar and the margins.
    view()->resize(view()->sizeHint());
    connect(m_calendar, &QCalendarWidget::clicked, this, &QVDropDatePicker::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &QVDropDatePicker::pick);
    // An invalid date makes setDate() select today.
    setDate(QVDate());
}

void QVDropDatePicker::setDate(const QVDate &date)
{
    const QDate day = (date.isValid() ? date : QVDate::today()).toDateTime().date();
    m_calendar->setSelectedDate(day);
    m_calendar->setCurrentPage(day.year(), day.month());
}

QVDate QVDropDatePicker::date() const
{
    const QDate day = m_calendar->selectedDate();
    return QVDate::dateInitWithYear(day.year(), day.month(), day.day());
}

void QVDropDatePicker::pick(const QDate &day)
{
    // Without a delegate a pick changes just the calendar's own selection.
    if (m_delegate && day.isValid())
        m_delegate->datetimePickerDidPickDate(this, QVDate::dateInitWithYear(day.year(), day.month(), day.day()));
}
