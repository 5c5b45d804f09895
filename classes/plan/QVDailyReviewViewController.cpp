/*
 * Walks through a list of tasks and projects one at a time and keeps the place between openings.
 * m_items and m_currentIndex are the state the methods share: loading fills the list,
 * showItemAtIndex moves the index, and the edit callbacks swap entries so that list, card and
 * toolbar speak of the same object. The items have to be loaded before viewDidAppear, which
 * compares them with the stored record to choose a starting item or the performance page;
 * windowWillClose writes that record. The rules for matching, resuming and rescheduling are static
 * functions that touch no member.
 */
#include "QVDailyReviewViewController.h"

#include "DailyReview.h"
#include "DailyReviewBox.h"
#include "KWImage.h"
#include "KWNavigationController.h"
#include "Project.h"
#include "QVBizContact.h"
#include "QVBizDailyReview.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVBizTaskConvert.h"
#include "QVBizTaskState.h"
#include "QVDailyFigures.h"
#include "QVDailyPlanActions.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVEntityListConversion.h"
#include "QVEnums.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVMacAttributesHelper.h"
#include "QVProjectContentViewController.h"
#include "QVPropertyList.h"
#include "QVPropertyListConversion.h"
#include "QVStringFormat.h"
#include "Task.h"
#include "TaskReviewInfo.h"

#include <QEvent>

#include <nlohmann/json.hpp>

namespace {

const QString kTaskIdKey = QStringLiteral("task_id");
const QString kDateKey = QStringLiteral("date");
// resumePoint does not use this key but hands the whole map to initWithTasksDailyReviewDict, so
// the name has to be one that function looks up.
const QString kReviewInfoKey = QStringLiteral("task_review_info");

// Compares whether the dates are set, not their values: a task completed at 9:00 and completed
// again at 10:00 still counts as being in the same state.
bool sameState(const QVDate &a, const QVDate &b)
{
    return a.isNull() == b.isNull();
}

// A project without a uuid matches nothing, so two unsaved projects are not taken for one another.
// A task and a project are different items even if they share a uuid.
bool isSameItem(const QVObject &a, const QVObject &b)
{
    if (a.isTask() && b.isTask())
        return static_cast<const Task &>(a).isEqual(&b);
    if (a.isProject() && b.isProject())
        return !a.uuid().isEmpty() && a.uuid() == b.uuid();
    return false;
}

// Both callers allow for a null store: loading goes on with an empty record, saving stops.
std::shared_ptr<QVPropertyList> settingsStore()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
}

} // namespace

// The x of the frame is dropped, so the page starts at the left edge. The host is held as a plain
// pointer, and calls through it check for null first.
QVDailyReviewViewController::QVDailyReviewViewController(QVPlanReviewHost *host, const QRect &frame)
    : m_host(host)
{
    view()->setGeometry(QRect(QPoint(0, frame.y()), frame.size()));
}

QVDailyReviewViewController::~QVDailyReviewViewController()
{
    removeProjectPage();
}

void QVDailyReviewViewController::installStep()
{
    QVPlanReviewSteps::setLoadingMaker<QVDailyReviewViewController>(QVPlanReviewSteps::Step::DailyReview);
}

void QVDailyReviewViewController::loadView()
{
    QList<QVObjectPtr> items;
    // This path yields tasks alone; a project enters the walk later, when actorDidEditProject
    // replaces the entry of a converted task.
    for (const std::shared_ptr<Task> &task : QVDailyFigures::loadReviewingItemsAtToday())
        items.append(task);
    loadViewWithItems(items);
}

void QVDailyReviewViewController::loadViewWithItems(const QList<std::shared_ptr<QVObject>> &items)
{
    // A second call leaves the list, the index and the event filter as they are, so a walk under
    // way is not reset.
    if (m_loaded)
        return;
    m_loaded = true;
    QWidget *root = view();
    // Without this flag Qt does not fill a plain child widget with its palette's Window brush, and
    // the background image would not show.
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setBrush(QPalette::Window, QBrush(KWImage::imageNamed(QStringLiteral("bg-center"))));
    root->setPalette(palette);
    root->installEventFilter(this);
    // Nothing is shown until loadReviewingView picks an item; until then the toolbar gets an empty
    // list of items.
    m_currentIndex.reset();
    m_items = items;
}

bool QVDailyReviewViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The card and the project page fill the page as the window is resized.
    if (watched == view() && event->type() == QEvent::Resize) {
        // In the view's own coordinates, hence the origin (0, 0): view()->geometry() would bring
        // in the y offset set in the constructor.
        const QRect bounds(QPoint(), view()->size());
        if (m_taskView)
            m_taskView->setGeometry(bounds);
        if (m_projectPage && m_projectPage->view())
            m_projectPage->view()->setGeometry(bounds);
    }
    return KWViewController::eventFilter(watched, event);
}

// ---- Pure rules ----

QString QVDailyReviewViewController::itemId(const QVObject &item)
{
    // This string is stored in the resume record and compared by resumePoint. If its format
    // changes, ids already stored are no longer found and the walk restarts at index 0.
    if (item.isTask())
        return static_cast<const Task &>(item).representedId();
    return item.uuid();
}

bool QVDailyReviewViewController::isTaskMatchReviewInfo(const Task &task, const TaskReviewInfo &info)
{
    // The repeat number must be missing on both sides or equal on both: 3 against none fails the
    // emptiness test, 3 against 4 the comparison. Titles and times are not compared, so editing
    // them keeps the place, while completing or reopening a task gives it up.
    return !task.uuid().isEmpty() && task.uuid() == info.uuid()
           && task.repeatNo().isEmpty() == info.repeatNo().isEmpty()
           && (task.repeatNo().isEmpty() || task.repeatNo() == info.repeatNo())
           && sameState(task.completed(), info.completed()) && sameState(task.trashed(), info.trashed())
           && sameState(task.archived(), info.archived());
}

std::optional<qsizetype> QVDailyReviewViewController::resumePoint(const QList<std::shared_ptr<QVObject>> &items,
                                                                   const QVariant &record, const QVDate &today)
{
    if (items.isEmpty())
        return std::nullopt;
    if (record.typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariantMap map = record.toMap();
    // A walk of another day is another walk.
    const QVariant written = map.value(kDateKey);
    // A difference in either direction rejects the record, so one dated after today, as when the
    // clock was set back, restarts the walk too.
    if (written.typeId() != QMetaType::QDateTime
        || QVDate::fromDateTime(written.toDateTime()).differenceInDaysTo(today) != 0)
        return 0;
    const QList<TaskReviewInfoPtr> snapshots = initWithTasksDailyReviewDict<TaskReviewInfo>(
        QVJsonFromVariant(map), [](const nlohmann::json &entry) { return TaskReviewInfo::fromDictionary(entry); });
    // Also keeps snapshots.at(i) in the loop below within range.
    if (snapshots.size() != items.size())
        return 0;
    const QVariant shown = map.value(kTaskIdKey);
    if (shown.typeId() != QMetaType::QString)
        return 0;
    const QString shownId = shown.toString();
    std::optional<qsizetype> found;
    // Snapshots are paired with items by position, so the same tasks in another order restart the
    // walk. The loop goes on after finding the shown id because later tasks must match as well:
    // with A, B, C and B shown, index 1 is found first, but if C has been trashed since, the
    // result is 0.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QVObjectPtr &item = items.at(i);
        if (!item || !item->isTask() || !isTaskMatchReviewInfo(static_cast<const Task &>(*item), *snapshots.at(i)))
            return 0;
        if (!found && itemId(*item) == shownId)
            found = i;
    }
    if (found)
        return found;
    // Every task matched and the record names no task: it was written while the performance page
    // was on top. A named task no longer listed (turned into a project meanwhile) starts the walk
    // again at its first item.
    if (shownId.isEmpty())
        return std::nullopt;
    return 0;
}

QVariantMap QVDailyReviewViewController::resumeRecord(const QList<std::shared_ptr<QVObject>> &items,
                                                      const QString &shownId, const QVDate &today)
{
    QList<nlohmann::json> snapshots;
    for (const QVObjectPtr &item : items) {
        // Projects get no snapshot. If the second of three tasks became a project, two snapshots
        // are stored, and they fit a next opening that lists the two remaining tasks in the same
        // order.
        if (item && item->isTask())
            snapshots << TaskReviewInfo::copyDataFromTask(static_cast<const Task &>(*item))->toDictionary();
    }
    QVariantMap record;
    record.insert(kTaskIdKey, shownId);
    // Has to stay a QDateTime: resumePoint rejects a value of another type and would start at the
    // first item.
    record.insert(kDateKey, today.toDateTime().toUTC());
    record.insert(kReviewInfoKey, QVVariantFromJson(toTasksDailyReviewDictValue(snapshots)));
    return record;
}

void QVDailyReviewViewController::moveToTomorrow(Task &task)
{
    const QVDate tomorrow = QVDate::tomorrow();
    const QVDate start = task.startAt();
    const QVDate end = task.endAt();
    if (start.isNull() && end.isNull()) {
        // Otherwise the task would stay in Today.
        task.setAllday(true);
        task.setStartAt(tomorrow);
        task.setAttribute(QVTaskAttributePlan);
        return;
    }
    // Each date moves by its own distance, so both land on tomorrow. With tomorrow the 6th, a
    // start on the 3rd moves by 3 days and an end on the 5th by 1; a date later than tomorrow has
    // a negative distance and moves back.
    if (!end.isNull())
        task.setEndAt(QVDailyPlanActions::addCalendarDays(end, end.differenceInDaysTo(tomorrow)));
    if (!start.isNull())
        task.setStartAt(QVDailyPlanActions::addCalendarDays(start, start.differenceInDaysTo(tomorrow)));
}

// ---- Showing items ----

std::shared_ptr<QVObject> QVDailyReviewViewController::currentItem() const
{
    if (!m_currentIndex || *m_currentIndex >= m_items.size())
        return nullptr;
    return m_items.at(*m_currentIndex);
}

// Null for a project as well as for no item; the toolbar's time values are then 0.
std::shared_ptr<Task> QVDailyReviewViewController::currentTask() const
{
    const QVObjectPtr item = currentItem();
    return item && item->isTask() ? std::static_pointer_cast<Task>(item) : nullptr;
}

void QVDailyReviewViewController::removeProjectPage()
{
    if (!m_projectPage)
        return;
    // Qt deletes child widgets together with their parent, so the page is taken out of the root
    // view before its controller is released.
    if (QWidget *page = m_projectPage->view()) {
        page->hide();
        page->setParent(nullptr);
    }
    m_projectPage.reset();
}

void QVDailyReviewViewController::showProjectPage(const std::shared_ptr<Project> &project, bool focusInput)
{
    removeProjectPage();
    m_projectPage = std::make_shared<QVProjectContentViewController>(QRect(QPoint(), view()->size()), project);
    // The parent object, edit parent and focus flag are set before loadView so that they are in
    // place while the page builds its view.
    m_projectPage->setParentObj(std::make_shared<DailyReviewBox>());
    m_projectPage->setEditParent(this);
    m_projectPage->setFocusInputView(focusInput);
    m_projectPage->loadView();
    QWidget *page = m_projectPage->view();
    page->setParent(view());
    page->setGeometry(QRect(QPoint(), view()->size()));
    page->show();
    page->raise();
    // The page is embedded and not pushed on the navigation stack, so its appearance is reported
    // by hand.
    m_projectPage->viewDidAppear(false);
    if (focusInput)
        m_projectPage->makeInputFieldToFirstResponder();
}

void QVDailyReviewViewController::showItemAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const QVObjectPtr item = m_items.at(index);
    // Checked before the old page is removed: an entry that can't be shown leaves the page and the
    // index as they were.
    if (!item || (!item->isTask() && !item->isProject())) {
        QVLogAssert(QStringLiteral("unknown item"));
        return;
    }
    removeProjectPage();
    if (item->isTask()) {
        // The card is made for the first task and then reused. Moving on to a project leaves it in
        // place under the raised page with its task still set, which saveReviewingStatus relies
        // on.
        if (!m_taskView) {
            m_taskView = new QVTaskView(QRect(QPoint(), view()->size()), view());
            m_taskView->setParentObj(std::make_shared<DailyReviewBox>());
            m_taskView->setViewDelegate(this);
        }
        m_taskView->resetTask(std::static_pointer_cast<Task>(item));
        m_taskView->show();
    } else {
        showProjectPage(std::static_pointer_cast<Project>(item), false);
    }
    // toolbarAllowedItemIdentifiers compares the card's task with the entry at this index, so both
    // have to be in place before the bars are refreshed.
    m_currentIndex = index;
    refreshBars();
}

void QVDailyReviewViewController::showDailyPerformance()
{
    const QVDate today = QVDate::today();
    // Computed from the walk's current entries, so edits taken into m_items during the walk count
    // in the figures.
    const DailyReviewPtr record = QVDailyFigures::performanceFromReviewingItems(m_items, today);
    if (!record)
        return;
    if (const auto db = QVDatabase::current()) {
        if (const DailyReviewPtr stored = db->dbDailyReview().findByDateString(QVDailyFigures::performanceDateString(today))) {
            // The rate and notes come from the stored review while the figures stay as just
            // computed. Without a database or a stored review the new record is pushed as it is.
            record->setRate(stored->rate());
            record->setNotes(stored->notes());
        }
    }
    // The page's own stack comes first, then the host's; with neither, nothing is pushed.
    KWNavigationController *stack = navigationController();
    if (!stack && m_host)
        stack = m_host->navigationController();
    if (!stack)
        return;
    QVPlanReviewSteps::Args args;
    args.host = m_host;
    args.frame = QRect(QPoint(), view()->size());
    args.record = record;
    stack->pushViewController(QVPlanReviewSteps::make(QVPlanReviewSteps::Step::DailyPerformance, args), false);
}

bool QVDailyReviewViewController::isTopPage() const
{
    // Without a navigation controller no page can cover this one, so it counts as the top page.
    KWNavigationController *stack = navigationController();
    return !stack || stack->topViewController() == this;
}

// While another page is on top the toolbar is that page's, so an edit arriving here must not
// refresh it on behalf of this one.
void QVDailyReviewViewController::refreshBars()
{
    if (m_host && isTopPage())
        m_host->refreshToolbarButtons(this);
}

// ---- Resume ----

void QVDailyReviewViewController::viewDidAppear(bool animated)
{
    Q_UNUSED(animated);
    loadReviewingView();
}

void QVDailyReviewViewController::loadReviewingView()
{
    const std::shared_ptr<QVPropertyList> store = settingsStore();
    const QVariant record = store ? store->objectForKey(QVKeyDailyReviewLastReviewingTasks) : QVariant();
    // The condition tests whether there is an index, not its value, so index 0 shows the first
    // item and does not fall through to the performance page.
    if (const std::optional<qsizetype> index = resumePoint(m_items, record, QVDate::today()))
        showItemAtIndex(*index);
    else
        showDailyPerformance();
}

void QVDailyReviewViewController::windowWillClose()
{
    saveReviewingStatus();
}

void QVDailyReviewViewController::saveReviewingStatus()
{
    // The task last shown names the place, also while a project page covers the card.
    QString shownId;
    // Asks the card and not currentItem(), which may be a project: resumePoint finds ids of tasks
    // alone and would answer a project's id with index 0.
    if (isTopPage() && m_taskView && m_taskView->task())
        shownId = itemId(*m_taskView->task());
    const std::shared_ptr<QVPropertyList> store = settingsStore();
    // QVLogProcessError passes its condition through, which is why it can stand in a test here and
    // elsewhere.
    if (!QVLogProcessError(store != nullptr))
        return;
    store->setObject(resumeRecord(m_items, shownId, QVDate::today()), QVKeyDailyReviewLastReviewingTasks);
    store->synchronize();
}

// ---- Task card ----

void QVDailyReviewViewController::taskViewDidClickTomorrowButton(QVTaskView *view, QAbstractButton *)
{
    const TaskPtr task = view ? view->task() : nullptr;
    if (!task)
        return;
    // The task is changed in memory first and then saved. actorDidEditTask is the callback that
    // puts an edited task on the card and into the list and posts the edit.
    moveToTomorrow(*task);
    QVLogProcessError(QVBizTask::sharedInstance().saveWithCheck(task, this));
}

void QVDailyReviewViewController::taskViewDidClickEditButton(QVTaskView *view, QAbstractButton *)
{
    if (m_host && view && view->task())
        m_host->showEditorForItem(view->task());
}

void QVDailyReviewViewController::taskViewDidClickConvertButton(QVTaskView *view, QAbstractButton *)
{
    // Just the outcome is logged here; the new project is taken into the walk by
    // actorDidEditProject, under EditTypeProjectMadeFromTask.
    if (const TaskPtr task = view ? view->task() : nullptr)
        QVLogProcessError(QVBizTaskConvert::sharedInstance().convertToProject(task, this) != nullptr);
}

void QVDailyReviewViewController::taskViewDidClickSendToButton(QVTaskView *, QAbstractButton *)
{
    // Whether the card's send part is hidden decides between Send and Trash in the bar.
    refreshBars();
}

void QVDailyReviewViewController::taskViewDidSelectContact(QVTaskView *, const ContactPtr &)
{
    // The chosen contact decides whether Send is enabled and how opaque it is.
    refreshBars();
}

// ---- Edits ----

void QVDailyReviewViewController::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    if (!task)
        return;
    // A task turned into a project is left alone here: actorDidEditProject replaces its entry and
    // covers the card with the project page.
    if (editType != EditTypeTaskTurnedIntoProject && m_taskView) {
        m_taskView->resetTask(task);
        // The bar reads the walk's entry: it holds the object the card shows.
        if (const QVObjectPtr current = currentItem(); current && isSameItem(*current, *task))
            m_items[*m_currentIndex] = task;
    }
    // These edits change which buttons fit: completing swaps the estimated time for the spent
    // time, and trashing takes away both the time field and Trash.
    if (editType == EditTypeCompleted || editType == EditTypeUncompleted || editType == EditTypeTrashed)
        refreshBars();
    QVEditMessagePost::postTask(task, editType, m_host ? m_host->editTarget() : nullptr, this);
}

void QVDailyReviewViewController::actorDidEditProject(void *, const std::shared_ptr<Project> &project,
                                                      EditType editType)
{
    if (!project)
        return;
    if (editType == EditTypeProjectMadeFromTask) {
        if (m_currentIndex && *m_currentIndex < m_items.size()) {
            // The project takes over the task's position, so the length of the walk and the "n of
            // N" title stay as they were.
            m_items[*m_currentIndex] = project;
            // Hidden, not deleted: showItemAtIndex shows the same card again for the next task.
            if (m_taskView)
                m_taskView->hide();
            showProjectPage(project, true);
            refreshBars();
        }
    } else {
        // The embedded page is refreshed if it shows this very project; edits of other projects
        // are still posted below.
        if (m_projectPage && m_projectPage->project() && isSameItem(*m_projectPage->project(), *project))
            m_projectPage->refresh();
        if (editType == EditTypeTrashed)
            refreshBars();
    }
    QVEditMessagePost::postProject(project, editType, m_host ? m_host->editTarget() : nullptr, this);
}

void QVDailyReviewViewController::didUpdateItem(const QVObjectPtr &item)
{
    if (!item || (!item->isTask() && !item->isProject()))
        return;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!m_items.at(i) || !isSameItem(*m_items.at(i), *item))
            continue;
        // Replaced before the card is reset, so that list and card hold the same object.
        m_items[i] = item;
        // An empty m_currentIndex compares unequal to i, so before the first item is shown just
        // the list changes.
        if (m_currentIndex == i) {
            if (item->isTask() && m_taskView)
                m_taskView->resetTask(std::static_pointer_cast<Task>(item));
            else if (item->isProject() && m_projectPage)
                m_projectPage->refresh();
        }
        return;
    }
}

void QVDailyReviewViewController::refresh()
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!db)
        return;
    // didUpdateItem replaces entries: walk a copy.
    const QList<QVObjectPtr> items = m_items;
    for (const QVObjectPtr &item : items) {
        QVObjectPtr stored;
        // A task is looked up by uuid and repeat number together, a project by uuid alone. An item
        // the store does not find keeps the loaded copy.
        if (item && item->isTask())
            stored = db->dbTask().findById(item->uuid(), static_cast<const Task &>(*item).repeatNo());
        else if (item && item->isProject())
            stored = db->dbProject().findById(item->uuid());
        // Entries with the same update time and serial number are skipped, so the card is not
        // reset without a change.
        if (stored && (stored->updated() != item->updated() || stored->serialNo() != item->serialNo()))
            didUpdateItem(stored);
    }
}

// ---- Bars ----

QStringList QVDailyReviewViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    QStringList items;
    if (toolbarIdentifier != QVToolbarIdentifierBottom || !m_currentIndex)
        return items;
    items << QVToolbarItemIdentifierTitleLabel;
    // Prev is left out on the first item, but Next is offered on the last one too, where it leads
    // to the performance page.
    if (*m_currentIndex != 0)
        items << QVToolbarItemIdentifierBottomBarPrevButton;
    items << QVToolbarItemIdentifierBottomBarNextButton;
    const QVObjectPtr item = currentItem();
    if (!item)
        return items;
    if (item->isTask()) {
        const TaskPtr shown = m_taskView ? m_taskView->task() : nullptr;
        // Trash acts on currentItem() while the time fields save the card's task. If the two
        // differ, the bar stops at the title and the step buttons so that no button acts on a task
        // other than the one seen.
        if (!shown || !isSameItem(*shown, *item)) {
            QVLogAssert(QVStringWithFormat(
                QStringLiteral("There must be something wrong. Current review object is not equal current indexed "
                               "object in reviewing queque. review object is (%@), but indexed object in queque is (%@)"),
                {shown ? shown->description() : QStringLiteral("(null)"), item->description()}));
            return items;
        }
        // Send takes the place of Trash while the card's send part is open. With it closed, Trash
        // is offered unless the task is already trashed or archived.
        if (!m_taskView->isSendToHidden())
            items << QVToolbarItemIdentifierSend;
        else if (shown->trashed().isNull() && shown->archived().isNull())
            items << QVToolbarItemIdentifierTrash;
        // A sent or trashed task gets no time field; otherwise completion decides between estimate
        // and spent time.
        if (shown->sentAt().isNull() && shown->trashed().isNull())
            items << (shown->completed().isNull() ? QVToolbarItemIdentifierEstimatedTime
                                                  : QVToolbarItemIdentifierSpentTime);
    } else if (item->isProject() && item->trashed().isNull()) {
        items << QVToolbarItemIdentifierTrash;
    }
    return items;
}

std::optional<QVAttributedString> QVDailyReviewViewController::toolbarAttributedStringOfField(const QString &)
{
    if (!m_currentIndex)
        return std::nullopt;
    // The index counts from 0 and the title from 1: index 2 of 5 items gives 3 and 5.
    const QString text = QVStringWithFormat(QVLocalizedString(lskey_reviewing_tasks_n_N_formatter),
                                            {qint64(*m_currentIndex + 1), qint64(m_items.size())});
    return QVMacAttributesHelper::dailyPlanTitleAttribute().attributedString(text);
}

std::optional<bool> QVDailyReviewViewController::toolbarEnabledOfButton(const QString &itemIdentifier)
{
    if (!currentItem())
        return false;
    if (itemIdentifier == QVToolbarItemIdentifierSend)
        return m_taskView && m_taskView->selectedContact() != nullptr;
    return true;
}

std::optional<double> QVDailyReviewViewController::toolbarAlphaOfButton(const QString &itemIdentifier)
{
    // The contact test is the same as in toolbarEnabledOfButton, so Send looks faded while it
    // can't be used; change the two together.
    if (itemIdentifier == QVToolbarItemIdentifierSend && !(m_taskView && m_taskView->selectedContact()))
        return 0.4;
    return 1.0;
}

std::optional<qint64> QVDailyReviewViewController::toolbarValueOfEstimatedTimeView()
{
    const TaskPtr task = currentTask();
    return task ? qint64(task->estimatedTime()) : 0;
}

std::optional<qint64> QVDailyReviewViewController::toolbarValueOfSpentTimeView()
{
    const TaskPtr task = currentTask();
    if (!task)
        return 0;
    // A completed task reviewed without a spent time is taken to have spent its estimate.
    if (task->spentTime() == 0 && task->estimatedTime() != 0) {
        // Reading the value can therefore write: with an estimate of 45 and nothing spent, 45 is
        // set, saved and returned, and later calls find 45 and skip this. The bar offers the spent
        // time for completed tasks only, which keeps open ones from being filled in.
        task->setSpentTime(task->estimatedTime());
        if (m_taskView && m_taskView->task())
            QVLogProcessError(QVBizTask::sharedInstance().saveWithCheck(m_taskView->task(), this));
    }
    return qint64(task->spentTime());
}

// A handler added below needs its case here as well, or the toolbar is told that the action is not
// answered.
bool QVDailyReviewViewController::toolbarAnswers(QVToolbarAction action) const
{
    switch (action) {
    case QVToolbarAction::ClickPrev:
    case QVToolbarAction::ClickNext:
    case QVToolbarAction::ClickSend:
    case QVToolbarAction::ClickTrash:
    case QVToolbarAction::EstimatedTimeChanged:
    case QVToolbarAction::SpentTimeChanged:
        return true;
    default:
        return false;
    }
}

void QVDailyReviewViewController::toolbarDidClickPrevButton(QWidget *)
{
    if (m_currentIndex && *m_currentIndex > 0)
        showItemAtIndex(*m_currentIndex - 1);
}

void QVDailyReviewViewController::toolbarDidClickNextButton(QWidget *)
{
    // With 5 items and index 4, 4 + 1 >= 5 opens the performance page. The index stays at 4, so
    // the last item is still current underneath.
    if (!m_currentIndex || *m_currentIndex + 1 >= m_items.size())
        showDailyPerformance();
    else
        showItemAtIndex(*m_currentIndex + 1);
}

void QVDailyReviewViewController::toolbarDidClickSendButton(QWidget *)
{
    // A contact implies a card, so m_taskView can be used below without another check.
    const ContactPtr contact = m_taskView ? m_taskView->selectedContact() : nullptr;
    if (!QVLogProcessError(contact != nullptr))
        return;
    const TaskPtr taskToSend = currentTask();
    if (!QVLogProcessError(taskToSend != nullptr))
        return;
    const TaskPtr taskSent = QVBizTaskConvert::sharedInstance().sendTask(taskToSend, contact->email(),
                                                                          m_taskView->autoCompleteSentTask());
    if (!QVLogProcessError(taskSent != nullptr))
        return;
    // sendTask is not given this controller, so the edit is posted from here and not through
    // actorDidEditTask.
    QVEditMessagePost::postTask(taskSent, EditTypeSent, this, this);
    if (!QVLogProcessError(QVBizContact::sharedInstance().saveToFrequentContact(contact)))
        return;
    // currentTask() was not null above, so the index is set and within the list. The card takes
    // the same object next, as the bar expects the two to match.
    m_items[*m_currentIndex] = taskSent;
    m_taskView->resetTask(taskSent);
    refreshBars();
}

void QVDailyReviewViewController::toolbarDidClickTrashButton(QWidget *)
{
    const QVObjectPtr item = currentItem();
    if (!item)
        return;
    // A trashed item stays in m_items, so the position and the count do not shift.
    if (item->isTask())
        QVLogProcessError(QVBizTaskState::sharedInstance().trashWithCheck(std::static_pointer_cast<Task>(item), this));
    else if (item->isProject())
        QVLogProcessError(QVBizProject::sharedInstance().trashWithCheck(std::static_pointer_cast<Project>(item), this));
}

void QVDailyReviewViewController::toolbarEstimatedTimeChangedHourTo(QVEstimatedTimeView *, qint64 hour, qint64 minute)
{
    // 1 hour 30 minutes is saved as 90.
    saveMinutes(&Task::setEstimatedTime, hour * 60 + minute);
}

void QVDailyReviewViewController::toolbarSpentTimeChangedHourTo(QVEstimatedTimeView *, qint64 hour, qint64 minute)
{
    saveMinutes(&Task::setSpentTime, hour * 60 + minute);
}

void QVDailyReviewViewController::saveMinutes(void (Task::*set)(quint64), qint64 minutes)
{
    // Saves the card's own task, the one the bar has compared with the current entry. The minutes
    // must not be negative: the unsigned cast would turn -1 into a huge number.
    const TaskPtr task = m_taskView ? m_taskView->task() : nullptr;
    if (!task)
        return;
    ((*task).*set)(quint64(minutes));
    QVLogProcessError(QVBizTask::sharedInstance().saveWithCheck(task, this));
}
