/*
 * Fills the owner page's hooks for a goal: header, label line, list and the goal given to new
 * tasks. `refresh` is the centre: edits and update notices for this goal lead there, and it takes
 * the goal afresh from the item source before rebuilding the parts from it. Whether the goal is
 * closed decides if the input line shows, if new tasks are tied to the goal, and if the table's
 * empty and filled notices reach the base page.
 */
#include "QVGoalContentViewController.h"

#include "KWView.h"
#include "QVEditMessagePost.h"
#include "QVTableView.h"
#include "QVListItemSource.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVUtils.h"
#include "QuorvaTableViewController.h"
#include "Task.h"

QVGoalContentViewController::QVGoalContentViewController(const QRect &frame, const GoalPtr &goal,
                                                         const QVListItemSource *source)
    : QVOwnerContentViewController(frame, source)
    , m_goal(goal)
{
    view()->setWindowTitle(goal ? goal->title() : QString());
}

bool QVGoalContentViewController::isClosed() const
{
    // A missing goal counts as closed, so code guarded by `!isClosed()` may use `m_goal` without a
    // null check of its own.
    return !m_goal || m_goal->completed().isValid() || m_goal->trashed().isValid();
}

QString QVGoalContentViewController::inputPlaceholder() const
{
    return QVLocalizedString(lskey_goal_smartadd_placeholder);
}

QWidget *QVGoalContentViewController::makeHeader()
{
    m_headerView = QVProjectPageParts::current().makeGoalHeader(documentView());
    m_headerView->setViewDelegate(this);
    return m_headerView;
}

void QVGoalContentViewController::resetHeader()
{
    if (m_headerView)
        m_headerView->resetGoal(m_goal);
}

void QVGoalContentViewController::refreshHeader()
{
    if (m_headerView)
        m_headerView->refresh();
}

void QVGoalContentViewController::loadList()
{
    if (m_goal)
        tableViewCtrl()->loadDataForObject(m_goal);
}

void QVGoalContentViewController::buildLabelLine()
{
    // Deleting the label clears the QPointer, so after either early return below `hasLabelLine`
    // answers false. `m_goal` must be set when this is called; `refresh` sees to that by assigning
    // it first.
    delete m_timeLabel;
    // Trashed and completed both: no line.
    if (m_goal->completed().isValid() && m_goal->trashed().isValid())
        return;
    const std::optional<QVAttributedString> text = QVUtils::formatTimeInfoOfGoal(m_goal);
    if (!text || text->isEmpty())
        return;
    m_timeLabel = addLabel(*text, 12);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
}

void QVGoalContentViewController::refresh()
{
    if (!isViewLoaded() || isOwnerGone())
        return;
    // The lookup goes by uuid because the object held here may be older than the source's;
    // everything below works on the fresh one.
    const GoalPtr current = m_goal ? source().goalById(m_goal->uuid()) : nullptr;
    if (!current) {
        ownerGone();
        return;
    }
    m_goal = current;
    if (parentObj() && !m_goal->isBelongTo(parentObj().get())) {
        popPage();
        return;
    }
    // Must follow the assignment of `m_goal`, since `isClosed` reads the dates of the goal now
    // held: completing a goal hides the input line, reopening it shows the line again.
    taskInputField()->setVisible(!isClosed());
    buildLabelLine();
    m_headerView->resetGoal(m_goal);
    placeHeader();
    updatedView(m_headerView);
    loadList();
    refreshTaskListBackground();
    adjustContentSize();
}

void QVGoalContentViewController::viewDidAppear(bool)
{
    if (focusInputView())
        makeInputFieldToFirstResponder();
}

void QVGoalContentViewController::quorvaTableDidBecomeEmpty(QuorvaTableViewController *table)
{
    // For a closed goal the notice ends here, and the base page's handling of an empty table
    // doesn't run.
    if (!isClosed())
        QVOwnerContentViewController::quorvaTableDidBecomeEmpty(table);
}

void QVGoalContentViewController::quorvaTableFilled(QuorvaTableViewController *table)
{
    if (!isClosed())
        QVOwnerContentViewController::quorvaTableFilled(table);
}

void QVGoalContentViewController::goalDetailViewDidChangeHeight(QVGoalHeaderView *, int from, int to)
{
    headerDidChangeHeight(from, to);
}

void QVGoalContentViewController::giveOwner(const TaskPtr &task)
{
    if (!isClosed()) {
        task->setGoalId(m_goal->uuid());
        task->setGoalTitle(m_goal->title());
        // A task that gains a goal no longer stays in the Inbox: that attribute becomes Next,
        // while other attributes are kept.
        if (task->attribute() == QVTaskAttributeInbox)
            task->setAttribute(QVTaskAttributeNext);
    }
    // Runs for closed goals as well, so a task handed over here ends up without a project either
    // way.
    task->setProject(nullptr);
}

void QVGoalContentViewController::actorDidEditGoal(void *, const std::shared_ptr<Goal> &goal, EditType editType)
{
    // This page reloads first when the edit concerns its own goal; the edit is then posted
    // whichever goal it was, with this page passed along as the last argument.
    if (goal && m_goal && goal->isEqual(m_goal.get()))
        refresh();
    QVEditMessagePost::postGoal(goal, editType, editParent(), this);
}

void QVGoalContentViewController::didUpdateItem(const QVObjectPtr &item)
{
    if (item && m_goal && item->isGoal() && m_goal->isEqual(item.get())) {
        refresh();
        return;
    }
    QVOwnerContentViewController::didUpdateItem(item);
}

QStringList QVGoalContentViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    if (toolbarIdentifier == QVToolbarIdentifierBottom)
        return {QVToolbarItemIdentifierNew, QVToolbarItemIdentifierTagFilter};
    return {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar};
}

void QVGoalContentViewController::toolbarDidClickNewButton(QWidget *)
{
    askEditItem(newTask());
}

TaskPtr QVGoalContentViewController::newTask() const
{
    auto task = std::make_shared<Task>();
    if (!isClosed()) {
        // With a closed goal these settings are skipped, and the editor opens on a plain new task
        // without a goal.
        task->setStoredAttribute(QVTaskAttributeNext);
        task->setGoalId(m_goal->uuid());
        task->setGoalTitle(m_goal->title());
    }
    return task;
}
