/*
 * Serves the sidebar as a two-level tree and caches the task counts its rows show. An index's
 * internal pointer encodes the level: null for a top-level row, the group's item for a child;
 * index(), parent(), rowCount() and itemPtrAt() all rely on that. setMenuItems() fills the item
 * list, the group-to-row table and the counts inside one reset, while refreshCounts() later renews
 * only the counts. Views then ask data() and flags(), which first resolve the index to its item.
 */
#include "QVLeftMenuModel.h"

#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVLeftMenuRoles.h"

#include <QSize>

#include <limits>

namespace {
// The count roles are int while the store counts in 64 bits: -1 becomes 0 and 3000000000 becomes
// 2147483647 instead of wrapping.
int clampedCount(qint64 count)
{
    return int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}

// Must name the same types as countsForType(), or refreshCounts() would leave a counting row
// showing its old number.
bool showsCounts(qint32 type)
{
    return type == QVLeftMenuItemInbox || type == QVLeftMenuItemToday || type == QVLeftMenuItemWaiting;
}
} // namespace

QVLeftMenuModel::QVLeftMenuModel(QObject *parent)
    : QAbstractItemModel(parent), m_countsReader(&QVLeftMenuModel::readCountsFromStore)
{
}

QVLeftMenuModel::Counts QVLeftMenuModel::readCountsFromStore()
{
    Counts counts;
    // Holding the shared pointer keeps the database alive while `tasks` refers into it.
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return counts;
    const QVDBTask &tasks = database->dbTask();
    counts.inbox = tasks.countOfTasksInInbox();
    counts.todayDue = tasks.countOfDueTasksInToday();
    counts.today = tasks.countOfTasksInToday();
    counts.waitingDue = tasks.countOfDueTasksInWaiting();
    counts.waiting = tasks.countOfTasksInWaiting();
    return counts;
}

void QVLeftMenuModel::setCountsReader(CountsReader reader)
{
    // An empty reader falls back to the store, so m_countsReader can be called without a check.
    // The new reader is first used by the next setMenuItems() or refreshCounts().
    m_countsReader = reader ? std::move(reader) : CountsReader(&QVLeftMenuModel::readCountsFromStore);
}

void QVLeftMenuModel::setMenuItems(const QList<QVLeftMenuItemPtr> &items)
{
    beginResetModel();
    m_items.clear();
    m_topRows.clear();
    for (const QVLeftMenuItemPtr &item : items) {
        if (!item)
            continue;
        // The row is the size before the append, so a skipped null leaves no gap: {A, null, B}
        // puts B at row 1.
        m_topRows.insert(item.get(), int(m_items.size()));
        m_items.append(item);
    }
    // Read before the reset ends, because views may query data() again from then on.
    m_counts = m_countsReader();
    endResetModel();
}

void QVLeftMenuModel::refreshCounts()
{
    m_counts = m_countsReader();
    const QList<int> roles = {QVLeftMenuOverdueCountRole, QVLeftMenuAllCountRole};
    for (int row = 0; row < m_items.size(); ++row) {
        if (showsCounts(m_items.at(row)->type())) {
            const QModelIndex changed = index(row, 0);
            Q_EMIT dataChanged(changed, changed, roles);
        }
    }
}

void QVLeftMenuModel::refreshRow(const QModelIndex &index)
{
    if (index.isValid() && index.model() == this)
        Q_EMIT dataChanged(index, index);
}

// The raw pointer does not keep the item alive; use itemPtrAt() to hold it across a
// setMenuItems().
QVLeftMenuItem *QVLeftMenuModel::itemAt(const QModelIndex &index) const
{
    return itemPtrAt(index).get();
}

QVLeftMenuItemPtr QVLeftMenuModel::itemPtrAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0)
        return nullptr;
    // A child's row counts within its group's children, a top-level row within m_items; a row past
    // the end gives null.
    const auto *group = static_cast<const QVLeftMenuItem *>(index.internalPointer());
    const QList<QVLeftMenuItemPtr> &siblings = group ? group->children() : m_items;
    return index.row() < siblings.size() ? siblings.at(index.row()) : nullptr;
}

int QVLeftMenuModel::topLevelRowOfType(qint32 type) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row)->type() == type)
            return row;
    }
    return -1;
}

// Change this together with hasPaddingTop(): Inbox, Today and the first child row of a group are
// 27 high, one more than the usual 26, which matches the one point they are drawn lower.
int QVLeftMenuModel::rowHeight(qint32 type, bool firstChild)
{
    switch (type) {
    case QVLeftMenuItemSeparator:
        return 6;
    case QVLeftMenuItemInbox:
    case QVLeftMenuItemToday:
        return 27;
    case QVLeftMenuItemProject:
    case QVLeftMenuItemContext:
    case QVLeftMenuItemGoal:
    case QVLeftMenuItemFilter:
        return firstChild ? 27 : 26;
    default:
        return 26;
    }
}

bool QVLeftMenuModel::hasPaddingTop(qint32 type, bool firstChild)
{
    if (type == QVLeftMenuItemInbox || type == QVLeftMenuItemToday)
        return true;
    return firstChild;
}

bool QVLeftMenuModel::isSelectableType(qint32 type)
{
    return type != QVLeftMenuItemCollectHeader && type != QVLeftMenuItemFocusHeader && type != QVLeftMenuItemSeparator
           && type != QVLeftMenuItemFilters;
}

std::pair<qint64, qint64> QVLeftMenuModel::countsForType(qint32 type) const
{
    switch (type) {
    case QVLeftMenuItemInbox: return {0, m_counts.inbox};
    case QVLeftMenuItemToday: return {m_counts.todayDue, m_counts.today};
    case QVLeftMenuItemWaiting: return {m_counts.waitingDue, m_counts.waiting};
    default: return {0, 0};
    }
}

QModelIndex QVLeftMenuModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_items.size() ? createIndex(row, column, nullptr) : QModelIndex();
    // A child's index carries its group; only top-level rows have children.
    if (parent.model() != this || parent.internalPointer())
        return {};
    const QVLeftMenuItem *group = itemAt(parent);
    if (!group || row >= group->children().size())
        return {};
    // Stores the group, not the child, so that parent() can find the way back.
    return createIndex(row, column, const_cast<QVLeftMenuItem *>(group));
}

QModelIndex QVLeftMenuModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.model() != this)
        return {};
    const auto *group = static_cast<const QVLeftMenuItem *>(child.internalPointer());
    if (!group)
        return {};
    // The table gives the group's row without a search: a child of the group at row 5 yields the
    // same index as topLevelIndex(5).
    const auto row = m_topRows.constFind(group);
    return row == m_topRows.cend() ? QModelIndex() : createIndex(*row, 0, nullptr);
}

int QVLeftMenuModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_items.size());
    if (parent.model() != this || parent.column() != 0 || parent.internalPointer())
        return 0;
    const QVLeftMenuItem *item = itemAt(parent);
    return item ? int(item->children().size()) : 0;
}

int QVLeftMenuModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool QVLeftMenuModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant QVLeftMenuModel::data(const QModelIndex &index, int role) const
{
    const QVLeftMenuItem *item = itemAt(index);
    if (!item)
        return {};
    // Only child indexes carry a pointer, so row 0 at the top level is not a first child.
    const bool firstChild = index.internalPointer() && index.row() == 0;
    switch (role) {
    case Qt::DisplayRole:
        return item->title();
    case Qt::SizeHintRole:
        return QSize(0, rowHeight(item->type(), firstChild));
    case QVLeftMenuTypeRole:
        return int(item->type());
    case QVLeftMenuImageNameRole:
        return item->imageName();
    case QVLeftMenuHighlightedImageNameRole:
        return item->highlightedImageName();
    case QVLeftMenuPaddingTopRole:
        return hasPaddingTop(item->type(), firstChild);
    case QVLeftMenuOverdueCountRole:
        return clampedCount(countsForType(item->type()).first);
    case QVLeftMenuAllCountRole:
        return clampedCount(countsForType(item->type()).second);
    default:
        return {};
    }
}

Qt::ItemFlags QVLeftMenuModel::flags(const QModelIndex &index) const
{
    const QVLeftMenuItem *item = itemAt(index);
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (isSelectableType(item->type()))
        flags |= Qt::ItemIsSelectable;
    if (item->acceptMoveItemIn())
        flags |= Qt::ItemIsDropEnabled;
    // Goes by type, so a group that is empty now does not get the flag.
    if (!item->expandable())
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

// The base class offers copy only; without the move action here, a drag that allows just moving
// would be refused.
Qt::DropActions QVLeftMenuModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}
