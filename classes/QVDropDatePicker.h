#pragma once

#include "KWViewController.h"
#include "QVDate.h"
#include "QVObject.h"

class QCalendarWidget;
class QVDateTimePickerViewControllerDelegate;

// A date-only calendar for the popup of a drop on Scheduled. It shows the month of its date with
// that day selected; a click on a day (or Return on the selected one) reports that day, at
// midnight, to its delegate.
class QVDropDatePicker : public KWViewController
{
    Q_OBJECT
public:
    explicit QVDropDatePicker(QObject *parent = nullptr);

    // Not owned; told of every pick.
    void setDelegate(QVDateTimePickerViewControllerDelegate *delegate) { m_delegate = delegate; }
    QVDateTimePickerViewControllerDelegate *delegate() const { return m_delegate; }
    // The task or project the date is for.
    void setObjectRef(const QVObjectPtr &object) { m_objectRef = object; }
    QVObjectPtr objectRef() const { return m_objectRef; }
    // The day shown and selected (today when none).
    void setDate(const QVDate &date);
    QVDate date() const;

    QCalendarWidget *calendar() const { return m_calendar; }

private:
    void pick(const QDate &day);

    QCalendarWidget *m_calendar = nullptr;
    QVDateTimePickerViewControllerDelegate *m_delegate = nullptr;
    QVObjectPtr m_objectRef;
};
