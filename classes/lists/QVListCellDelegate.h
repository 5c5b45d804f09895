#pragma once

#include "QVIndexPath.h"
#include "QVListCellLayouts.h"
#include "QVTableFlatModel.h"

#include <QAbstractItemDelegate>

class QVTableView;
class QVTableViewDelegate;

// The roles a task list's item rows answer beside the table's own (QVTableRoles).
namespace QVListRoles {
enum : int {
    ItemKindRole = QVTableRoles::ClientRole,   // int, QVListRowKind
    RowDataRole,                               // QVTaskRowData, QVProjectRowData, QVGoalRowData or QVContextRowData
    RowOptionsRole,                            // QVRowOptions: the list, the group type, the row's corners
};
}

enum class QVListRowKind : int { None = 0, Task, Project, Goal, Context };

// Paints the content of a task list's item rows with the row painters (QVListCellPainters.h),
// from the roles above; the card behind it is the table's.
class QVListCellDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    // The spot under the table's pointer is painted hovered, the spot the left button holds down
    // pressed (QVTableView::pointerPosition, pressedSpotPosition).
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The tool tip of the element under the pointer (the avatar's: the contact's name).
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // How the item row at `path` lays out its content, as it is painted: from `delegate`'s roles,
    // in the table's viewport (the row's cell rectangle, spacing left out). Empty for a header,
    // a row that is not shown and a row of a context or of no known kind.
    static QVCellLayout layoutOfRow(QVTableView *table, QVTableViewDelegate *delegate, const QVIndexPath &path);
};
