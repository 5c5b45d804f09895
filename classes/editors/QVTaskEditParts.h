#pragma once

#include "KWViewController.h"
#include "LegacyRepeater.h"
#include "QVDate.h"
#include "Task.h"

#include <QWidget>

#include <functional>
#include <memory>

// The parts of the task edit window that other windows will share and that are made elsewhere:
// the priority list, the repeat editor and the small date control that reports a click. The
// window asks the installed QVTaskEditParts for them; the defaults are the stepping date control
// (QVCustomDatePicker), the priority list (QVPriorityPickerViewController) and the repeat editor
// (QVRepeatModeViewController).

class QVPriorityPicker;
class QVRepeatPicker;

// Hears the priority picked in a priority picker.
class QVPriorityPickerDelegate
{
public:
    virtual ~QVPriorityPickerDelegate() = default;
    virtual void priorityPickerDidSelectPriority(QVPriorityPicker *picker, qint64 priority) = 0;
};

// A list of the four priorities shown in a popup. The picker changes nothing itself.
class QVPriorityPicker
{
public:
    virtual ~QVPriorityPicker() = default;
    // The controller of the view the popup shows (owned by the picker).
    virtual KWViewController *viewController() = 0;
    // Not owned.
    virtual void setDelegate(QVPriorityPickerDelegate *delegate) = 0;
    // The edited task (not kept alive): its priority is checked.
    virtual void setData(const TaskPtr &task) = 0;
    virtual void reloadData() = 0;
};

// Hears the repeat editor's new rule, already written into the task it was given.
class QVRepeatPickerDelegate
{
public:
    virtual ~QVRepeatPickerDelegate() = default;
    virtual void repeatPickerDidEditRepeater(QVRepeatPicker *picker) = 0;
};

// The repeat editor: a list of modes with its detail editor as the second-level popup.
class QVRepeatPicker
{
public:
    virtual ~QVRepeatPicker() = default;
    virtual KWViewController *viewController() = 0;
    // Not owned.
    virtual void setDelegate(QVRepeatPickerDelegate *delegate) = 0;
    // The editor that opened it: not owned, held in a QPointer (the editor may go first).
    virtual void setOwnerWindowCtrl(QObject *owner) = 0;
    // The edited task (not kept alive) and the rule shown, a copy the picker may change.
    virtual void setTask(const TaskPtr &task) = 0;
    virtual void setRepeater(const LegacyRepeaterPtr &repeater) = 0;
    // Sets its detail editor up for the task and rule.
    virtual void initRepeatUI() = 0;
    // Called once the popup is shown.
    virtual void updateRepeaterSettingsView() = 0;
};

// A small control beside the start and deadline fields showing a date (with or without its time)
// that reports a click instead of editing, and takes a value set by the window.
class QVClickDateControl : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void setDate(const QVDate &date) = 0;
    virtual QVDate date() const = 0;
    // Day only, or day and time.
    virtual void setShowsTime(bool showsTime) = 0;
    virtual bool showsTime() const = 0;
    // The lower limit of the dates shown (none for no limit).
    virtual void setMinimumDate(const QVDate &date) = 0;

Q_SIGNALS:
    void clicked();
    // The user changed the date in the control itself.
    void dateChanged();
};

// Makes the parts. Main thread only.
class QVTaskEditParts
{
public:
    virtual ~QVTaskEditParts() = default;

    // The default: a QVCustomDatePicker.
    virtual QVClickDateControl *makeDateControl(QWidget *parent);
    // The default: a QVPriorityPickerViewController.
    virtual std::unique_ptr<QVPriorityPicker> makePriorityPicker();
    // The default: the mode list with its detail popup (QVRepeatModeViewController).
    virtual std::unique_ptr<QVRepeatPicker> makeRepeatPicker();

    // Not owned; nullptr puts the default back.
    static void install(QVTaskEditParts *parts);
    static QVTaskEditParts &current();
};
