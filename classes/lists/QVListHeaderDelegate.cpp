/*
 * Gathers a section header's title, fold state and item count from the model's roles and lets
 * QVGroupCellPainter draw them. It keeps nothing between calls, so a change in the model shows at
 * the next paint.
 */
#include "QVListHeaderDelegate.h"

#include "QVListCellPainters.h"
#include "QVTableFlatModel.h"
#include "QVTableView.h"

#include <QPainter>

void QVListHeaderDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QVGroupHeaderData header;
    header.title = index.data(Qt::DisplayRole).toString();
    header.folded = index.data(QVTableRoles::FoldedRole).toBool();
    header.itemCount = index.data(QVTableRoles::ItemCountRole).toLongLong();
    // A folded header shows its count anyway, so forcing matters only while unfolded.
    header.forceItemCount = !header.folded && index.data(QVTableRoles::ShowsItemCountRole).toBool();
    QVCellState state;
    state.row.tableWidth = option.rect.width();
    painter->save();
    QVGroupCellPainter::paint(painter, QRectF(QVTableView::headerBand(option.rect)), header, state);
    painter->restore();
}

QSize QVListHeaderDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return index.data(Qt::SizeHintRole).toSize();
}
