#pragma once

#include "QVTableFlatModel.h"

#include <QAbstractItemDelegate>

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

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
