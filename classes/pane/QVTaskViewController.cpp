/*
 * Runs the page that shows one task as a card, linking the card, the host window's toolbars and
 * the business layer that stores changes. Toolbar and card actions go to the business objects with
 * this controller as the receiver of edit reports, and those reports, like updates from elsewhere,
 * decide whether the page reloads its task, moves on or closes. In processing mode it walks a
 * queue of task ids whose first entry is the task on show. Estimated and spent minutes live on the
 * in-memory task until stored, so a baseline of the stored values is kept beside it. Storing can
 * call back into this object, which is why several methods guard against re-entry or recheck the
 * current task.
 */
#include "QVTaskViewController.h"

#include "Context.h"
#include "KWNavigationController.h"
#include "QVTaskPaneHost.h"
#include "QVPageLeave.h"
#include "Project.h"
#include "QVBizContact.h"
#include "QVBizTask.h"
#include "QVBizTaskConvert.h"
#include "QVBizTaskState.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVProjectContentViewController.h"
#include "QVSearchResultViewController.h"
#include "QVSendToView.h"
#include "QVStringFormat.h"

#include <QAbstractButton>
#include <QScopedValueRollback>
#include <QCoreApplication>

namespace {

// Gives null both for a task that is not found and when there is no current database; callers
// treat the two alike, as a task that is gone.
TaskPtr loadTask(const QString &uuid, const QString &repeatNo)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    return db ? db->dbTask().findById(uuid, repeatNo) : nullptr;
}

} // namespace

// The card is created here but stays empty until loadViewIfNeeded gives it the task, which leaves
// room to set the parent object and the processing mode first.
QVTaskViewController::QVTaskViewController(const QRect &frame, const TaskPtr &task)
    : KWViewController(new QVTaskView(frame)), m_task(task)
{
    m_card = static_cast<QVTaskView *>(view());
    m_card->setViewDelegate(this);
    if (m_task)
        view()->setWindowTitle(m_task->title());
    rememberTimes();
}

// Unhooks both delegates, so a card or detail view that is still alive afterwards cannot call into
// a destroyed controller.
QVTaskViewController::~QVTaskViewController()
{
    if (m_card) {
        m_card->setViewDelegate(nullptr);
        if (QVTaskDetailPart *detail = m_card->detailView())
            detail->setLinkedNotesDelegate(nullptr);
    }
}

void QVTaskViewController::evernotesViewDidSelectNote(const MediaPtr &note)
{
    // A note of a task someone sent is that person's: asked about first.
    QVProjectPageParts::showLinkedNote(note, m_task ? QVLinkOpener::originOfTask(*m_task) : QVLinkOpener::Origin());
}

void QVTaskViewController::evernotesViewDidSelectDeleteNote(const MediaPtr &note)
{
    if (!note || !m_task)
        return;
    m_task->removeMedia(note);
    // The report of the save reaches this pane as an edit of its task and lays the card out again.
    QVLogProcessError(QVBizTask::sharedInstance().saveWithCheck(m_task, this));
    if (m_card && m_card->detailView())
        m_card->detailView()->refresh();
}

// The card needs its parent before its first task, so set this before the page is loaded. The same
// object later decides, in refresh and actorDidEditTask, whether the task still belongs on this
// page.
void QVTaskViewController::setParentObj(const QVObjectPtr &parent)
{
    m_parentObj = parent;
    m_card->setParentObj(parent);
}

void QVTaskViewController::setOnPrcessingMode(bool processing)
{
    m_onPrcessingMode = processing;
    m_card->setOnPrcessingMode(processing);
}

// Builds the card once. Without a task nothing is marked as built, so a later resetTask can still
// do the building.
void QVTaskViewController::loadViewIfNeeded()
{
    if (m_built || !m_task)
        return;
    // Set before the card is filled, so a call that comes back here meanwhile stops at the check
    // above.
    m_built = true;
    m_card->resetTask(m_task);
    // The card makes its detail view with the first task it shows.
    if (QVTaskDetailPart *detail = m_card->detailView())
        detail->setLinkedNotesDelegate(this);
}

void QVTaskViewController::viewWillAppear(bool)
{
    loadViewIfNeeded();
}

void QVTaskViewController::rememberTimes()
{
    // The times of the task as it came: leaving stores it only when the user changed them.
    m_savedEstimateTime = m_task ? qint64(m_task->estimatedTime()) : 0;
    m_savedSpentTime = m_task ? qint64(m_task->spentTime()) : 0;
}

// Switches the page to another task or to a fresh copy of the same one; null is ignored and the
// current task stays.
void QVTaskViewController::resetTask(const TaskPtr &task)
{
    if (!task)
        return;
    m_task = task;
    // The baseline moves with the task. Minutes typed on the previous copy are lost here unless
    // the caller stored them or puts them back, as processNextTask and refresh do.
    rememberTimes();
    view()->setWindowTitle(task->title());
    if (m_built)
        m_card->resetTask(task);
    else
        loadViewIfNeeded();
}

// ---- The hosting window ----

QVTaskPaneHost *QVTaskViewController::host() const
{
    // Null when the page is not in a navigation stack or the stack's delegate is not a pane host,
    // so callers test the result.
    KWNavigationController *stack = navigationController();
    return stack ? dynamic_cast<QVTaskPaneHost *>(stack->delegate()) : nullptr;
}

void QVTaskViewController::refreshHostBars()
{
    if (QVTaskPaneHost *window = host())
        window->refreshToobarButtonsForViewController(this);
}

// Schedules the page's removal at most once: nothing here clears m_leaving, and refresh and
// processNextTask do nothing once it is set.
void QVTaskViewController::popLater()
{
    if (m_leaving)
        return;
    m_leaving = true;
    QVPopPageLater(this);
}

QVItemEditDelegate *QVTaskViewController::editParent() const
{
    return dynamic_cast<QVItemEditDelegate *>(m_parentViewController.data());
}

// Saves the whole task and moves the time baseline on success. It needs a non-null m_task, which
// its callers check first.
bool QVTaskViewController::storeTask()
{
    // The save reports back to this object and may replace m_task, so the task and its minutes are
    // held in locals from before the call.
    const TaskPtr task = m_task;
    const qint64 estimate = qint64(task->estimatedTime());
    const qint64 spent = qint64(task->spentTime());
    if (!QVLogProcessError(QVBizTask::sharedInstance().saveWithCheck(task, this)))
        return false;
    // Stored: these are the times to compare with from now on (unless the report showed another task).
    if (m_task == task) {
        m_savedEstimateTime = estimate;
        m_savedSpentTime = spent;
    }
    return true;
}

// ---- Navigation ----

bool QVTaskViewController::timesTyped() const
{
    // With a stored estimate of 30 minutes and 45 typed, this is true until a store succeeds and
    // the baseline becomes 45.
    return m_task
           && (qint64(m_task->estimatedTime()) != m_savedEstimateTime || qint64(m_task->spentTime()) != m_savedSpentTime);
}

// Last chance to keep minutes that were typed but not stored, for instance after an earlier store
// failed.
void QVTaskViewController::viewWillDisappear(bool)
{
    if (timesTyped())
        storeTask();
}

// ---- Inbox processing ----

void QVTaskViewController::processNextTask()
{
    // The store below can report an edit that leads back here; without the m_movingOn check one
    // click could skip two tasks.
    if (m_leaving || m_movingOn)
        return;
    if (timesTyped()) {
        // The minutes go onto the task as stored before the walk leaves it; the report of that
        // store (the task may have left the Inbox meanwhile) moves the walk no further.
        const QScopedValueRollback guard(m_movingOn, true);
        storeTask();
    }
    TaskPtr next;
    while (!next) {
        // The first entry is the task being left. From a queue of A, B, C with count 0, one pass
        // gives count 1 and B, C; if B cannot be loaded, the next pass gives count 2 and C. An
        // emptied queue closes the page.
        ++m_numberOfProcessedTasks;
        if (!m_onProcessingTaskIds.isEmpty())
            m_onProcessingTaskIds.removeFirst();
        if (m_onProcessingTaskIds.isEmpty()) {
            popLater();
            return;
        }
        const QString entry = m_onProcessingTaskIds.first();
        // An entry is a uuid, optionally followed by an underscore and a repeat number: "u1_3"
        // loads u1 with repeat "3", while "u1" loads with an empty one. The split is at the first
        // underscore.
        const qsizetype cut = entry.indexOf(QLatin1Char('_'));
        next = cut < 0 ? loadTask(entry, QString()) : loadTask(entry.left(cut), entry.mid(cut + 1));
        // An entry whose task was deleted meanwhile counts as processed.
    }
    resetTask(next);
    // Runs after the count, the queue and the task have changed, because the bars read all three.
    refreshHostBars();
}

// ---- Changes made elsewhere ----

void QVTaskViewController::refresh()
{
    // Reloads the task from the database, then keeps showing it, moves on to the next one or
    // closes the page.
    if (!m_task || m_leaving)
        return;
    const TaskPtr stored = loadTask(m_task->uuid(), m_task->repeatNo());
    if (!stored) {
        popLater();
        return;
    }
    // Without a parent object there is no list to fall out of, so the task always stays on show.
    if (!m_parentObj || stored->isBelongTo(m_parentObj.get())) {
        // Minutes typed into a time input and not stored yet: the loaded copy takes them, and the
        // stored ones stay the ones to compare with, so leaving the input stores them.
        const bool estimateTyped = qint64(m_task->estimatedTime()) != m_savedEstimateTime;
        // Both the comparison and the typed values must be taken before resetTask, which replaces
        // m_task and its baseline.
        const bool spentTyped = qint64(m_task->spentTime()) != m_savedSpentTime;
        const quint64 estimate = m_task->estimatedTime();
        const quint64 spent = m_task->spentTime();
        // The card shows the stored task at once, its title included; a comment or a subtask
        // title being typed stays as typed. No part keeps the copy the change left behind, which
        // a tick or a report from it would otherwise write back or spread to the lists.
        resetTask(stored);
        // m_task is now the loaded copy. With 30 stored and 45 typed, the baseline is 30 and the
        // task carries 45, so timesTyped still reports a change.
        if (estimateTyped)
            m_task->setEstimatedTime(estimate);
        if (spentTyped)
            m_task->setSpentTime(spent);
        return;
    }
    // The task no longer belongs to the parent object. During the store in processNextTask this
    // call returns at once, and that walk picks the next task itself.
    if (m_onPrcessingMode)
        processNextTask();
    else
        popLater();
}

bool QVTaskViewController::isEditing() const
{
    if (!m_built || !m_card)
        return false;
    const QVTaskCommentPart *comments = m_card->commentView();
    const QVTaskDetailPart *detail = m_card->detailView();
    return (comments && comments->isEditing()) || (detail && detail->isEditing());
}

// Reloads only for changes that touch this page: the task itself, or its project or context, whose
// titles the task carries as its own copies.
void QVTaskViewController::didUpdateItem(const QVObjectPtr &item)
{
    if (!item || !m_task)
        return;
    if (item->isTask() && m_task->isEqual(item.get())) {
        refresh();
    } else if (const auto project = std::dynamic_pointer_cast<Project>(item)) {
        if (project->uuid() == m_task->projectId() && project->title() != m_task->projectTitle())
            refresh();
    } else if (const auto context = std::dynamic_pointer_cast<Context>(item)) {
        // A deleted context is cleared from the stored task: the pane's copy, which it stores
        // whole, must not name it again.
        if (context->uuid() == m_task->contextId()
            && (context->title() != m_task->contextTitle() || context->deleted().isValid()))
            refresh();
    }
}

// ---- The bars ----

QStringList QVTaskViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    // Under the daily plan the top bar holds just a Back button, and the bottom bar starts with
    // the estimate input instead of New.
    const bool plan = m_parentObj && m_parentObj->isDailyPlanBox();
    if (toolbarIdentifier == QVToolbarIdentifierTop) {
        if (plan)
            return {QVToolbarItemIdentifierBack};
        return {m_onPrcessingMode ? QVToolbarItemIdentifierTitleLabel : QVToolbarItemIdentifierPathbar};
    }
    if (toolbarIdentifier != QVToolbarIdentifierBottom || !m_task)
        return {};
    const Task &task = *m_task;
    // While the send-to panel is open, Trash and Process next are left out, and Send appears if
    // the panel has a contact in view.
    const bool sendToOpen = !m_card->isSendToHidden();
    QStringList items{plan ? QVToolbarItemIdentifierEstimatedTime : QVToolbarItemIdentifierNew};
    if (task.trashed().isNull() && task.archived().isNull() && !sendToOpen)
        items << QVToolbarItemIdentifierTrash;
    if (m_onPrcessingMode && task.hasSender() && !sendToOpen)
        items << QVToolbarItemidentifierSeplineTashProcessNext << QVToolbarItemidentifierProcessNext;
    if (sendToOpen && m_card->sendToView()->hasContactInView())
        items << QVToolbarItemIdentifierSend;
    const QVBoxType box = task.getBoxType(false);
    // A completed task offers the time spent, any other the estimate; deleted, assigned or trashed
    // tasks get neither from this step.
    if (task.deleted().isNull() && !task.hasAssignment() && box != QVBoxTypeTrash)
        items << (box == QVBoxTypeCompleted ? QVToolbarItemIdentifierSpentTime : QVToolbarItemIdentifierEstimatedTime);
    return items;
}

std::optional<int> QVTaskViewController::toolbarStateOfButton(const QString &)
{
    return 1;
}

std::optional<bool> QVTaskViewController::toolbarEnabledOfButton(const QString &itemIdentifier)
{
    if (itemIdentifier == QVToolbarItemIdentifierSend)
        return m_card->selectedContact() != nullptr;
    return true;
}

std::optional<double> QVTaskViewController::toolbarAlphaOfButton(const QString &itemIdentifier)
{
    // Dimmed under the same condition that disables the button in toolbarEnabledOfButton; keep the
    // two in step.
    if (itemIdentifier == QVToolbarItemIdentifierSend)
        return m_card->selectedContact() ? 1.0 : 0.4;
    return 1.0;
}

std::optional<QVAttributedString> QVTaskViewController::toolbarAttributedStringOfField(const QString &)
{
    if (!m_onPrcessingMode)
        return std::nullopt;
    // The total stays constant during the walk, since each step moves one entry from the queue to
    // the count: with three tasks it reads 1 of 3 (0+1, 0+3), then 2 of 3 (1+1, 1+2).
    const QString text = QVStringWithFormat(QVLocalizedString("processing_n_N_formatter"),
                                            {m_numberOfProcessedTasks + 1,
                                             m_numberOfProcessedTasks + qint64(m_onProcessingTaskIds.size())});
    return QVMacAttributesHelper::windowTopTaskCountAttribute().attributedString(text);
}

std::optional<qint64> QVTaskViewController::toolbarValueOfEstimatedTimeView()
{
    return m_task ? qint64(m_task->estimatedTime()) : 0;
}

std::optional<qint64> QVTaskViewController::toolbarValueOfSpentTimeView()
{
    return m_task ? qint64(m_task->spentTime()) : 0;
}

// Lists the actions that have a handler in this class; a new handler needs its action added here,
// or the answer for it stays false.
bool QVTaskViewController::toolbarAnswers(QVToolbarAction action) const
{
    switch (action) {
    case QVToolbarAction::ClickTrash:
    case QVToolbarAction::ClickNew:
    case QVToolbarAction::ClickProcessNext:
    case QVToolbarAction::ClickSend:
    case QVToolbarAction::ClickBack:
    case QVToolbarAction::SearchFieldDidChange:
    case QVToolbarAction::EstimatedTimeChanged:
    case QVToolbarAction::SpentTimeChanged:
    case QVToolbarAction::EstimatedTimeSave:
    case QVToolbarAction::SpentTimeSave:
        return true;
    default:
        return false;
    }
}

void QVTaskViewController::toolbarDidClickTrashButton(QWidget *)
{
    // The page is not closed here; actorDidEditTask does that, or moves the walk on, when the edit
    // is reported as trashed.
    if (m_task)
        QVLogProcessError(QVBizTaskState::sharedInstance().trashWithCheck(m_task, this));
}

void QVTaskViewController::toolbarDidClickNewButton(QWidget *)
{
    // The new task is only handed to the editor and not saved here; without a host it is simply
    // dropped.
    auto task = std::make_shared<Task>();
    task->setAttributeAndStartWithBoxType(QVBoxTypeInbox);
    if (QVTaskPaneHost *window = host())
        window->showEditorForItem(task);
}

void QVTaskViewController::toolbarDidClickProcessNextButton(QWidget *)
{
    processNextTask();
}

void QVTaskViewController::toolbarDidClickSendButton(QWidget *)
{
    const ContactPtr selectedContact = m_card->selectedContact();
    if (!QVLogProcessError(selectedContact != nullptr) || !m_task)
        return;
    // The result replaces m_task below, so the reload looks up the task as it was sent.
    const TaskPtr taskSent = QVBizTaskConvert::sharedInstance().sendTask(m_task, selectedContact->email(),
                                                                          m_card->autoCompleteSentTask());
    if (!QVLogProcessError(taskSent != nullptr))
        return;
    QVEditMessagePost::postTask(taskSent, EditTypeSent, this, this);
    if (!QVLogProcessError(QVBizContact::sharedInstance().saveToFrequentContact(selectedContact)))
        return;
    m_task = taskSent;
    // Takes the sent task's minutes as the baseline, so the refresh that follows does not mistake
    // them for typed ones.
    rememberTimes();
    refresh();
    // The refresh may have found that the task left this list and scheduled the page's removal;
    // its bars then need no update.
    if (m_leaving)
        return;
    // Closing the panel through its button also rebuilds the bars.
    if (QAbstractButton *sendTo = m_card->button(QVTaskView::SendToTag); sendTo && sendTo->isChecked())
        sendTo->click();
    else
        refreshHostBars();
}

void QVTaskViewController::toolbarDidClickBackButton(QWidget *)
{
    popLater();
}

void QVTaskViewController::toolbarSearchFieldDidChange(QWidget *, const QString &text)
{
    KWNavigationController *stack = navigationController();
    if (!stack)
        return;
    auto page = std::make_shared<QVSearchResultViewController>(QRect(QPoint(), view()->size()), text);
    // Makes this page the receiver of edits made in the search results, which it passes on to its
    // own parent.
    page->setEditParent(this);
    stack->pushViewController(page, false);
}

void QVTaskViewController::toolbarEstimatedTimeChangedHourTo(QVEstimatedTimeView *, qint64 hour, qint64 minute)
{
    // Kept in minutes, so 1 hour 30 becomes 90. This changes the in-memory task only; storing
    // waits for the save handler or for leaving the page.
    if (m_task)
        m_task->setEstimatedTime(quint64(hour * 60 + minute));
}

void QVTaskViewController::toolbarSpentTimeChangedHourTo(QVEstimatedTimeView *, qint64 hour, qint64 minute)
{
    if (m_task)
        m_task->setSpentTime(quint64(hour * 60 + minute));
}

void QVTaskViewController::toolbarEstimatedTimeSaveWithHour(QVEstimatedTimeView *input, qint64 hour, qint64 minute)
{
    if (!m_task)
        return;
    toolbarEstimatedTimeChangedHourTo(input, hour, minute);
    // Only a change is stored; a failed store leaves it to be stored when the pane is left.
    if (qint64(m_task->estimatedTime()) != m_savedEstimateTime)
        storeTask();
}

void QVTaskViewController::toolbarSpentTimeSaveWithHour(QVEstimatedTimeView *input, qint64 hour, qint64 minute)
{
    if (!m_task)
        return;
    toolbarSpentTimeChangedHourTo(input, hour, minute);
    // Only a change is stored; a failed store leaves it to be stored when the pane is left.
    if (qint64(m_task->spentTime()) != m_savedSpentTime)
        storeTask();
}

// ---- Edits ----

void QVTaskViewController::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    // Passed on before any early return, so the parent also hears of edits to tasks other than the
    // one shown.
    QVEditMessagePost::postTask(task, editType, editParent(), this);
    if (!task || !m_task || !m_task->isEqual(task.get()))
        return;
    // An edited task that still belongs to the parent object stays on show; trashing is the
    // exception and goes on to the steps below.
    if (editType != EditTypeTrashed && (!m_parentObj || task->isBelongTo(m_parentObj.get())))
        return;
    if (m_onPrcessingMode) {
        // These two edits do not advance the walk from here: after a send,
        // toolbarDidClickSendButton refreshes the page itself, and a task turned into a project
        // leads to the project page opened in actorDidEditProject.
        if (editType != EditTypeSent && editType != EditTypeTaskTurnedIntoProject)
            processNextTask();
    } else if (editType == EditTypeCompleted || editType == EditTypeTrashed) {
        // A trashed task leaves the list; the pane goes with it rather than show it on.
        popLater();
    }
}

void QVTaskViewController::actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType editType)
{
    QVEditMessagePost::postProject(project, editType, editParent(), this);
    if (!project || !m_task)
        return;
    // Trashing a project that was made from the shown task finishes that task in the walk, so the
    // next one comes up.
    if (editType == EditTypeTrashed && m_onPrcessingMode && project->fromTask() == m_task->uuid()) {
        processNextTask();
    } else if (editType == EditTypeProjectMadeFromTask) {
        KWNavigationController *stack = navigationController();
        if (!stack)
            return;
        // The project page takes over the processing mode and reports its edits back here, which
        // is how the trash case above can be reached from it.
        auto page = std::make_shared<QVProjectContentViewController>(QRect(QPoint(), view()->size()), project);
        page->setOnPrcessingMode(m_onPrcessingMode);
        page->setEditParent(this);
        stack->pushViewController(page, false);
    }
}

// ---- The card's buttons ----

void QVTaskViewController::taskViewDidClickEditButton(QVTaskView *, QAbstractButton *)
{
    if (QVTaskPaneHost *window = host(); window && m_task)
        window->showEditorForItem(m_task);
}

void QVTaskViewController::taskViewDidClickConvertButton(QVTaskView *, QAbstractButton *)
{
    // Nothing is opened here; actorDidEditProject pushes the project's page once the conversion is
    // reported.
    if (m_task)
        QVBizTaskConvert::sharedInstance().convertToProject(m_task, this);
}

void QVTaskViewController::taskViewDidClickSendToButton(QVTaskView *, QAbstractButton *)
{
    // Opening or closing the panel changes which items the bottom bar allows, so the bars are
    // rebuilt.
    refreshHostBars();
}

void QVTaskViewController::taskViewDidSelectContact(QVTaskView *, const ContactPtr &)
{
    // Picking or unpicking a contact switches Send between enabled and dimmed.
    refreshHostBars();
}

void QVTaskViewController::taskViewSendToSearchResultChanged(QVTaskView *)
{
    // A search can leave the panel with no contact in view, which takes Send out of the bar, or
    // bring it back.
    refreshHostBars();
}
