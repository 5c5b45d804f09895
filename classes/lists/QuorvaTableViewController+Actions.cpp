// The task list's context menu and the commands it sends: the list's own (edit, delete,
// untrash, convert, activate, deactivate) here, the rest through QVObjectActionHandler with the
// list as the observer of every edit.

#include "QuorvaTableViewController.h"

#include "Goal.h"
#include "Project.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTaskConvert.h"
#include "QVBizTaskState.h"
#include "QVLog.h"
#include "QVTableView.h"
#include "Task.h"

#include <QMenu>
#include <QPointer>

// Resolves the pressed rows to their objects and has QVObjectActionMenu describe and build the
// menu for them. A list that is not editable, or an empty description, gives no menu.
QMenu *QuorvaTableViewController::tableViewMenuForRows(QVTableView *view, const QList<QVIndexPath> &paths)
{
    if (!m_editable)
        return nullptr;
    // A text field elsewhere in the window gets its focus-out here, so an edit that ends on losing
    // the focus ends before the menu is built.
    if (view && view->window() && view->window()->focusWidget() && view->window()->focusWidget() != view)
        view->window()->focusWidget()->clearFocus();
    QList<QVObjectPtr> objects;
    for (const QVIndexPath &path : paths) {
        if (QVObjectPtr item = m_tableData->itemAtIndexPath(path))
            objects.append(std::move(item));
    }
    const auto mode = m_tableViewStatus != 0 ? QVObjectActionMenu::Mode::Processing : QVObjectActionMenu::Mode::Normal;
    const QList<QVObjectActionEntry> entries =
        QVObjectActionMenu::describe(objects, mode, QVObjectActionMenuSource::current());
    if (entries.isEmpty())
        return nullptr;
    // The table owns the menu, so the callback holds the controller weakly: a choice made after
    // the controller is gone does nothing.
    const QPointer<QuorvaTableViewController> self(this);
    return QVObjectActionMenu::build(entries, [self](const QVObjectActionChoice &choice) {
        if (self)
            self->performAction(choice);
    });
}

// Routes a menu choice. Edit and Convert take the first object of the choice, while Untrash,
// Delete, Activate and Deactivate ignore its objects and work on the list itself.
void QuorvaTableViewController::performAction(const QVObjectActionChoice &choice)
{
    const QVObjectPtr first = choice.objects.isEmpty() ? nullptr : choice.objects.first();
    switch (choice.action) {
    case QVObjectAction::Edit:
        editItem(first);
        return;
    case QVObjectAction::Untrash:
        untrashSelectedItems();
        return;
    case QVObjectAction::Convert:
        convertItem(first);
        return;
    case QVObjectAction::Delete:
        // Takes the same path as the Delete key, so both ways of deleting behave alike.
        tableViewDeleteKeyPressed(m_tableView);
        return;
    case QVObjectAction::Activate:
    case QVObjectAction::Deactivate:
        activateSelectedItem(choice.action == QVObjectAction::Activate);
        return;
    case QVObjectAction::SetNow:
    case QVObjectAction::UnsetNow:
    case QVObjectAction::PickPriority: {
        // These act on the selection as it is when the choice is made, not on the objects the menu
        // was built for; the choice is const, hence the copy.
        QVObjectActionChoice onSelection = choice;
        onSelection.objects = selectedItems();
        m_actions.perform(onSelection);
        return;
    }
    default:
        m_actions.perform(choice);
        return;
    }
}

// Empty when nothing is selected or the selected item is not a task.
QString QuorvaTableViewController::selectedItemTitle() const
{
    const QVObjectPtr item = selectedItem();
    return item && item->isTask() ? static_cast<const Task &>(*item).title() : QString();
}

void QuorvaTableViewController::editItem(const QVObjectPtr &item)
{
    // A null item is still passed on, without a path; askEdit has to cope with both.
    askEdit(item, item ? m_tableData->indexPathOfItem(item) : std::nullopt);
}

void QuorvaTableViewController::untrashSelectedItems()
{
    // The selection is read once, so both loops cover the same items even if an untrash changes
    // what is selected. The rows are updated only after the whole batch has been through its
    // untrash call.
    const QList<QVObjectPtr> items = selectedItems();
    for (const QVObjectPtr &item : items) {
        if (item->isTask())
            QVBizTaskState::sharedInstance().untrashWithCheck(std::static_pointer_cast<Task>(item), this);
        else if (item->isProject())
            QVBizProject::sharedInstance().untrashWithCheck(std::static_pointer_cast<Project>(item), this);
        else if (item->isGoal())
            QVBizGoal::sharedInstance().untrashWithCheck(std::static_pointer_cast<Goal>(item), this);
    }
    for (const QVObjectPtr &item : items)
        updateItem(item);
}

void QuorvaTableViewController::convertItem(const QVObjectPtr &item)
{
    if (!item || !item->isTask()) {
        QVLogAssert(QStringLiteral("Convert only apply to task"));
        return;
    }
    const TaskPtr task = std::static_pointer_cast<Task>(item);
    // The task's details are loaded before the conversion is handed the task.
    task->loadDetail();
    QVBizTaskConvert::sharedInstance().convertToProject(task, this);
}

void QuorvaTableViewController::activateSelectedItem(bool active)
{
    const QVObjectPtr item = selectedItem();
    if (!item)
        return;
    // Only projects can be activated or deactivated; another kind of item is logged with its uuid
    // and left as it is.
    if (!item->isProject()) {
        QVLogAssert(QStringLiteral("item must be a project. item: %1").arg(item->uuid()));
        return;
    }
    const ProjectPtr project = std::static_pointer_cast<Project>(item);
    if (active)
        QVBizProject::sharedInstance().activeWithCheck(project, this);
    else
        QVBizProject::sharedInstance().deactiveWithCheck(project, this);
}
