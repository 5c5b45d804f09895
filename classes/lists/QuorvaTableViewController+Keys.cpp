// The task list's keys and clicks: the keys the table hands on, the double action, and the
// clickable spots of the rows (check box, subtask and Today buttons).

#include "QuorvaTableViewController.h"

#include "Goal.h"
#include "Project.h"
#include "QVBizContext.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVListCellDelegate.h"
#include "QVOutlineView.h"
#include "QVSubtaskPopover.h"
#include "QVTableView.h"
#include "Task.h"

#include <QMouseEvent>

namespace {

// Null for an empty pointer or an item of another kind, so callers test and cast in one step; the
// static cast is sound only because isTask() is asked first.
TaskPtr asTask(const QVObjectPtr &object)
{
    return object && object->isTask() ? std::static_pointer_cast<Task>(object) : nullptr;
}

} // namespace

// Runs last in the constructor, since it needs m_tableView already made. The filter sits on the
// viewport, so it sees a press before the table acts on it.
void QuorvaTableViewController::setUpInput()
{
    QVTableView *table = m_tableView;
    table->viewport()->installEventFilter(this);
    connect(table, &QVTableView::rowDoubleClicked, this, [this] { doubleClicked(); });
}

bool QuorvaTableViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the second press of a quick pair as MouseButtonDblClick in place of
    // MouseButtonPress. Without it, two fast clicks on a check box would toggle once and then
    // count as a double click on the row.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && m_tableView && watched == m_tableView->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Returning true ends the event here, which keeps the table from selecting the row. Other
        // buttons and presses beside a spot go on to the base class.
        if (mouse->button() == Qt::LeftButton && pressSpot(mouse->position().toPoint()))
            return true;
    }
    return KWViewController::eventFilter(watched, event);
}

// A press on a spot is the spot's alone: the row's selection stays as it is.
bool QuorvaTableViewController::pressSpot(const QPoint &position)
{
    QVTableView *table = m_tableView;
    const std::optional<QVIndexPath> path = table->indexPathAt(position);
    if (!path || path->isSection())
        return false;
    // In the viewport's coordinates.
    const QVCellLayout layout = QVListCellDelegate::layoutOfRow(table, this, *path);
    const QVCellElementKind spot = layout.hitTest(QPointF(position));
    const QVObjectPtr item = m_tableData->itemAtIndexPath(*path);
    // The spot shows pressed while the button is held.
    if (spot == QVCellElementKind::CheckBox || spot == QVCellElementKind::SubtaskButton
        || spot == QVCellElementKind::TodayButton)
        table->setPressedSpotPosition(position);
    // A hit spot uses up the press even when it can do nothing, such as a subtask button with no
    // popover installed; otherwise the press would fall through to the row.
    switch (spot) {
    case QVCellElementKind::CheckBox:
        toggleCompletion(*path);
        return true;
    case QVCellElementKind::SubtaskButton:
        if (const TaskPtr task = asTask(item); task && QVSubtaskPopover::installed()) {
            // The frame is in viewport coordinates, matching the widget passed to toggle().
            // toAlignedRect() rounds outwards, so the whole button lies inside the anchor.
            const QRect anchor = layout.find(spot)->frame.toAlignedRect();
            const auto options = tableViewDataForRowAtIndexPath(table, *path, QVListRoles::RowOptionsRole).value<QVRowOptions>();
            QVSubtaskPopover::installed()->toggle(task, table->viewport(), anchor, options.disableCheckBox);
        }
        return true;
    case QVCellElementKind::TodayButton:
        if (const TaskPtr task = asTask(item); task && delegate())
            delegate()->quorvaTableClickedTodayButton(this, task, *path);
        return true;
    default:
        return false;
    }
}

// The result holds the items themselves, not their paths, so callers can go on through it while
// updateItem() moves or removes rows. Paths without an item are skipped.
QList<QVObjectPtr> QuorvaTableViewController::selectedItems() const
{
    QList<QVObjectPtr> items;
    if (!m_tableView)
        return items;
    for (const QVIndexPath &path : m_tableView->selectedRowIndexPaths()) {
        if (QVObjectPtr item = m_tableData->itemAtIndexPath(path))
            items.append(std::move(item));
    }
    return items;
}

// Null without a table, a selected row or an item at its path. reloadKeepingSelection() asks this
// before it reads the model again, while the path still fits the rows.
QVObjectPtr QuorvaTableViewController::selectedItem() const
{
    const std::optional<QVIndexPath> path = m_tableView ? m_tableView->selectedRowIndex() : std::nullopt;
    return path ? m_tableData->itemAtIndexPath(*path) : nullptr;
}

// ---- Keys ----

bool QuorvaTableViewController::tableViewFoldSectionTriggered(QVTableView *view)
{
    const std::optional<QVIndexPath> path = view ? view->selectedRowIndex() : std::nullopt;
    // A flat list has nothing to fold, yet the method still returns true.
    if (path && view->isGrouped())
        view->toggleSectionFold(path->section());
    return true;
}

void QuorvaTableViewController::tableViewDeleteKeyPressed(QVTableView *)
{
    // Only this key handler spares the Trash box; deleteSelectedItems() makes no such test, so any
    // other caller has to.
    if (m_tableData->ownerBoxType() != QVBoxTypeTrash)
        deleteSelectedItems();
}

void QuorvaTableViewController::tableViewLeftArrowKeyPressed(QVTableView *view)
{
    if (!m_editable || !view)
        return;
    // The selection goes even when the window has no QVOutlineView to take the focus.
    view->clearSelection();
    if (QWidget *window = view->window()) {
        if (auto *sidebar = window->findChild<QVOutlineView *>())
            sidebar->setFocus(Qt::OtherFocusReason);
    }
}

// Each task is saved with its repeat rule and reminders loaded (a save of a task whose details
// were never read would store it without them); archived and trashed tasks keep their priority.
void QuorvaTableViewController::tableViewPKeyPressed(QVTableView *view)
{
    QList<TaskPtr> kept;
    for (const QVObjectPtr &item : selectedItems()) {
        const TaskPtr task = asTask(item);
        if (!task || !task->isEditable() || task->archived().isValid() || task->trashed().isValid())
            continue;
        task->loadDetail();
        // Steps through 0 to 3 and wraps: 2 becomes 3, and 3 becomes (3 + 1) % 4 = 0.
        task->setPriority((task->priority() + 1) % 4);
        QVBizTask::sharedInstance().saveWithCheck(task, this);
        // No path comes back when the changed task has left the list or is hidden in it; such a
        // task isn't selected again.
        if (updateItem(task))
            kept.append(task);
    }
    if (!view || kept.isEmpty())
        return;
    // Paths are looked up only after the last update, because each one can shift the others: a
    // task at row 3 stands at row 4 once a later one is inserted at row 1.
    QList<QVIndexPath> paths;
    for (const TaskPtr &task : kept) {
        if (const std::optional<QVIndexPath> path = m_tableData->indexPathOfItem(task))
            paths.append(*path);
    }
    view->selectRowsWithIndexPaths(paths);
}

void QuorvaTableViewController::askEdit(const QVObjectPtr &item, const std::optional<QVIndexPath> &path)
{
    // The single gate for editing: the list and the item must both be editable, and the delegate
    // does the rest.
    if (m_editable && item && item->isEditable() && delegate())
        delegate()->quorvaTableAskedEditItem(this, item, path);
}

void QuorvaTableViewController::tableViewEditItemOnRowAtIndexPath(QVTableView *, const QVIndexPath &path)
{
    askEdit(m_tableData->itemAtIndexPath(path), path);
}

void QuorvaTableViewController::tableViewEnterKeyPressedOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path)
{
    tableViewEditItemOnRowAtIndexPath(view, path);
}

void QuorvaTableViewController::tableViewBlankKeyPressedOnRowAtIndexPath(QVTableView *, const QVIndexPath &)
{
    // Acts on the selected row, not on the path passed in.
    doubleClicked();
}

// Shared by the mouse and the blank key. Unlike askEdit(), it doesn't look at m_editable, so a
// read-only list still reports the item.
void QuorvaTableViewController::doubleClicked()
{
    const std::optional<QVIndexPath> path = m_tableView ? m_tableView->selectedRowIndex() : std::nullopt;
    const QVObjectPtr item = path ? m_tableData->itemAtIndexPath(*path) : nullptr;
    if (item && delegate())
        delegate()->quorvaTableDidDoubleClickItem(this, item, *path);
}

// ---- Completion, deletion, first row ----

void QuorvaTableViewController::toggleCompletion(const QVIndexPath &path)
{
    const QVObjectPtr item = m_tableData->itemAtIndexPath(path);
    // The row is refreshed only if the change went through; updateItem() then moves it, redraws it
    // or takes it out.
    if (item && completeOrUnCompleteItem(item))
        updateItem(item);
}

// Flips the state according to whether a completion date is set. It leaves the rows alone, so the
// caller must follow with updateItem(). Contexts and other kinds return false.
bool QuorvaTableViewController::completeOrUnCompleteItem(const QVObjectPtr &item)
{
    if (!item)
        return false;
    const bool completed = item->completed().isValid();
    if (item->isTask()) {
        const TaskPtr task = std::static_pointer_cast<Task>(item);
        return completed ? QVBizTaskState::sharedInstance().uncompleteWithCheck(task, this)
                         : QVBizTaskState::sharedInstance().completeWithCheck(task, this);
    }
    if (item->isProject()) {
        const ProjectPtr project = std::static_pointer_cast<Project>(item);
        return completed ? QVBizProject::sharedInstance().uncompleteWithCheck(project, this)
                         : QVBizProject::sharedInstance().completeWithCheck(project, this);
    }
    if (item->isGoal()) {
        const GoalPtr goal = std::static_pointer_cast<Goal>(item);
        return completed ? QVBizGoal::sharedInstance().uncompleteWithCheck(goal, this)
                         : QVBizGoal::sharedInstance().completeWithCheck(goal, this);
    }
    return false;
}

void QuorvaTableViewController::tableViewSelectFirstItemRow()
{
    QVTableView *table = m_tableView;
    // A folded first group reports no rows, so (0, 0) is missing and neither selection nor focus
    // changes, even if later groups have rows.
    if (!table || table->sections().sectionCount() == 0 || !table->sections().hasItem(QVIndexPath(0, 0)))
        return;
    table->selectRowAtIndexPath(QVIndexPath(0, 0));
    table->setFocus(Qt::OtherFocusReason);
}

void QuorvaTableViewController::deleteSelectedItems()
{
    for (const QVObjectPtr &item : selectedItems()) {
        if (item->isTask())
            QVBizTaskState::sharedInstance().trashWithCheck(std::static_pointer_cast<Task>(item), this);
        else if (item->isProject())
            QVBizProject::sharedInstance().trashWithCheck(std::static_pointer_cast<Project>(item), this);
        else if (item->isGoal())
            QVBizGoal::sharedInstance().trashWithCheck(std::static_pointer_cast<Goal>(item), this);
        else if (item->isContext())
            QVBizContext::sharedInstance().deleteWithCheck(std::static_pointer_cast<Context>(item), this);
        // Called whatever the outcome: updateItem() tests the item as it now stands, so one that
        // still belongs keeps its row. For a context it may read the whole list again, as rows
        // carry copies of its name.
        updateItem(item);
    }
}
