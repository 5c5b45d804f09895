#pragma once

#include "KWViewController.h"
#include "QVDate.h"
#include "QVDateTimePickerViewControllerDelegate.h"
#include "Task.h"

#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QVDateTimePickerViewController;

// Hears a click on a reminder row's check box: the row is selected first, then told the new state.
class QVReminderPickerCellDelegate
{
public:
    virtual ~QVReminderPickerCellDelegate() = default;
    virtual void toggleState(bool checked) = 0;
};

// Paints a reminder row (its title, and a check box whose left edge is 28 pixels from the row's
// right end) and turns a press inside the check box into a toggle; a press elsewhere does
// nothing.
class QVReminderPickerCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int CheckBoxInset = 28;
    static constexpr int CheckBoxSize = 14;

    QVReminderPickerCell(QVReminderPickerCellDelegate *delegate, QTableView *table);
    static QRect checkBoxRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QVReminderPickerCellDelegate *m_delegate;
    QTableView *m_table;
};

// The popup list in which the task editor sets a task's reminders: the absolute reminders
// (ticked; unticking removes one), then the offsets before the start that can be chosen (those
// the start still leaves room for, all nine for a repeating task, plus any chosen elsewhere),
// and an add button that opens a date-and-time picker as the second-level popup. A task has at
// most MaxReminders reminders: more are refused with an alert.
//
// It works on the editor's working copy (not kept alive): nothing reaches the task until save,
// which runs by itself when the popup closes (the picker's view is hidden). Each showing starts
// with setTask and initBinding, which drop any change not saved. Main thread only.
class ReminderPickerViewController : public KWViewController,
                                     public QVReminderPickerCellDelegate,
                                     public QVDateTimePickerViewControllerDelegate
{
    Q_OBJECT
public:
    static constexpr int MaxReminders = 5;
    static constexpr int RowHeight = 30;
    static constexpr int ListHeightWithAddButton = 240;
    static constexpr int ListHeightWithoutAddButton = 270;

    explicit ReminderPickerViewController(QObject *parent = nullptr);
    ~ReminderPickerViewController() override;

    void setTask(const TaskPtr &task) { m_task = task; }
    TaskPtr task() const { return m_task.lock(); }
    // The editor that opened the picker; not owned.
    void setOwnerCtr(QObject *owner) { m_ownerCtr = owner; }
    QObject *ownerCtr() const { return m_ownerCtr; }

    // Reads the task's reminders and start: the offered, chosen and shown offsets, the absolute
    // reminders and the date the add picker proposes. Reloads the list.
    void initBinding();
    // Writes the reminders into `task` when something changed since the binding: the chosen
    // offsets first, then the absolute dates, all new reminders cut to the minute.
    void save(const TaskPtr &task);

    // ---- The rows ----
    int numberOfRows() const { return int(m_absReminders.size() + m_showRelReminders.size()); }
    bool isAbsoluteRow(int row) const { return row >= 0 && row < m_absReminders.size(); }
    QString titleForRow(int row) const;
    bool isRowChecked(int row) const;
    // Whether the row's reminder lies before now (shown in red; a relative one cannot be ticked):
    // an offset that an all-day switch moved to the past midnight, or a date that has passed.
    bool isPastRow(int row) const;
    // The row the next toggle acts on (a check box click selects its row first).
    void selectRow(int row);
    void toggleState(bool checked) override;

    // ---- Adding an absolute reminder ----
    // Opens the add picker beside the add button, or alerts when the task is full.
    void showMenu();
    // Adds `date` (cut to the minute) unless it is there already; closes the add picker.
    void addReminder(const QVDate &date);
    void datetimePickerDidPickDate(KWViewController *picker, const QVDate &date) override;

    QList<qint64> relReminders() const { return m_relReminders; }
    QList<qint64> selectedRelReminders() const { return m_selectedRelReminders; }
    QList<qint64> showRelReminders() const { return m_showRelReminders; }
    QList<QVDate> absReminders() const { return m_absReminders; }
    QVDate proposedDate() const { return m_date; }
    bool hasChangedReminder() const { return m_hasChangedReminder; }
    QPushButton *addButton() const { return m_addButton; }
    QTableView *tableView() const { return m_tableView; }
    // Shown inside the list while it has no rows.
    QLabel *emptyNote() const { return m_emptyNote; }
    QVDateTimePickerViewController *addDatePicker() const { return m_addPicker; }

    // ---- Steps ----
    // The standard offsets before the start, in minutes.
    static const QList<qint64> &standardOffsets();
    // Those offered for a task starting at `start` seen at `now`.
    static QList<qint64> offeredOffsets(const QVDate &start, const QVDate &now, bool repeats);
    // The offsets of the task's relative reminders, whole minutes toward zero, ascending.
    static QList<qint64> chosenOffsets(const Task &task);
    // The offered offsets, then the chosen ones not among them.
    static QList<qint64> shownOffsets(const QList<qint64> &offered, const QList<qint64> &chosen);
    // The moment cut to its minute, by arithmetic on the instant: the hour repeated when the
    // clocks go back keeps its own offset.
    static QVDate cutToMinute(const QVDate &date);
    // Whether a reminder at `time` comes before `now`'s minute, so that it would never remind:
    // never for a repeating task, whose later instances still do.
    static bool isPastReminder(const Task &task, const QVDate &time, const QVDate &now);
    // Whether any of the task's reminders is past so.
    static bool hasPastReminder(const Task &task, const QVDate &now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareReminderView();
    void reloadData();
    bool isFull() const;
    void alertLimit();

    bool m_hasChangedReminder = false;
    QPushButton *m_addButton = nullptr;
    QTableView *m_tableView = nullptr;
    QLabel *m_emptyNote = nullptr;
    QStandardItemModel *m_model = nullptr;
    QPointer<QVDateTimePickerViewController> m_addPicker;
    QVDate m_date;
    std::weak_ptr<Task> m_task;
    QList<qint64> m_relReminders;
    QList<QVDate> m_absReminders;
    QList<qint64> m_selectedRelReminders;
    QList<qint64> m_showRelReminders;
    int m_selectedRow = -1;
    QPointer<QObject> m_ownerCtr;
};
