// The plan step's upkeep of its two lists: every change it makes or hears of re-places the one
// task concerned (QVDailyPlanUpkeep), and the follow-ups keep the estimate fields beside the Today
// rows, the tables' heights, the places below them and the window's bars.
#include "QVDailyPlanViewController.h"

#include "DailyPlanBox.h"
#include "KWButton.h"
#include "KWNavigationController.h"
#include "Project.h"
#include "QVDailyPlanUpkeep.h"
#include "QVEditMessagePost.h"
#include "QVListItemSource.h"
#include "QVProjectContentViewController.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "Task.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

bool holds(const QVTableData &data, const std::shared_ptr<Task> &task)
{
    return data.indexPathOfItem(task).has_value();
}

} // namespace

// ---- Placing a changed task ----

void QVDailyPlanViewController::takeOverTypedEstimate(const std::shared_ptr<Task> &task)
{
    // A typed estimate not saved yet shows on every copy of its task and is still saved at Done.
    for (const TypedEstimate &typed : std::as_const(m_typedEstimates))
        if (task && typed.isFor(*task))
            task->setEstimatedTime(typed.minutes);
}

void QVDailyPlanViewController::dropTypedEstimate(const Task &task)
{
    m_typedEstimates.removeIf([&task](const TypedEstimate &typed) { return typed.isFor(task); });
}

void QVDailyPlanViewController::updateTask(const std::shared_ptr<Task> &task)
{
    if (!task || !m_loaded)
        return;
    takeOverTypedEstimate(task);
    const qint32 box = task->getBoxType(false);
    const auto placeIn = [this, &task](QVTableView *table) {
        const std::optional<QVIndexPath> path = updateTask(task, table);
        if (path)
            table->selectRowAtIndexPath(path);
        return path.has_value();
    };
    if (holds(*m_todayData, task)) {
        if (!placeIn(m_todayTable) && box == QVBoxTypeNext)
            placeIn(m_nextTable);
    } else if (holds(*m_nextData, task)) {
        if (!placeIn(m_nextTable) && box == QVBoxTypeToday)
            placeIn(m_todayTable);
    } else if (box == QVBoxTypeNext) {
        placeIn(m_nextTable);
    } else if (box == QVBoxTypeToday) {
        placeIn(m_todayTable);
    }
}

std::optional<QVIndexPath> QVDailyPlanViewController::updateTask(const std::shared_ptr<Task> &task, QVTableView *table)
{
    QVTableData *data = dataOf(table);
    if (!task || !data)
        return std::nullopt;
    QVPlanTableViewAdapter adapter(table);
    const QVPlanListChange change = QVDailyPlanUpkeep::replaceTask(task, *data, adapter);
    followUp(change, task, table);
    return change.placed;
}

void QVDailyPlanViewController::removeTask(const std::shared_ptr<Task> &task, QVTableView *table)
{
    if (!task || !m_loaded)
        return;
    QVTableView *list = table == m_todayTable ? m_todayTable : m_nextTable;
    QVPlanTableViewAdapter adapter(list);
    followUp(QVDailyPlanUpkeep::removeTask(task, *dataOf(list), adapter), task, list);
}

void QVDailyPlanViewController::followUp(const QVPlanListChange &change, const std::shared_ptr<Task> &task,
                                         QVTableView *table)
{
    switch (change.kind) {
    case QVPlanListChange::Kind::Added:
        onAddTaskIntoTableView(table, *change.to);
        break;
    case QVPlanListChange::Kind::Moved:
        onMoveTaskFromIndexPath(*change.from, *change.to, table);
        break;
    case QVPlanListChange::Kind::Removed:
        onRemoveTask(task, table, *change.from);
        break;
    case QVPlanListChange::Kind::None:
        break;
    }
}

// ---- Changes a sync brought ----

void QVDailyPlanViewController::refresh()
{
    if (!m_loaded)
        return;
    // Each field goes with its row's task to wherever the task lands.
    QList<std::pair<std::shared_ptr<Task>, QVEstimatedTimeView *>> fields;
    for (qsizetype row = 0; row < m_estimatedTimeViews.size(); ++row)
        fields.append({todayTaskAt(row), m_estimatedTimeViews.at(row)});
    QVTableView *selectedTable = nullptr;
    const QList<std::shared_ptr<Task>> selected = selectedTasks(&selectedTable);

    m_todayData->loadTodayTasksForPlan();
    m_nextData->loadNextTasksForPlan();
    for (const QVObjectPtr &item : m_todayData->filteredItems())
        if (const auto task = std::dynamic_pointer_cast<Task>(item))
            takeOverTypedEstimate(task);
    // Out of Today: its waiting estimate is dropped.
    m_typedEstimates.removeIf([this](const TypedEstimate &typed) {
        const QList<QVObjectPtr> &today = m_todayData->filteredItems();
        return std::none_of(today.cbegin(), today.cend(), [&typed](const QVObjectPtr &item) {
            const auto task = std::dynamic_pointer_cast<Task>(item);
            return task && typed.isFor(*task);
        });
    });
    m_todayTable->reloadData();
    m_nextTable->reloadData();
    fitTables();

    QList<QVEstimatedTimeView *> placed;
    for (qsizetype row = 0; row < m_todayData->countOfFilteredItems(); ++row) {
        const std::shared_ptr<Task> task = todayTaskAt(row);
        const auto kept = std::find_if(fields.begin(), fields.end(), [&task](const auto &field) {
            return task && field.first && task->isEqual(field.first.get());
        });
        if (kept == fields.end()) {
            placed.append(makeEstimateField(task));
            continue;
        }
        QVEstimatedTimeView *field = kept->second;
        fields.erase(kept);
        // The field being typed in keeps what it shows.
        if (!field->isFirstResponder())
            showEstimate(field, task);
        placed.append(field);
    }
    for (const auto &left : std::as_const(fields)) {
        left.second->hide();
        left.second->deleteLater();
    }
    m_estimatedTimeViews = placed;
    arrangeEstimatedTimeViews();

    // Next behind its button: the button goes with the last Next task; a Next list that was empty
    // at the opening shows directly once it has tasks, as when the step adds one.
    const bool next = m_nextData->countOfFilteredItems() > 0;
    if (m_nextTable->isHidden()) {
        if (!next)
            m_showNextButton->hide();
        else if (m_showNextButton->isHidden())
            m_nextTable->show();
    }
    if (selectedTable) {
        QList<QVIndexPath> paths;
        for (const std::shared_ptr<Task> &task : selected)
            if (const std::optional<QVIndexPath> path = dataOf(selectedTable)->indexPathOfItem(task))
                paths.append(*path);
        if (!paths.isEmpty())
            selectedTable->selectRowsWithIndexPaths(paths);
    }
    afterListChange();
}

std::shared_ptr<Task> QVDailyPlanViewController::storedTask(const std::shared_ptr<Task> &shown)
{
    if (!shown)
        return nullptr;
    std::shared_ptr<Task> stored = source().taskById(shown->uuid(), shown->repeatNo());
    if (!stored || stored->deleted().isValid()) {
        for (QVTableView *table : {m_todayTable, m_nextTable})
            removeTask(shown, table);
        return nullptr;
    }
    takeOverTypedEstimate(stored);
    return stored;
}

QList<QVObjectPtr> QVDailyPlanViewController::storedObjects(const QList<QVObjectPtr> &shown)
{
    QList<QVObjectPtr> stored;
    for (const QVObjectPtr &object : shown) {
        if (const auto task = std::dynamic_pointer_cast<Task>(object)) {
            if (std::shared_ptr<Task> copy = storedTask(task))
                stored.append(std::move(copy));
        } else if (object) {
            stored.append(object);
        }
    }
    return stored;
}

// ---- The follow-ups ----

void QVDailyPlanViewController::fitTable(QVTableView *table)
{
    table->resize(table->width(), int(std::ceil(table->totalHeightForAllItems())));
}

void QVDailyPlanViewController::afterListChange()
{
    refreshBackgroundIfNeeded();
    updateDocumentViewHeight();
    // Done follows the count of both lists, the title the Today estimates.
    refreshBars();
}

void QVDailyPlanViewController::onAddTaskIntoTableView(QVTableView *table, const QVIndexPath &path)
{
    fitTable(table);
    if (table == m_todayTable) {
        const qsizetype row = qBound<qsizetype>(0, path.row(), m_estimatedTimeViews.size());
        m_estimatedTimeViews.insert(row, makeEstimateField(todayTaskAt(path.row())));
        arrangeEstimatedTimeViews();
    } else if (m_showNextButton->isHidden() && m_nextTable->isHidden()) {
        // Next was empty when the step opened: a task entering it shows it directly.
        m_nextTable->show();
    }
    afterListChange();
}

void QVDailyPlanViewController::onMoveTaskFromIndexPath(const QVIndexPath &from, const QVIndexPath &to,
                                                        QVTableView *table)
{
    fitTable(table);
    if (table == m_todayTable && from.row() >= 0 && from.row() < m_estimatedTimeViews.size()) {
        QVEstimatedTimeView *field = m_estimatedTimeViews.takeAt(from.row());
        showEstimate(field, todayTaskAt(to.row()));
        m_estimatedTimeViews.insert(qBound<qsizetype>(0, to.row(), m_estimatedTimeViews.size()), field);
        arrangeEstimatedTimeViews();
    }
    afterListChange();
}

void QVDailyPlanViewController::onRemoveTask(const std::shared_ptr<Task> &task, QVTableView *table,
                                             const QVIndexPath &path)
{
    fitTable(table);
    if (table == m_todayTable) {
        if (path.row() >= 0 && path.row() < m_estimatedTimeViews.size()) {
            QVEstimatedTimeView *field = m_estimatedTimeViews.takeAt(path.row());
            field->hide();
            field->deleteLater();
        }
        // Out of Today: its waiting estimate is dropped.
        dropTypedEstimate(*task);
        arrangeEstimatedTimeViews();
    }
    afterListChange();
}

// ---- Edit callbacks ----

void QVDailyPlanViewController::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    updateTask(task);
    if (m_host)
        QVEditMessagePost::postTask(task, editType, m_host->editTarget(), this);
}

void QVDailyPlanViewController::editorDidEditItem(QWidget *, const QVObjectPtr &item, EditType editType)
{
    if (const auto task = std::dynamic_pointer_cast<Task>(item))
        actorDidEditTask(nullptr, task, editType);
}

void QVDailyPlanViewController::actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType editType)
{
    if (m_host)
        QVEditMessagePost::postProject(project, editType, m_host->editTarget(), this);
    if (editType != EditTypeProjectMadeFromTask || !project)
        return;
    // The project made from a task shows on top of the step. The pages above the step go later,
    // never inside the report of one of them (the task pane reports the conversion).
    QMetaObject::invokeMethod(
        this,
        [this, project] {
            KWNavigationController *stack = m_host ? m_host->navigationController() : navigationController();
            if (!stack)
                return;
            stack->popToViewController(this, false);
            auto page = std::make_shared<QVProjectContentViewController>(view()->rect(), project, m_source);
            page->setParentObj(std::make_shared<DailyPlanBox>());
            page->setEditParent(this);
            stack->pushViewController(page, false);
        },
        Qt::QueuedConnection);
}

void QVDailyPlanViewController::didUpdateItem(const QVObjectPtr &item)
{
    if (const auto task = std::dynamic_pointer_cast<Task>(item))
        updateTask(task);
}
