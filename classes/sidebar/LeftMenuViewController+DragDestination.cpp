/*
 * Decides which dragged tasks, projects and goals a sidebar row takes, and applies the drop
 * through the rule services. Each item is decoded from its mime data, validated against the row,
 * and then changed according to the row's type. A drop on Scheduled takes a detour: copies of the
 * items and the row are kept while a date picker is open, and the change is made when a day is
 * picked. Validation therefore runs twice on that path, once at the drop and once after the pick.
 * The delegate is told once per applied drop, not per item.
 */
#include "LeftMenuViewController+DragDestination.h"

#include "KWPasteboard.h"
#include "KXMoveableWindow.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVDBProject.h"
#include "QVDatabase.h"
#include "QVDateTimePickerViewController.h"
#include "QVDropWindowManager.h"
#include "QVLeftMenuDelegate.h"
#include "QVTableDragData.h"
#include "StartTimeValue.h"

#include <QEvent>
#include <QWidget>

namespace {

// Either date is enough. The three validate functions use this to refuse such an object on every
// row.
bool isTrashedOrArchived(const QVObject &object)
{
    return object.trashed().isValid() || object.archived().isValid();
}

// The rows whose box a repeating task cannot be moved to: the move would drop its rule.
bool dropsRepeatRule(qint32 rowType)
{
    // Scheduled, project, context and goal rows are left out on purpose of this list, so a
    // repeating task can still be dropped there.
    switch (rowType) {
    case QVLeftMenuItemInbox:
    case QVLeftMenuItemToday:
    case QVLeftMenuItemNext:
    case QVLeftMenuItemWaiting:
    case QVLeftMenuItemTomorrow:
    case QVLeftMenuItemSomeday:
        return true;
    default:
        return false;
    }
}

// An end set before the start becomes the start.
template <class T>
void fixEnd(T &object)
{
    // With a start of 12 May and an end of 10 May, the end becomes 12 May; an end of 15 May stays.
    // It compares with the current start, so it must run after the new start has been set. An
    // object without an end is left alone.
    if (object.endAt().isValid() && QVDate::isBefore(object.endAt(), object.startAt()))
        object.setEndAt(object.startAt());
}

// An end of today or earlier is dropped.
template <class T>
void clearPastEnd(T &object)
{
    // Used where a move takes the start away. With today at 12 May, an end of 12 May or before is
    // removed, while one of 13 May stays.
    if (object.endAt().isValid() && object.endAt().isTodayOrBefore())
        object.setEndAt(QVDate());
}

// Copies the bytes of each format the source lists, so the result does not depend on the source's
// lifetime.
std::unique_ptr<QMimeData> copyOf(const QMimeData &data)
{
    auto copy = std::make_unique<QMimeData>();
    for (const QString &format : data.formats())
        copy->setData(format, data.data(format));
    return copy;
}

} // namespace

LeftMenuDragDestination::LeftMenuDragDestination(QVItemEditDelegate *observer, QObject *parent)
    : QObject(parent), m_observer(observer)
{
}

LeftMenuDragDestination::~LeftMenuDragDestination()
{
    // The popup is closed first, while the picker it shows still exists: the picker is a child of
    // this object and is deleted after this body. The anchor is a child of the view, so it is
    // deleted here by hand; if its view has gone already, the pointer is null and the delete does
    // nothing.
    dismissDatePicker();
    delete m_pickerAnchor.data();
}

// ---- Reading and validating ----

std::optional<LeftMenuDragDestination::DraggedObject> LeftMenuDragDestination::draggedObject(const QMimeData &item)
{
    // Tried in a fixed order; the first type that yields an object wins. Data that holds none of
    // the three gives nullopt, and the callers pass over such an item.
    if (TaskPtr task = KWPasteboard::readObject<Task>(item))
        return task;
    if (ProjectPtr project = KWPasteboard::readObject<Project>(item))
        return project;
    if (GoalPtr goal = KWPasteboard::readObject<Goal>(item))
        return goal;
    return std::nullopt;
}

bool LeftMenuDragDestination::validateTask(const TaskPtr &task, const QVLeftMenuItem &row)
{
    if (!task || !row.acceptMoveItemIn() || isTrashedOrArchived(*task))
        return false;
    const qint32 type = row.type();
    // A task with an assignment is taken only by the Completed, Trash, project and goal rows; the
    // boxes and the contexts refuse it.
    if (task->hasAssignment() && type != QVLeftMenuItemCompleted && type != QVLeftMenuItemTrash
        && type != QVLeftMenuItemProject && type != QVLeftMenuItemGoal)
        return false;
    const qint32 box = QVBizTask::getTaskBoxType(task);
    // A task is refused on the box it is already in, with two exceptions. On Scheduled it may be
    // dropped again, because the picker can give it another day. On Today it may be dropped again
    // when it started before today: with today at 12 May, a start of 10 May passes and a start of
    // 12 May does not.
    const bool alreadyThere = box == row.boxType() && box != QVBoxTypeScheduled
                              && !(box == QVBoxTypeToday && task->startAt().isBeforeToday());
    if (alreadyThere)
        return false;
    // Refuses drops that would change nothing: completing a completed task, or assigning the
    // project, context or goal the task has already.
    if ((type == QVLeftMenuItemCompleted && task->completed().isValid())
        || (type == QVLeftMenuItemProject && task->projectId() == row.uuid())
        || (type == QVLeftMenuItemContext && task->contextId() == row.uuid())
        || (type == QVLeftMenuItemGoal && task->goalId() == row.uuid()))
        return false;
    // The last test concerns repeating tasks only: one may go to a project row but not to
    // Tomorrow.
    return !(task->hasRepeater() && dropsRepeatRule(type));
}

bool LeftMenuDragDestination::validateProject(const ProjectPtr &project, const QVLeftMenuItem &row)
{
    if (!project || !row.acceptMoveItemIn() || isTrashedOrArchived(*project))
        return false;
    const qint32 box = QVBizProject::getProjectBoxType(project);
    // As with tasks, a project already in Scheduled may be dropped there again to get another day.
    // There is no exception for Today here.
    if (box != QVBoxTypeScheduled && qint32(box) == row.boxType())
        return false;
    const qint32 type = row.type();
    // A project cannot be put in the inbox, in Waiting or under another project. acceptProject()
    // refuses the same three types.
    if (type == QVLeftMenuItemInbox || type == QVLeftMenuItemWaiting || type == QVLeftMenuItemProject)
        return false;
    return !((type == QVLeftMenuItemCompleted && project->completed().isValid())
             || (type == QVLeftMenuItemContext && project->contextId() == row.uuid())
             || (type == QVLeftMenuItemGoal && project->goalId() == row.uuid()));
}

bool LeftMenuDragDestination::validateGoal(const GoalPtr &goal, const QVLeftMenuItem &row)
{
    // Goals go only to Completed and Trash, and a completed one only to Trash. The row's
    // acceptMoveItemIn() is not asked here, unlike for tasks and projects; validItems() asks it
    // before any item is read.
    if (!goal || isTrashedOrArchived(*goal))
        return false;
    if (row.boxType() == QVBoxTypeCompleted && goal->completed().isValid())
        return false;
    return row.type() == QVLeftMenuItemCompleted || row.type() == QVLeftMenuItemTrash;
}

bool LeftMenuDragDestination::validateObject(const DraggedObject &object, const QVLeftMenuItem &row)
{
    if (const auto *task = std::get_if<TaskPtr>(&object))
        return validateTask(*task, row);
    if (const auto *project = std::get_if<ProjectPtr>(&object))
        return validateProject(*project, row);
    // The variant holds one of three types, so what is neither a task nor a project must be a
    // goal. A fourth type would need its own branch, or std::get would throw.
    return validateGoal(std::get<GoalPtr>(object), row);
}

QList<LeftMenuDragDestination::ValidItem> LeftMenuDragDestination::validItems(const DraggedItems &items,
                                                                             const QVLeftMenuItem &row)
{
    QList<ValidItem> valid;
    if (!row.acceptMoveItemIn())
        return valid;
    for (const QMimeData *item : items) {
        if (!item)
            continue;
        std::optional<DraggedObject> object = draggedObject(*item);
        // The decoded object is moved into the result, but the mime data is only pointed to. The
        // list must not be used after the dragged data has gone; openDatePicker() makes copies for
        // that reason.
        if (object && validateObject(*object, row))
            valid.append({std::move(*object), item});
    }
    return valid;
}

bool LeftMenuDragDestination::validateDrop(const QMimeData &data, const QVLeftMenuItem *row) const
{
    return validateDrop(QVTableDragData::items(&data), row);
}

bool LeftMenuDragDestination::validateDrop(const DraggedItems &items, const QVLeftMenuItem *row) const
{
    // One acceptable item is enough for the row to take the drop. Of two plain tasks and a
    // repeating one dragged to Today, the drop is valid and acceptDrop() then moves only the two.
    return row && !validItems(items, *row).isEmpty();
}

// ---- Applying ----

bool LeftMenuDragDestination::acceptDrop(const QMimeData &data, const QVLeftMenuItem &row, QWidget *pickerTarget)
{
    return acceptDrop(QVTableDragData::items(&data), row, pickerTarget);
}

bool LeftMenuDragDestination::acceptDrop(const DraggedItems &items, const QVLeftMenuItem &row, QWidget *pickerTarget)
{
    // Each item is validated on its own: a plain task dragged along must not carry a repeating
    // one into a box whose move drops its rule.
    const QList<ValidItem> valid = validItems(items, row);
    if (valid.isEmpty())
        return false;
    // Branches off before any object is changed, so a drop on Scheduled leaves everything as it
    // was until a day is picked.
    if (row.type() == QVLeftMenuItemScheduled)
        return openDatePicker(valid, row, pickerTarget);
    for (const ValidItem &item : valid) {
        if (const auto *task = std::get_if<TaskPtr>(&item.object)) {
            (*task)->addSelfObservers();
            acceptTask(*task, row);
        } else if (const auto *project = std::get_if<ProjectPtr>(&item.object)) {
            (*project)->addSelfObservers();
            acceptProject(*project, row);
        } else {
            acceptGoal(std::get<GoalPtr>(item.object), row);
        }
    }
    // Told once, after the last item has been through its rule service, so a drop of five tasks
    // makes one call.
    tellDelegate();
    return true;
}

bool LeftMenuDragDestination::acceptDrop(const QMimeData &data, const QVLeftMenuItem &row, QWidget *view,
                                         const QRect &rowRect)
{
    // Gives the date picker a widget to line up with, since a row in a view is only a rectangle.
    // The hidden anchor is a child of the view placed over the row, so rowRect has to be in the
    // view's coordinates. Without a view the target is null.
    QWidget *target = nullptr;
    if (view) {
        // One anchor is reused from drop to drop and replaced only when the view is a different
        // one, because its geometry is relative to its parent.
        if (!m_pickerAnchor || m_pickerAnchor->parentWidget() != view) {
            delete m_pickerAnchor.data();
            m_pickerAnchor = new QWidget(view);
            m_pickerAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_pickerAnchor->hide();
        }
        m_pickerAnchor->setGeometry(rowRect);
        target = m_pickerAnchor;
    }
    return acceptDrop(data, row, target);
}

bool LeftMenuDragDestination::acceptTask(const TaskPtr &task, const QVLeftMenuItem &row)
{
    QVBizTaskState &state = QVBizTaskState::sharedInstance();
    switch (row.type()) {
    case QVLeftMenuItemInbox:
        // The inbox takes a task without project or goal, so both are removed. The goal's id and
        // title are stored separately and must be cleared together.
        if (!task->projectId().isEmpty())
            task->setProject(nullptr);
        if (!task->goalId().isEmpty()) {
            task->setGoalId(QString());
            task->setGoalTitle(QString());
        }
        task->setAttribute(QVTaskAttributeInbox);
        task->setStartAt(QVDate());
        clearPastEnd(*task);
        return state.moveWithCheck(task, m_observer);
    case QVLeftMenuItemToday: {
        // The old start must be read before applyToTask() sets a new one, as it decides below
        // whether the task becomes all-day.
        const QVDate oldStart = task->startAt();
        task->setAttribute(QVTaskAttributePlan);
        StartTimeValue::timeOfTask(*task, QVBoxTypeToday).applyToTask(*task);
        // A task that had no start, or is all-day, gets the bare day and is marked all-day. A task
        // with a time of day keeps the start that StartTimeValue worked out.
        if (oldStart.isNull() || task->allday()) {
            task->setStartAt(task->startAt().ymd());
            task->setAllday(true);
        }
        fixEnd(*task);
        return state.moveWithCheck(task, m_observer);
    }
    case QVLeftMenuItemNext:
        task->setAttribute(QVTaskAttributeNext);
        task->setStartAt(QVDate());
        clearPastEnd(*task);
        return state.moveWithCheck(task, m_observer);
    case QVLeftMenuItemWaiting:
        // Waiting and Someday both clear the start and make the task all-day, differing in the
        // attribute. Next clears the start too but leaves the all-day flag as it was.
        task->setAttribute(QVTaskAttributeWaiting);
        task->setStartAt(QVDate());
        clearPastEnd(*task);
        task->setAllday(true);
        return state.moveWithCheck(task, m_observer);
    case QVLeftMenuItemCompleted:
        return state.completeWithCheck(task, m_observer);
    case QVLeftMenuItemTrash:
        return state.trashWithCheck(task, m_observer);
    case QVLeftMenuItemTomorrow:
        task->setAttribute(QVTaskAttributePlan);
        // Unlike for Today, the start from StartTimeValue is used as it is, without a switch to
        // all-day. The end is corrected after it.
        StartTimeValue::timeOfTask(*task, QVBoxTypeTomorrow).applyToTask(*task);
        fixEnd(*task);
        return state.moveWithCheck(task, m_observer);
    case QVLeftMenuItemSomeday:
        task->setAttribute(QVTaskAttributeNoPlan);
        task->setStartAt(QVDate());
        clearPastEnd(*task);
        task->setAllday(true);
        return state.moveWithCheck(task, m_observer);
    case QVLeftMenuItemProject: {
        // A project row outlived by its project takes nothing: the task keeps its project and goal.
        const ProjectPtr project = QVDatabase::current()->dbProject().findById(row.uuid());
        if (!project)
            return false;
        // A task has a project or a goal, not both: this case clears the goal, and the goal case
        // below removes the project. Neither touches the start or the attribute, so they save the
        // task and do not move it.
        if (!task->goalId().isEmpty()) {
            task->setGoalId(QString());
            task->setGoalTitle(QString());
        }
        task->setProject(project);
        return QVBizTask::sharedInstance().saveWithCheck(task, m_observer);
    }
    case QVLeftMenuItemContext:
        // The title is stored beside the id, so both are taken from the row together. The project
        // and the goal stay.
        task->setContextId(row.uuid());
        task->setContextTitle(row.title());
        return QVBizTask::sharedInstance().saveWithCheck(task, m_observer);
    case QVLeftMenuItemGoal:
        if (!task->projectId().isEmpty())
            task->setProject(nullptr);
        task->setGoalTitle(row.title());
        task->setGoalId(row.uuid());
        return QVBizTask::sharedInstance().saveWithCheck(task, m_observer);
    default:
        return true;
    }
}

bool LeftMenuDragDestination::acceptProject(const ProjectPtr &project, const QVLeftMenuItem &row)
{
    QVBizProject &service = QVBizProject::sharedInstance();
    switch (row.type()) {
    case QVLeftMenuItemInbox:
    case QVLeftMenuItemWaiting:
    case QVLeftMenuItemProject:
        return false;
    case QVLeftMenuItemToday: {
        // Read before the new start is applied, as for tasks. A project that had no start gets the
        // bare day; one that had a start keeps what StartTimeValue gives.
        const QVDate oldStart = project->startAt();
        StartTimeValue::timeOfProject(*project, QVBoxTypeToday).applyToProject(*project);
        if (oldStart.isNull())
            project->setStartAt(project->startAt().ymd());
        fixEnd(*project);
        project->setStatus(QVProjectStatusActive);
        service.moveWithCheck(project, m_observer);
        return true;
    }
    case QVLeftMenuItemNext:
        project->setStartAt(QVDate());
        clearPastEnd(*project);
        // The status follows the box: Today and Next make the project active, Tomorrow and Someday
        // inactive. It is set before the service call so that it goes along with the move.
        project->setStatus(QVProjectStatusActive);
        service.moveWithCheck(project, m_observer);
        return true;
    case QVLeftMenuItemCompleted:
        service.completeWithCheck(project, m_observer);
        return true;
    case QVLeftMenuItemTrash:
        service.trashWithCheck(project, m_observer);
        return true;
    case QVLeftMenuItemTomorrow:
        StartTimeValue::timeOfProject(*project, QVBoxTypeTomorrow).applyToProject(*project);
        fixEnd(*project);
        project->setStatus(QVProjectStatusInactive);
        service.moveWithCheck(project, m_observer);
        return true;
    case QVLeftMenuItemSomeday:
        project->setStartAt(QVDate());
        clearPastEnd(*project);
        project->setStatus(QVProjectStatusInactive);
        service.moveWithCheck(project, m_observer);
        return true;
    case QVLeftMenuItemContext:
        project->setContextId(row.uuid());
        project->setContextTitle(row.title());
        service.saveWithCheck(project, m_observer);
        return true;
    case QVLeftMenuItemGoal:
        // Only the goal's id and title change; the start and the status stay, so the project is
        // saved and not moved.
        project->setGoalId(row.uuid());
        project->setGoalTitle(row.title());
        service.saveWithCheck(project, m_observer);
        return true;
    default:
        return true;
    }
}

bool LeftMenuDragDestination::acceptGoal(const GoalPtr &goal, const QVLeftMenuItem &row)
{
    if (row.type() == QVLeftMenuItemTrash)
        return QVBizGoal::sharedInstance().trashWithCheck(goal, m_observer);
    if (row.type() == QVLeftMenuItemCompleted)
        return QVBizGoal::sharedInstance().completeWithCheck(goal, m_observer);
    // Matches validateGoal(), which lets no other row through.
    return false;
}

// ---- Scheduled: the day comes from the picker ----

bool LeftMenuDragDestination::openDatePicker(const QList<ValidItem> &valid, const QVLeftMenuItem &row,
                                             QWidget *pickerTarget)
{
    // The picker is made at the first drop on Scheduled and reused. It is a child of this object,
    // which is also its delegate and so gets the picked day.
    if (!m_datePicker) {
        m_datePicker = new QVDateTimePickerViewController(QVDateTimePickerViewController::DatesOnly, this);
        m_datePicker->setDelegate(this);
    }
    // The first task or project gives the day shown: the start it would get in Scheduled.
    for (const ValidItem &item : valid) {
        // Goals need no branch, since validateGoal() refuses them on Scheduled. The loop stops at
        // the first item, so with several dragged items the others have no say in the day shown.
        if (const auto *task = std::get_if<TaskPtr>(&item.object)) {
            m_datePicker->setObjectRef(*task);
            m_datePicker->setDate(StartTimeValue::timeOfTask(**task, QVBoxTypeScheduled).date());
            break;
        }
        if (const auto *project = std::get_if<ProjectPtr>(&item.object)) {
            m_datePicker->setObjectRef(*project);
            m_datePicker->setDate(StartTimeValue::timeOfProject(**project, QVBoxTypeScheduled).date());
            break;
        }
    }
    // The dragged data does not outlive the drop: the drop keeps copies until a day is picked.
    m_draggingItems.clear();
    for (const ValidItem &item : valid)
        m_draggingItems.push_back(copyOf(*item.data));
    // The row is copied too, because the reference passed in belongs to the caller. Together with
    // the cleared list, this replaces an earlier drop still waiting for a day.
    m_draggingRow = row;

    KXMoveableWindow *popup = QVDropWindowManager::sharedInstance().popupViewController(m_datePicker, pickerTarget,
                                                                                       QVDropWindowManager::AlignLeft);
    if (!popup) {
        // Nowhere to show the picker: the drop is dropped, nothing changes.
        m_draggingItems.clear();
        m_draggingRow.reset();
        return false;
    }
    // Lets eventFilter() see the popup lose activation. Installing the same filter again on a
    // reused window does not double it; Qt only moves it to the front.
    popup->installEventFilter(this);
    // False also with the picker open, as nothing has been applied yet. The delegate is told in
    // datetimePickerDidPickDate(), once a day is there.
    return false;
}

void LeftMenuDragDestination::datetimePickerDidPickDate(KWViewController *picker, const QVDate &date)
{
    // A day counts only when it comes from this object's own picker while a drop is waiting. A
    // second report for the same drop finds the list empty and ends here.
    if (!picker || picker != m_datePicker || m_draggingItems.empty() || !m_draggingRow || date.isNull())
        return;
    // Taken out first: the kept drop is applied once, whatever the rule services do meanwhile.
    const std::vector<std::unique_ptr<QMimeData>> items = std::move(m_draggingItems);
    m_draggingItems.clear();
    // Copied before the reset, since the loop below still needs the row for validation.
    const QVLeftMenuItem row = *m_draggingRow;
    m_draggingRow.reset();

    for (const std::unique_ptr<QMimeData> &item : items) {
        const std::optional<DraggedObject> object = draggedObject(*item);
        // Validated again: the stored object may have changed while the picker was open.
        if (object && validateObject(*object, row)) {
            if (const auto *task = std::get_if<TaskPtr>(&*object)) {
                (*task)->addSelfObservers();
                applyScheduledDate(*task, date);
            } else if (const auto *project = std::get_if<ProjectPtr>(&*object)) {
                (*project)->addSelfObservers();
                applyScheduledDate(*project, date);
            }
        }
        dismissDatePicker();
    }
    dismissDatePicker();
    tellDelegate();
}

bool LeftMenuDragDestination::applyScheduledDate(const TaskPtr &task, const QVDate &date)
{
    const QVDate day = date.ymd();
    const QVDate oldStart = task->startAt();
    task->setAttribute(QVTaskAttributePlan);
    // An all-day task or one without a start gets the bare day. Otherwise only the day changes: a
    // start of 3 May 14:30 with 10 May picked becomes 10 May 14:30.
    if (task->allday() || oldStart.isNull()) {
        task->setStartAt(day);
    } else {
        // The time of day on the clock, also across a change of daylight-saving time.
        const QVDateComponents time = oldStart.components();
        task->setStartAt(day.dateAtHour(time.hour, time.minute, time.second));
    }
    fixEnd(*task);
    return QVBizTaskState::sharedInstance().moveWithCheck(task, m_observer);
}

bool LeftMenuDragDestination::applyScheduledDate(const ProjectPtr &project, const QVDate &date)
{
    const QVDate day = date.ymd();
    project->setStartAt(day);
    // Follows the same rule as the rows: a day up to today makes the project active, as Today
    // does, and a later one inactive, as Tomorrow does. With today at 12 May, 12 May gives active
    // and 13 May inactive. The project gets the bare day even if its old start had a time.
    project->setStatus(day.isTodayOrBefore() ? QVProjectStatusActive : QVProjectStatusInactive);
    fixEnd(*project);
    return QVBizProject::sharedInstance().moveWithCheck(project, m_observer);
}

void LeftMenuDragDestination::dismissDatePicker()
{
    QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
    // The popup manager is shared, so its window may be showing something else. It is closed only
    // while it shows this object's picker.
    if (m_datePicker && manager.currentViewController() == m_datePicker)
        manager.dismissPopupWindow();
}

bool LeftMenuDragDestination::eventFilter(QObject *watched, QEvent *event)
{
    // Closes the picker when its window is no longer the active one, for instance after a click
    // elsewhere. The event is not swallowed; it goes on to the base class.
    if (event->type() == QEvent::WindowDeactivate
        && watched == QVDropWindowManager::sharedInstance().popupWindow())
        dismissDatePicker();
    return QObject::eventFilter(watched, event);
}

void LeftMenuDragDestination::tellDelegate()
{
    if (m_leftMenuDelegate)
        m_leftMenuDelegate->leftMenuDidAcceptDropItems();
}
