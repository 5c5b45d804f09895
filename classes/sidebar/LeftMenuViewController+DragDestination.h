#pragma once

#include "Goal.h"
#include "Project.h"
#include "QVDateTimePickerViewControllerDelegate.h"
#include "QVDateTimePickerViewController.h"
#include "QVLeftMenuItem.h"
#include "Task.h"

#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class KWViewController;
class QVItemEditDelegate;
class QVLeftMenuDelegate;
class QWidget;

// The sidebar's drop target: tasks, projects and goals dragged onto a sidebar row go into that
// box, get that project, context or goal, or are completed or trashed. Every change goes through
// the rule services with the observer given at construction (the sidebar controller), which
// passes their edit messages on. A drop on Scheduled first asks for a day in a popup calendar
// and is applied when one is picked; closing the popup without a pick changes nothing.
//
// A drag is a list of items, each a QMimeData that names one stored task, project or goal (the
// form KWPasteboard writes). The drop of a QMimeData is the drop of its items: the rows of a
// QVTableDragData (several list rows dragged at once), else that one item. Every item is
// validated against the row on its own: a drop goes ahead when at least one item may go there,
// and only the items that may are changed. Plain text and file lists that name nothing stored
// pass for no row.
//
// Main thread only.
class LeftMenuDragDestination : public QObject, public QVDateTimePickerViewControllerDelegate
{
    Q_OBJECT
public:
    using DraggedObject = std::variant<TaskPtr, ProjectPtr, GoalPtr>;
    using DraggedItems = QList<const QMimeData *>;

    // `observer` hears the rule services' edit messages (the sidebar controller).
    explicit LeftMenuDragDestination(QVItemEditDelegate *observer, QObject *parent = nullptr);
    ~LeftMenuDragDestination() override;

    // Told leftMenuDidAcceptDropItems once per applied drop. Not owned.
    void setLeftMenuDelegate(QVLeftMenuDelegate *delegate) { m_leftMenuDelegate = delegate; }

    // Whether the drag may be dropped on `row` (null: between rows or on no row): at least one of
    // its items may go there.
    bool validateDrop(const QMimeData &data, const QVLeftMenuItem *row) const;
    bool validateDrop(const DraggedItems &items, const QVLeftMenuItem *row) const;
    // Applies the drop to the items that may go to `row` and tells the delegate; false when none
    // may. On Scheduled it keeps a copy of those items, opens the date picker under
    // `pickerTarget` and answers false: the drop is applied when a day is picked.
    bool acceptDrop(const QMimeData &data, const QVLeftMenuItem &row, QWidget *pickerTarget);
    bool acceptDrop(const DraggedItems &items, const QVLeftMenuItem &row, QWidget *pickerTarget);
    // The same for a row drawn inside `view` (an outline view's viewport) at `rowRect`: the picker
    // hangs under that rectangle, from a hidden anchor widget placed there.
    bool acceptDrop(const QMimeData &data, const QVLeftMenuItem &row, QWidget *view, const QRect &rowRect);
    // The picked day for the kept drop on Scheduled: applied to its items (those that may still
    // go to Scheduled), the popup closed, the delegate told. The kept drop is used once.
    void datetimePickerDidPickDate(KWViewController *picker, const QVDate &date) override;

    // ---- Steps, one object at a time ----
    // The stored task, project or goal an item names; none for anything else.
    static std::optional<DraggedObject> draggedObject(const QMimeData &item);
    // Whether the object may go to the row.
    static bool validateTask(const TaskPtr &task, const QVLeftMenuItem &row);
    static bool validateProject(const ProjectPtr &project, const QVLeftMenuItem &row);
    static bool validateGoal(const GoalPtr &goal, const QVLeftMenuItem &row);
    static bool validateObject(const DraggedObject &object, const QVLeftMenuItem &row);
    // Applies the drop of one object on any row but Scheduled (the object is not validated here).
    bool acceptTask(const TaskPtr &task, const QVLeftMenuItem &row);
    bool acceptProject(const ProjectPtr &project, const QVLeftMenuItem &row);
    bool acceptGoal(const GoalPtr &goal, const QVLeftMenuItem &row);
    // Gives the object the picked day of a drop on Scheduled and stores it.
    bool applyScheduledDate(const TaskPtr &task, const QVDate &date);
    bool applyScheduledDate(const ProjectPtr &project, const QVDate &date);

    // The popup calendar, made at the first drop on Scheduled; null before.
    QVDateTimePickerViewController *datePicker() const { return m_datePicker; }
    // Whether a drop on Scheduled waits for its day.
    bool isWaitingForDate() const { return !m_draggingItems.empty(); }

protected:
    // Closes the picker's popup when its window stops being the active one.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ValidItem
    {
        DraggedObject object;
        const QMimeData *data = nullptr;
    };
    // The items that may go to the row with their objects, in drag order.
    static QList<ValidItem> validItems(const DraggedItems &items, const QVLeftMenuItem &row);
    bool openDatePicker(const QList<ValidItem> &valid, const QVLeftMenuItem &row, QWidget *pickerTarget);
    void dismissDatePicker();
    void tellDelegate();

    QVItemEditDelegate *m_observer = nullptr;
    QVLeftMenuDelegate *m_leftMenuDelegate = nullptr;
    QPointer<QVDateTimePickerViewController> m_datePicker;
    // Stands for a row drawn by its view, for placing the picker; a hidden child of that view.
    QPointer<QWidget> m_pickerAnchor;
    // Copies of the items of the drop on Scheduled that waits for its day, and its row.
    std::vector<std::unique_ptr<QMimeData>> m_draggingItems;
    std::optional<QVLeftMenuItem> m_draggingRow;
};
