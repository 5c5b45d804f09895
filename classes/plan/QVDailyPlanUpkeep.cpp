#include "QVDailyPlanUpkeep.h"

#include "QVTableData.h"
#include "QVTableView.h"
#include "Task.h"

void QVPlanTableViewAdapter::reloadData()
{
    m_table->reloadData();
}

void QVPlanTableViewAdapter::insertSection(qint64 section)
{
    m_table->insertSections(section, section);
}

void QVPlanTableViewAdapter::deleteSection(qint64 section)
{
    m_table->deleteSections(section, section);
}

void QVPlanTableViewAdapter::insertRow(const QVIndexPath &path)
{
    m_table->insertRowsAtIndexPaths({path});
}

void QVPlanTableViewAdapter::deleteRow(const QVIndexPath &path)
{
    m_table->deleteRowsAtIndexPaths({path});
}

void QVPlanTableViewAdapter::reloadRow(const QVIndexPath &path)
{
    m_table->reloadRowsAtIndexPaths({path});
}

namespace QVDailyPlanUpkeep {

namespace {

QVPlanListChange changeOf(const std::optional<QVIndexPath> &from, const std::optional<QVIndexPath> &to)
{
    QVPlanListChange change;
    change.from = from;
    change.to = to;
    if (from && to)
        change.kind = QVPlanListChange::Kind::Moved;
    else if (to)
        change.kind = QVPlanListChange::Kind::Added;
    else if (from)
        change.kind = QVPlanListChange::Kind::Removed;
    return change;
}

// The row of a group that lost one of its rows at `path`, when the group keeps others and shows
// them. A group that shows only its first row changes in the table only when that row went: the
// rows below it were never in the table.
void leaveOpenGroup(QVTableData &data, QVPlanListTable &table, const QString &key, const QVIndexPath &path)
{
    if (!data.isGroupOpen(key))
        return;
    if (!data.showOnlyOneInGroup(key))
        table.deleteRow(path);
    else if (path.row() == 0)
        table.reloadRow(path);
}

} // namespace

QVPlanListChange removeTask(const std::shared_ptr<Task> &task, QVTableData &data, QVPlanListTable &table)
{
    const std::optional<QVIndexPath> path = task ? data.indexPathOfItem(task) : std::nullopt;
    if (!path)
        return {};
    const QString key = data.groupKeyAtIndex(path->section()).value_or(QString());
    const qsizetype remaining = data.numberOfItemInGroup(path->section()) - 1;
    data.removeItemAtIndex(*path);
    data.removeFromItemLists(task, false);
    if (remaining > 0)
        leaveOpenGroup(data, table, key, *path);
    else
        table.deleteSection(path->section());
    return changeOf(path, std::nullopt);
}

QVPlanListChange replaceTask(const std::shared_ptr<Task> &task, QVTableData &data, QVPlanListTable &table)
{
    if (!task)
        return {};
    if (!data.isItemCompatible(task))
        return removeTask(task, data, table);
    const bool placeable = data.isCompatibleWithFiltered(task);

    // Out: its row (the list may hold an older copy of it) and its equals.
    const std::optional<QVIndexPath> oldPath = data.indexPathOfItem(task);
    QString oldKey;
    qsizetype oldCount = 0;
    bool wasEmpty = false;
    if (oldPath) {
        oldKey = data.groupKeyAtIndex(oldPath->section()).value_or(QString());
        oldCount = data.numberOfItemInGroup(oldPath->section());
        data.removeItemAtIndex(*oldPath);
    } else {
        wasEmpty = data.countOfFilteredItems() == 0;
    }
    data.removeFromItemLists(task, false);

    // In again, where the list sorts it.
    std::optional<QVIndexPath> newPath;
    QString newKey;
    qsizetype newCount = 0;
    if (placeable) {
        newKey = data.insertItem(task);
        newPath = data.indexPathOfItem(task);
        newCount = newPath ? data.numberOfItemInGroup(newPath->section()) : 0;
    }

    if (wasEmpty) {
        table.reloadData();
        QVPlanListChange change = changeOf(std::nullopt, newPath);
        if (newPath && data.isGroupOpen(newKey))
            change.placed = newPath;
        return change;
    }

    if (oldPath && newPath && *oldPath == *newPath && oldKey == newKey) {
        // The same place: only the row's content changed.
        QVPlanListChange change = changeOf(oldPath, newPath);
        const bool hidden = data.showOnlyOneInGroup(newKey) && newPath->row() != 0;
        if (data.isGroupOpen(newKey) && !hidden) {
            table.reloadRow(*newPath);
            change.placed = newPath;
        }
        return change;
    }

    if (oldPath) {
        if (oldCount == 1)
            table.deleteSection(oldPath->section());
        else
            leaveOpenGroup(data, table, oldKey, *oldPath);
    }
    bool shown = false;
    if (newPath) {
        if (newCount == 1) {
            // A new group opens.
            if (data.isGrouped())
                data.sectionInfoForGroup(newKey)->setOpen(true);
            table.insertSection(newPath->section());
            shown = true;
        } else if (data.isGroupOpen(newKey)) {
            if (!data.showOnlyOneInGroup(newKey)) {
                table.insertRow(*newPath);
                shown = true;
            } else if (newPath->row() == 0) {
                table.reloadRow(*newPath);
                shown = true;
            } else {
                newPath.reset();   // behind its group's first task
            }
        }
        // A folded group takes it without showing it and stays folded.
    }
    QVPlanListChange change = changeOf(oldPath, newPath);
    if (shown)
        change.placed = newPath;
    return change;
}

} // namespace QVDailyPlanUpkeep
