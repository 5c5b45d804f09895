#pragma once

#include "QVLeftMenuItem.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

#include <functional>

// The sidebar's rows as an item model: the top-level items (headers, boxes, separators, groups)
// and, below each group, its child rows. One column. Besides the title (display role) and the
// row height (size hint role) every row gives the roles of QVLeftMenuRoles.h.
//
// The task counts of Inbox, Today and Waiting are read from the task table when the tree is
// replaced and when refreshCounts() runs, never while painting; refreshCounts() announces the
// change for those rows only. Main thread only.
class QVLeftMenuModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The numbers the count rows show.
    struct Counts
    {
        qint64 inbox = 0;        // open Inbox tasks
        qint64 todayDue = 0;     // Today's tasks already due
        qint64 today = 0;        // all of Today's tasks
        qint64 waitingDue = 0;   // Waiting's tasks already due
        qint64 waiting = 0;      // all of Waiting's tasks
    };
    using CountsReader = std::function<Counts()>;

    explicit QVLeftMenuModel(QObject *parent = nullptr);

    // Reads the counts from the current user's task table (all zero without one).
    static Counts readCountsFromStore();
    // Replaces where the counts come from (the store by default).
    void setCountsReader(CountsReader reader);

    // Replaces the whole tree (a model reset: views forget their expansions and selection) and
    // reads the counts.
    void setMenuItems(const QList<QVLeftMenuItemPtr> &items);
    const QList<QVLeftMenuItemPtr> &menuItems() const { return m_items; }
    // Reads the counts again and announces a change of the Inbox, Today and Waiting rows only.
    void refreshCounts();
    const Counts &counts() const { return m_counts; }
    // Announces a change of one row (nothing is read again).
    void refreshRow(const QModelIndex &index);

    // The item of an index (null for an invalid one) and its shared pointer.
    QVLeftMenuItem *itemAt(const QModelIndex &index) const;
    QVLeftMenuItemPtr itemPtrAt(const QModelIndex &index) const;
    // The index of a top-level item, and of the child `childRow` of the group at `groupRow`.
    QModelIndex topLevelIndex(int row) const { return index(row, 0); }
    QModelIndex childIndex(int groupRow, int childRow) const { return index(childRow, 0, index(groupRow, 0)); }
    // The top-level row of the first item of that type, or -1.
    int topLevelRowOfType(qint32 type) const;

    // The fixed presentation of a row: its height in points, whether it is drawn one point lower,
    // whether it can be selected.
    static int rowHeight(qint32 type, bool firstChild);
    static bool hasPaddingTop(qint32 type, bool firstChild);
    static bool isSelectableType(qint32 type);

    // The counts a row of that type shows: (overdue, all); (0, 0) for rows that never count.
    std::pair<qint64, qint64> countsForType(qint32 type) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;

private:
    QList<QVLeftMenuItemPtr> m_items;
    QHash<const QVLeftMenuItem *, int> m_topRows;   // top-level row of each group
    Counts m_counts;
    CountsReader m_countsReader;
};
