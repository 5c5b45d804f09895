/*
 * Draws item rows and works out where the parts of a row lie, using the same painters for both.
 * The kind role selects the painter and the type read from the data role. paint() reads the roles
 * from the model index, while layoutOfRow() asks the table's delegate for them, so the two agree
 * as long as both sources give the same values.
 */
#include "QVListCellDelegate.h"

#include "QVListCellPainters.h"
#include "QVTableView.h"
#include "QVTableViewDelegate.h"

#include <QPainter>

void QVListCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QVCellState state;
    state.row = index.data(QVListRoles::RowOptionsRole).value<QVRowOptions>();
    // The width is taken from the rectangle being painted and replaces whatever the row options
    // held.
    state.row.tableWidth = option.rect.width();
    state.selected = option.state & QStyle::State_Selected;
    // The data must match the row's kind: value() yields a default-constructed object when the
    // stored type cannot be converted.
    const QVariant data = index.data(QVListRoles::RowDataRole);
    const QRectF rect(option.rect);
    // Paired with restore() below, so that pen, font or clip changes do not leak into the next
    // row.
    painter->save();
    // A row that does not answer the kind role gives 0, which is None, and nothing is drawn.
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
    // Sizes are not computed here; the model has to supply them.
    return index.data(Qt::SizeHintRole).toSize();
}

QVCellLayout QVListCellDelegate::layoutOfRow(QVTableView *table, QVTableViewDelegate *delegate, const QVIndexPath &path)
{
    // Sections have no cell painter, so they get an empty layout.
    if (!table || !delegate || path.isSection())
        return {};
    const QRect row = table->rectOfRowAtIndexPath(path);
    if (row.isEmpty())
        return {};
    const QRectF cell(QVTableView::cellRect(row));
    QVCellState state;
    state.row = delegate->tableViewDataForRowAtIndexPath(table, path, QVListRoles::RowOptionsRole).value<QVRowOptions>();
    state.row.tableWidth = cell.width();
    const QVariant data = delegate->tableViewDataForRowAtIndexPath(table, path, QVListRoles::RowDataRole);
    QVCellLayout layout;
    switch (QVListRowKind(delegate->tableViewDataForRowAtIndexPath(table, path, QVListRoles::ItemKindRole).toInt())) {
    case QVListRowKind::Task:
        layout = QVTaskCellPainter::layout(cell, data.value<QVTaskRowData>(), state);
        break;
    case QVListRowKind::Project:
        layout = QVProjectCellPainter::layout(cell, data.value<QVProjectRowData>(), state);
        break;
    case QVListRowKind::Goal:
        layout = QVGoalCellPainter::layout(cell, data.value<QVGoalRowData>(), state);
        break;
    // Context rows end here too: they are painted but have no layout to return.
    default:
        return {};
    }
    // Moves the frames from cell to table coordinates: with the cell's corner at (10, 100), an
    // element at (12, 8) ends up at (22, 108).
    for (QVCellElement &element : layout.elements)
        element.frame.translate(cell.topLeft());
    return layout;
}
