/*
 * Combines a calendar and a time control into one value and hands it to the delegate. Changes in
 * either control, the mode or the earliest date run through judgeValue, which sets the colour of
 * the time and the state of OK. Picking a day in dates-only mode and an accepted OK both end in
 * saveDatetime. Date, tag, mode and earliest date persist between requests, so a reused picker
 * keeps whatever the caller does not set again.
 */
#include "QVDateTimePickerViewController.h"

#include "KWColor.h"
#include "KWTimeField.h"
#include "QVDateTimePickerViewControllerDelegate.h"
#include "QVDropWindowManager.h"
#include "QVLocalizedString.h"
#include "QVSettings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
constexpr int Margin = 6;
}

QVDateTimePickerViewController::QVDateTimePickerViewController(Mode mode, QObject *parent)
{
    setParent(parent);
    QWidget *root = view();
    m_datePicker = new QCalendarWidget(root);
    m_datePicker->setGridVisible(false);
    m_datePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_timeStepper = new KWTimeField(root);
    m_timeStepper->setDisplayFormat(QStringLiteral("HH:mm"));
    m_okButton = new QPushButton(QVLocalizedString("OK"), root);
    m_okButton->setAutoDefault(false);

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Margin);
    layout->addWidget(m_datePicker);
    auto *row = new QHBoxLayout;
    row->addWidget(m_timeStepper, 1);
    row->addWidget(m_okButton);
    layout->addLayout(row);

    connect(m_datePicker, &QCalendarWidget::clicked, this, &QVDateTimePickerViewController::dateValueDidChange);
    connect(m_datePicker, &QCalendarWidget::activated, this, &QVDateTimePickerViewController::dateValueDidChange);
    connect(m_datePicker, &QCalendarWidget::selectionChanged, this, &QVDateTimePickerViewController::judgeValue);
    connect(m_timeStepper, &QTimeEdit::timeChanged, this, &QVDateTimePickerViewController::judgeValue);
    connect(m_okButton, &QPushButton::clicked, this, &QVDateTimePickerViewController::okButtonClicked);

    // The calendar, time control and OK must exist by now, since setDate and the signals it sets
    // off run judgeValue, which uses all three.
    setDate(QVDate());
    updateDateTimePickerMode(mode == DateAndTime);
    // The tag is still 0 here, so updateDateTimePickerMode did not size the view; the first height
    // is set directly.
    root->resize(root->sizeHint().width(), heightForMode(m_detailTimeMode));
}

void QVDateTimePickerViewController::setDate(const QVDate &date)
{
    // The account's first weekday (the settings read it from the current account).
    m_datePicker->setFirstDayOfWeek(Qt::DayOfWeek(QVSettings::getWeekStartsOn()));
    const QDateTime value = (date.isValid() ? date : QVDate::now()).toDateTime();
    m_datePicker->setSelectedDate(value.date());
    m_datePicker->setCurrentPage(value.date().year(), value.date().month());
    // Seconds are dropped to match the HH:mm display: 14:37:52 is taken as 14:37.
    m_timeStepper->setTime(QTime(value.time().hour(), value.time().minute()));
    judgeValue();
}

QVDate QVDateTimePickerViewController::date() const
{
    const QDate day = m_datePicker->selectedDate();
    // The hidden time control keeps its time in dates-only mode, so midnight is put in its place
    // here.
    const QTime time = m_detailTimeMode ? m_timeStepper->time() : QTime(0, 0);
    // On the local clock: a day of a clock change keeps the time shown.
    return QVDate::dateInitWithYear(day.year(), day.month(), day.day(), time.hour(), time.minute());
}

// Works from size hints rather than from what is visible, so either mode can be measured at any
// moment. With a calendar hint of 200 and a taller row hint of 30, dates only gives 6 + 6 + 200 =
// 212, and date and time 212 + 6 + 30 = 248.
int QVDateTimePickerViewController::heightForMode(bool dateAndTime) const
{
    QLayout *layout = view()->layout();
    const QMargins margins = layout->contentsMargins();
    int height = margins.top() + margins.bottom() + m_datePicker->sizeHint().height();
    if (dateAndTime)
        height += layout->spacing() + qMax(m_timeStepper->sizeHint().height(), m_okButton->sizeHint().height());
    return height;
}

void QVDateTimePickerViewController::updateDateTimePickerMode(bool dateAndTime)
{
    m_detailTimeMode = dateAndTime;
    m_timeStepper->setVisible(dateAndTime);
    m_okButton->setVisible(dateAndTime);
    judgeValue();
    // The tag must be set before the mode, or the view keeps its former height.
    if (m_tag == StartDateTag)
        view()->resize(view()->width(), heightForMode(dateAndTime));
}

void QVDateTimePickerViewController::updateMinDate(const QVDate &date)
{
    m_minDate = date;
    // The calendar is bounded by the day alone; the time of the earliest date is left to
    // isBeforeEarliest. Without a valid date the bound moves back to the year 100, which lifts it
    // in practice.
    if (date.isValid())
        m_datePicker->setMinimumDate(date.toDateTime().date());
    else
        m_datePicker->setMinimumDate(QDate(100, 1, 1));
    // A new limit can change the verdict on a value that itself stays the same, so no control
    // signal can be relied on here.
    judgeValue();
}

bool QVDateTimePickerViewController::isBeforeEarliest() const
{
    // In dates-only mode date() is midnight, which would lie before an earliest time on the same
    // day; the calendar's own minimum guards the day there.
    if (!m_minDate.isValid() || !m_detailTimeMode)
        return false;
    // By the minute, as the control shows it: the earliest minute itself is allowed.
    const QDateTime earliest = m_minDate.toDateTime();
    // With an earliest value of 14:37:52 the limit becomes 14:37, so a shown 14:37 passes and
    // 14:36 is refused. Compared with the seconds, 14:37 would be refused as well.
    const QVDate earliestMinute = QVDate::dateInitWithYear(earliest.date().year(), earliest.date().month(),
                                                           earliest.date().day(), earliest.time().hour(),
                                                           earliest.time().minute());
    return QVDate::isBefore(date(), earliestMinute);
}

// Told at every complete value the controls take (the time control reports none while a section
// is typed only in part).
void QVDateTimePickerViewController::judgeValue()
{
    const bool refused = isBeforeEarliest();
    m_okButton->setEnabled(!refused);
    QPalette palette = m_timeStepper->palette();
    // The normal colour comes from the application's palette, as the control's own palette may
    // still hold the red of an earlier verdict.
    palette.setColor(QPalette::Text, refused ? KWColorRed() : QApplication::palette(m_timeStepper).color(QPalette::Text));
    m_timeStepper->setPalette(palette);
}

void QVDateTimePickerViewController::okButtonClicked()
{
    // Never a value before the earliest minute, however OK was reached.
    if (isBeforeEarliest()) {
        judgeValue();
        return;
    }
    saveDatetime();
}

void QVDateTimePickerViewController::dateValueDidChange(const QDate &day)
{
    // Selecting the day first matters because saveDatetime reads the value back from the calendar,
    // not from the argument.
    if (day.isValid() && day != m_datePicker->selectedDate())
        m_datePicker->setSelectedDate(day);
    // With a time to choose, the day is merely selected and the value waits for OK.
    if (!m_detailTimeMode)
        saveDatetime();
}

void QVDateTimePickerViewController::saveDatetime()
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    // Only a picker that is itself the second-level popup dismisses it, and does so before the
    // delegate is called; otherwise the popup is left to the caller.
    if (manager.currentChildViewController() == this)
        manager.dismissChildPopupWindow();
    if (QVDateTimePickerViewControllerDelegate *delegate = m_delegate.get())
        delegate->datetimePickerDidPickDate(this, date());
}
