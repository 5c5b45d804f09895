/*
 * Paints the sidebar's rows itself instead of leaving them to the tree view, and turns presses on
 * a group's fold button into folding. paintEvent() first fixes which row is hovered; drawRow()
 * then draws background, fold button and cell in that order. Mouse presses go through
 * pressFoldButton() and reach the base class only when no button was hit. Drawing and hit testing
 * derive the button's place from the same full-width row rectangle, so the two must change
 * together.
 */
#include "QVLeftMenuOutlineView.h"

#include "QVLeftMenuCellViews.h"
#include "QVLeftMenuRoles.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int childIndentation = 10;
// A press this close around a fold button still hits it.
constexpr qreal foldButtonSlop = 3;

// Counts the ancestors below the root: 0 for a top-level row, 1 for a group's child, which
// drawRow() then indents by 1 × 10 = 10.
int depthOf(const QModelIndex &index, const QModelIndex &root)
{
    int depth = 0;
    for (QModelIndex at = index.parent(); at.isValid() && at != root; at = at.parent())
        ++depth;
    return depth;
}

} // namespace

QVLeftMenuOutlineView::QVLeftMenuOutlineView(QWidget *parent)
    : QVOutlineView(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(childIndentation);
    // The model's size hints differ by row (6, 26 or 27), so the view must measure each one.
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The sidebar panel's colour shows through.
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new QVLeftMenuCellViews(this));
}

void QVLeftMenuOutlineView::paintEvent(QPaintEvent *event)
{
    m_paintedHoveredIndex = indexForRow(hoveredRow());
    QVOutlineView::paintEvent(event);
}

void QVLeftMenuOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QModelIndex rowIndex = index.siblingAtColumn(0);
    // Starts at 0 and spans the viewport, so the background also covers the indentation of child
    // rows.
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    const int type = rowIndex.data(QVLeftMenuTypeRole).toInt();
    const bool selected = selectionModel() && selectionModel()->isSelected(rowIndex);
    const bool hovered = m_paintedHoveredIndex.isValid() && m_paintedHoveredIndex == rowIndex;
    QVLeftMenuCellViews::drawRowBackground(painter, row, type, rowIndex.data(QVLeftMenuPaddingTopRole).toBool(),
                                           selected, hovered);
    // The base drawRow() is not called, so the fold button has to be drawn here, on top of the
    // background.
    drawBranches(painter, row, rowIndex);

    const int indent = depthOf(rowIndex, rootIndex()) * indentation();
    QStyleOptionViewItem cell = option;
    cell.rect = QRect(indent, row.y(), row.width() - indent, row.height());
    // The state is set both ways from the selection model, so the cell agrees with the background
    // drawn above, whatever the option carried.
    if (selected)
        cell.state |= QStyle::State_Selected;
    else
        cell.state &= ~QStyle::State_Selected;
    itemDelegateForIndex(rowIndex)->paint(painter, cell, rowIndex);
}

// The branch area of a row is its fold button, for the groups that have children.
void QVLeftMenuOutlineView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    if (!QVLeftMenuCellViews::isExpandableRow(index.data(QVLeftMenuTypeRole).toInt()) || !model()->hasChildren(index))
        return;
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    QVLeftMenuCellViews::drawFoldButton(painter, QRectF(0, rect.y(), viewport()->width(), rect.height()),
                                        isExpanded(index), selected);
}

QModelIndex QVLeftMenuOutlineView::foldButtonAt(const QPoint &position) const
{
    // Same conditions as in drawBranches(): a group without children shows no button, so a press
    // there is left to the base class.
    const QModelIndex index = rowIndexAt(position.y());
    if (!index.isValid() || !QVLeftMenuCellViews::isExpandableRow(index.data(QVLeftMenuTypeRole).toInt())
        || !model()->hasChildren(index))
        return {};
    const QRect cell = visualRect(index);
    const QRectF button = QVLeftMenuCellViews::foldButtonRect(QRectF(0, cell.y(), viewport()->width(), cell.height()))
                              .adjusted(-foldButtonSlop, -foldButtonSlop, foldButtonSlop, foldButtonSlop);
    return button.contains(position) ? index : QModelIndex();
}

// True means the press is used up: the callers then skip the base class, which would otherwise
// select the row.
bool QVLeftMenuOutlineView::pressFoldButton(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QModelIndex group = foldButtonAt(event->position().toPoint());
    if (!group.isValid())
        return false;
    setExpanded(group, !isExpanded(group));
    event->accept();
    return true;
}

void QVLeftMenuOutlineView::mousePressEvent(QMouseEvent *event)
{
    if (!pressFoldButton(event))
        QVOutlineView::mousePressEvent(event);
}

// Each click of a fold button folds or unfolds, the second of a double click too.
void QVLeftMenuOutlineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press of a double click here and not to mousePressEvent().
    if (!pressFoldButton(event))
        QVOutlineView::mouseDoubleClickEvent(event);
}
