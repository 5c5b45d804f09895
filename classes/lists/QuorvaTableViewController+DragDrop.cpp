// The task list's drags and drops: rows are dragged as their entities (QVTableDragData), and a
// drop reorders one item within its own section where the list keeps a manual order.

#include "QuorvaTableViewController.h"

#include "Context.h"
#include "Goal.h"
#include "Project.h"
#include "QVTableDragData.h"
#include "QVTableView.h"

QMimeData *QuorvaTableViewController::tableViewPasteboardWriterForRowsAtIndexPaths(QVTableView *,
                                                                                   const QList<QVIndexPath> &paths)
{
    if (m_tableData->ownerType() == QVTableData::OwnerStatusItem)
        return nullptr;
    QList<QVObjectPtr> objects;
    for (const QVIndexPath &path : paths) {
        if (QVObjectPtr item = m_tableData->itemAtIndexPath(path))
            objects.append(std::move(item));
    }
    if (objects.size() == 1)
        return QVTableDragData::dataForObject(objects.first());
    auto data = std::make_unique<QVTableDragData>();
    for (const QVObjectPtr &object : objects)
        data->appendObject(object);
    return data->count() > 0 ? data.release() : nullptr;
}

// Only a drop between rows of one item that this list shows in the proposed section, where the
// list's manual order lets it go to the proposed row.
std::optional<std::pair<QVObjectPtr, QVIndexPath>> QuorvaTableViewController::movableDrop(const QMimeData *data,
                                                                                         const QVIndexPath &path,
                                                                                         bool onRow) const
{
    const QList<const QMimeData *> items = QVTableDragData::items(data);
    if (onRow || items.size() != 1 || path.isSection())
        return std::nullopt;
    const QVObjectPtr dragged = QVTableDragData::objectOf(*items.first());
    const std::optional<QVIndexPath> from = dragged ? m_tableData->indexPathOfItem(dragged) : std::nullopt;
    if (!from || from->section() != path.section())
        return std::nullopt;
    const QVObjectPtr item = m_tableData->itemAtIndexPath(*from);
    if (!item || !m_tableData->canMoveItem(item, path.row()))
        return std::nullopt;
    return std::make_pair(item, *from);
}

Qt::DropAction QuorvaTableViewController::tableViewValidateDrop(QVTableView *, const QMimeData *data,
                                                                const QVIndexPath &proposed, bool onRow)
{
    return movableDrop(data, proposed, onRow) ? Qt::MoveAction : Qt::IgnoreAction;
}

// The row moves only once the model has moved the item and stored its new position; a refused
// move answers false and shows the list as the model holds it.
bool QuorvaTableViewController::tableViewAcceptDrop(QVTableView *view, const QMimeData *data, const QVIndexPath &path,
                                                    bool onRow)
{
    const auto drop = movableDrop(data, path, onRow);
    if (!drop)
        return false;
    const auto &[item, from] = *drop;
    forgetRowData();
    if (!m_tableData->moveItem(item, path.row())) {
        if (view)
            view->reloadData();
        return false;
    }
    if (view && from != path)
        view->moveRowAtIndexPath(from, path);
    if (item->isProject())
        actorDidEditProject(this, std::static_pointer_cast<Project>(item), EditTypeMoved);
    else if (item->isGoal())
        actorDidEditGoal(this, std::static_pointer_cast<Goal>(item), EditTypeMoved);
    else if (item->isContext())
        actorDidEditContext(this, std::static_pointer_cast<Context>(item), EditTypeMoved);
    return true;
}
