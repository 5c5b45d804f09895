#pragma once

#include "KWDelegatePointer.h"
#include "KWViewController.h"
#include "QVDate.h"
#include "QVDateTimePickerViewControllerDelegate.h"
#include "QVObject.h"

class QCalendarWidget;
class QPushButton;
class QTimeEdit;

// The small calendar of the editors and of a drop on Scheduled, shown in a popup of
// QVDropWindowManager. Two modes: dates only (the calendar alone; a click on a day, or Return on
// the selected one, hands that day over at once) and date and time (calendar, time control and
// OK; only OK hands the value over). The value handed over is the calendar's day at the time of
// the time control, on the local clock. The week starts on the current account's first weekday.
//
// It knows nothing of tasks or projects: the caller tells its requests apart by the tag it sets
// and may attach an object to read back. Callers make one picker and reuse it: each request sets
// the date, the tag and, where needed, the mode and the earliest date, then shows the view.
// Closing the popup is the caller's, except that a picker shown as the second-level popup closes
// that popup itself before it hands a value over.
//
// The earliest date bounds the calendar's days. The time control (KWTimeField: a time typed over
// the whole selected field is taken as typed) itself has no bound: a time is typed digit by digit
// through values on the way (typing 08:04 passes 08:00), which a bound would move on to another
// hour. The whole value is judged instead: while it lies before the earliest
// minute, the time shows in red, OK is off and nothing is handed over. Main thread only.
class QVDateTimePickerViewController : public KWViewController
{
    Q_OBJECT
public:
    enum Mode : qint32 { DatesOnly = 0, DateAndTime = 1 };
    // The callers' tags; only StartDateTag changes the picker's own behaviour (its height).
    static constexpr qint64 StartAfterTodayTag = 86331;
    static constexpr qint64 StartDateTag = 86332;
    static constexpr qint64 DeadlineTag = 86333;

    explicit QVDateTimePickerViewController(Mode mode = DateAndTime, QObject *parent = nullptr);

    // Not owned; a delegate that is a QObject is forgotten once destroyed.
    void setDelegate(QVDateTimePickerViewControllerDelegate *delegate) { m_delegate.set(delegate); }
    QVDateTimePickerViewControllerDelegate *delegate() const { return m_delegate.get(); }
    void setObjectRef(const QVObjectPtr &object) { m_objectRef = object; }
    QVObjectPtr objectRef() const { return m_objectRef; }
    void setKPickerTag(qint64 tag) { m_tag = tag; }
    qint64 kPickerTag() const { return m_tag; }

    // The value the controls show (now when none); also takes the account's first weekday.
    void setDate(const QVDate &date);
    // The calendar's day at the time control's time; in dates-only mode the day at midnight.
    QVDate date() const;

    // Shows or hides the time control and OK. With StartDateTag the view takes the height of the
    // mode; with other tags its size stays the caller's.
    void updateDateTimePickerMode(bool dateAndTime);
    bool isDetailTimeMode() const { return m_detailTimeMode; }
    // The earliest date the calendar accepts, and its minute the earliest value OK hands over;
    // none lifts the limit.
    void updateMinDate(const QVDate &date);
    // Whether the value shown lies before the earliest minute (OK refuses it).
    bool isBeforeEarliest() const;

    // The view's height in each mode.
    int heightForMode(bool dateAndTime) const;

    QCalendarWidget *datePicker() const { return m_datePicker; }
    QTimeEdit *timeStepper() const { return m_timeStepper; }
    QPushButton *okButton() const { return m_okButton; }

    // OK: hands the value over unless it lies before the earliest minute.
    void okButtonClicked();
    // A day picked in the calendar (it becomes the selected day): handed over at once in
    // dates-only mode only.
    void dateValueDidChange(const QDate &day);

private:
    void saveDatetime();
    void judgeValue();

    bool m_detailTimeMode = true;
    QVObjectPtr m_objectRef;
    KWDelegatePointer<QVDateTimePickerViewControllerDelegate> m_delegate;
    QCalendarWidget *m_datePicker = nullptr;
    QTimeEdit *m_timeStepper = nullptr;
    QPushButton *m_okButton = nullptr;
    qint64 m_tag = 0;
    QVDate m_minDate;
};
