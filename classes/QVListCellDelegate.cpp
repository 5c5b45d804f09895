#include "QVListCellDelegate.h"

#include "QVListCellPainters.h"

#include <QPainter>

void QVListCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QVCellState state;
    state.row = index.data(QVListRoles::RowOptionsRole).value<QVRowOptions>();
    state.row.tableWidth = option.rect.width();
    state.selected = option.state & QStyle::State_Selected;
    const QVariant data = index.data(QVListRoles::RowDataRole);
    const QRectF rect(option.rect);
    painter->save();
    switch (QVListRowKind(index.data(QVListRoles::ItemKindRole).toInt())) {
    case QVListRowKind::Task:
        QVTaskCellPainter::paint(painter, rect, data.value<QVTaskRowData>(), state);
        break;
    case QVListRowKind::Project:
        QVProjectCellPainter::paint(painter, rect, data.value<QVProjectRowData>(), state);
        break;
    case QVListRowKind::Goal:
        QVGoalCellPainter::paint(painter, rect, data.value<QVGoalRowData>(), state);
        break;
    case QVListRowKind::Context:
        QVContextCellPainter::paint(painter, rect, data.value<QVContextRowData>(), state);
        break;
    case QVListRowKind::None:
        break;
    }
    painter->restore();
}

QSize QVListCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return index.data(Qt::SizeHintRole).toSize();
}
