/*
 * Draws list rows and answers tool tip and layout questions from the data the roles carry. Each
 * route fills a QVCellState from the row options, replaces its table width with the width of the
 * real rectangle, and switches on the row kind to reach the matching painter class. Painter
 * layouts are in row coordinates, while option rectangles and pointer positions are in those of
 * the view, so helpEvent subtracts the row's corner from the pointer and layoutOfRow adds it to
 * the frames.
 */
#include "QVListCellDelegate.h"

#include "QVDisplayText.h"

#include "QVListCellPainters.h"
#include "QVTableView.h"
#include "QVTableViewDelegate.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The spot of the row's content under a point (in the coordinates of `rect`).
QVCellElementKind spotAt(QVListRowKind kind, const QRectF &rect, const QVariant &data, const QVCellState &state,
                         const QPoint &point)
{
    // The table has one pointer position for all its rows, so a row the pointer is not over ends
    // here, before its data is unpacked.
    if (!rect.contains(point))
        return QVCellElementKind::None;
    switch (kind) {
    case QVListRowKind::Task:
        return QVTaskCellPainter::hitTest(rect, data.value<QVTaskRowData>(), state, point);
    case QVListRowKind::Project:
        return QVProjectCellPainter::hitTest(rect, data.value<QVProjectRowData>(), state, point);
    case QVListRowKind::Goal:
        return QVGoalCellPainter::hitTest(rect, data.value<QVGoalRowData>(), state, point);
    // Context rows and rows of no kind have no spots, so they are never painted hovered or
    // pressed.
    default:
        return QVCellElementKind::None;
    }
}

// The row's content laid out in `cell` (element frames in row coordinates).
QVCellLayout layoutOfCell(QVListRowKind kind, const QRectF &cell, const QVariant &data, const QVCellState &state)
{
    switch (kind) {
    case QVListRowKind::Task:
        return QVTaskCellPainter::layout(cell, data.value<QVTaskRowData>(), state);
    case QVListRowKind::Project:
        return QVProjectCellPainter::layout(cell, data.value<QVProjectRowData>(), state);
    case QVListRowKind::Goal:
        return QVGoalCellPainter::layout(cell, data.value<QVGoalRowData>(), state);
    default:
        return {};
    }
}

} // namespace

void QVListCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QVCellState state;
    state.row = index.data(QVListRoles::RowOptionsRole).value<QVRowOptions>();
    // Trailing elements are placed back from the right edge, so the width must be that of the
    // rectangle being painted, whatever the options held.
    state.row.tableWidth = option.rect.width();
    state.selected = option.state & QStyle::State_Selected;
    const QVariant data = index.data(QVListRoles::RowDataRole);
    const QRectF rect(option.rect);
    const auto kind = QVListRowKind(index.data(QVListRoles::ItemKindRole).toInt());
    // The hit tests need the row options and the selection, so they run after those are set. In
    // any other widget both spots keep their defaults.
    if (const auto *table = qobject_cast<const QVTableView *>(option.widget)) {
        if (const std::optional<QPoint> pointer = table->pointerPosition())
            state.hovered = spotAt(kind, rect, data, state, *pointer);
        if (const std::optional<QPoint> pressed = table->pressedSpotPosition())
            state.pressed = spotAt(kind, rect, data, state, *pressed);
    }
    // Saving and restoring keeps a painter's pen, clip or font from carrying over to the next row.
    painter->save();
    switch (kind) {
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
    // An index with no kind gives an invalid variant, which toInt turns into 0, and so None:
    // nothing is drawn.
    case QVListRowKind::None:
        break;
    }
    painter->restore();
}

bool QVListCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (!event || event->type() != QEvent::ToolTip)
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    QVCellState state;
    state.row = index.data(QVListRoles::RowOptionsRole).value<QVRowOptions>();
    state.row.tableWidth = option.rect.width();
    const QVariant data = index.data(QVListRoles::RowDataRole);
    const QRectF cell(option.rect);
    // Laid out without selection, hover or press, which keep their defaults here.
    const QVCellLayout layout =
        layoutOfCell(QVListRowKind(index.data(QVListRoles::ItemKindRole).toInt()), cell, data, state);
    // The layout is in row coordinates.
    const QPointF point = QPointF(event->pos()) - cell.topLeft();
    // The first element in layout order that has a tip and contains the point answers.
    for (const QVCellElement &element : std::as_const(layout.elements)) {
        if (!element.toolTip.isEmpty() && element.frame.contains(point)) {
            // The texts are the service's (a contact's name): shown as they stand, never as markup.
            QToolTip::showText(event->globalPos(), plainTextToolTip(element.toolTip), view, element.frame.translated(cell.topLeft()).toAlignedRect());
            return true;
        }
    }
    // Nothing here has a tip, so one still open from a neighbouring element is closed.
    QToolTip::hideText();
    event->ignore();
    return false;
}

QSize QVListCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Heights are the model's business; without a value the size is invalid, not zero.
    return index.data(Qt::SizeHintRole).toSize();
}

QVCellLayout QVListCellDelegate::layoutOfRow(QVTableView *table, QVTableViewDelegate *delegate, const QVIndexPath &path)
{
    if (!table || !delegate || path.isSection())
        return {};
    const QRect row = table->rectOfRowAtIndexPath(path);
    if (row.isEmpty())
        return {};
    const QRectF cell(QVTableView::cellRect(row));
    QVCellState state;
    // The roles are asked of the table's delegate directly, so no model index is needed.
    state.row = delegate->tableViewDataForRowAtIndexPath(table, path, QVListRoles::RowOptionsRole).value<QVRowOptions>();
    state.row.tableWidth = cell.width();
    const QVariant data = delegate->tableViewDataForRowAtIndexPath(table, path, QVListRoles::RowDataRole);
    QVCellLayout layout = layoutOfCell(
        QVListRowKind(delegate->tableViewDataForRowAtIndexPath(table, path, QVListRoles::ItemKindRole).toInt()), cell,
        data, state);
    for (QVCellElement &element : layout.elements)
        element.frame.translate(cell.topLeft());
    return layout;
}
