#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QAbstractItemView;

// The rows of the pickers' lists and of the token field's completion list: white, shaded while
// the pointer is over a row or the keyboard highlights it, and drawn with the selection image
// when selected. Install it as the item delegate of the list; it follows the pointer itself.
class QVSelectionRowView : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QVSelectionRowView(QAbstractItemView *view);

    // The row shaded as hovered or highlighted from the keyboard (one at a time), or none.
    int highlightedRow() const { return m_row.isValid() ? m_row.row() : -1; }
    bool isInTrackingArea(const QModelIndex &index) const { return m_row.isValid() && index.row() == m_row.row(); }
    void highlightBgColorForKeySelection(int row);
    void restoreBgColorForDeselection();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static void drawBackgroundInRect(QPainter *painter, const QRect &rect, bool isInTrackingArea);
    // The row's whole-width background: the selection image when selected, else white or the
    // hover shade. Answers the row's rectangle.
    QRect drawRowBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    static void drawSelectionInRect(QPainter *painter, const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHighlighted(const QModelIndex &index);

    QAbstractItemView *m_view;
    QPersistentModelIndex m_row;
};
