/*
 * Paints the rows of an item view and tracks which one is highlighted. Mouse events from the
 * view's viewport and calls for key selection both end in one setter, which stores the row and
 * asks for a repaint. Painting then fills the row's background first and draws the elided text
 * over it.
 */
#include "QVSelectionRowView.h"

#include "KWColor.h"
#include "KWImage.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

QVSelectionRowView::QVSelectionRowView(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
    // Without mouse tracking, move events would arrive only while a button is held, and hovering
    // would highlight nothing.
    view->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
}

void QVSelectionRowView::setHighlighted(const QModelIndex &index)
{
    // Moves within the same row stop here, so they cause no repaint.
    if (QPersistentModelIndex(index) == m_row)
        return;
    m_row = index;
    // The whole viewport is repainted because both the row that loses the highlight and the one
    // that gains it change.
    m_view->viewport()->update();
}

void QVSelectionRowView::highlightBgColorForKeySelection(int row)
{
    // Without a model the index is invalid, which clears the highlight.
    setHighlighted(m_view->model() ? m_view->model()->index(row, 0) : QModelIndex());
}

void QVSelectionRowView::restoreBgColorForDeselection()
{
    setHighlighted(QModelIndex());
}

bool QVSelectionRowView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove)
        setHighlighted(m_view->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
    else if (event->type() == QEvent::Leave)
        setHighlighted(QModelIndex());
    return QStyledItemDelegate::eventFilter(watched, event);
}

void QVSelectionRowView::drawBackgroundInRect(QPainter *painter, const QRect &rect, bool isInTrackingArea)
{
    painter->fillRect(rect, KWColorWhite());
    if (isInTrackingArea)
        painter->fillRect(rect, KWColor000000WithAlpha(0.05f));
}

// The selection image lines up with the row: its pattern starts at the row's top edge.
void QVSelectionRowView::drawSelectionInRect(QPainter *painter, const QRect &rect)
{
    const QPixmap image = KWImage::imageNamed(QStringLiteral("bg-leftbox-sel"));
    QBrush brush = image.isNull() ? QBrush(KWColorFromRGB(0x4E9BD5)) : QBrush(image);
    // A brush pattern otherwise starts at the painter's origin, so a row at y = 40 would show the
    // image from somewhere in its middle.
    brush.setTransform(QTransform::fromTranslate(0, rect.y()));
    painter->fillRect(rect, brush);
}

QRect QVSelectionRowView::drawRowBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    // Spans the full viewport width, so the background also covers space to the left and right of
    // the item.
    const QRect rowRect(0, option.rect.y(), m_view->viewport()->width(), option.rect.height());
    // Selection wins over the highlight: a selected row looks the same with the pointer on it.
    if (option.state & QStyle::State_Selected)
        drawSelectionInRect(painter, rowRect);
    else
        drawBackgroundInRect(painter, rowRect, isInTrackingArea(index));
    return rowRect;
}

void QVSelectionRowView::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    drawRowBackground(painter, option, index);
    const bool selected = option.state & QStyle::State_Selected;
    QStyleOptionViewItem text = option;
    // Fills the copy with the index's own text and font, which the option passed in need not hold
    // yet.
    initStyleOption(&text, index);
    painter->save();
    painter->setPen(selected ? KWColorWhite() : KWColorFromRGB(0x111111));
    painter->setFont(text.font);
    // The insets of 6 and 4 add up to the 10 taken off for eliding: an item 200 wide has 190 for
    // its text.
    painter->drawText(option.rect.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      text.fontMetrics.elidedText(text.text, Qt::ElideRight, option.rect.width() - 10));
    painter->restore();
}
