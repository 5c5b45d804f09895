#pragma once

#include <QList>
#include <QModelIndex>
#include <QTreeView>

class QMenu;
class QMimeData;
class QVOutlineView;

// What an outline view asks of its owner. Every operation is optional; the defaults leave the
// view's own handling in place.
class QVOutlineViewDelegate
{
public:
    virtual ~QVOutlineViewDelegate() = default;

    // The menu for a right mouse press over `rows` (the one row pressed on); nullptr: no menu.
    // The view shows it and deletes it after it closes.
    virtual QMenu *outlineViewMenuForRows(QVOutlineView *view, const QList<int> &rows)
    {
        Q_UNUSED(view); Q_UNUSED(rows);
        return nullptr;
    }
    // The right arrow key was pressed; true when handled (the view then does nothing itself).
    virtual bool outlineViewRightArrowKeyPressed(QVOutlineView *view)
    {
        Q_UNUSED(view);
        return false;
    }
    // Whether what is dragged may be dropped on the row of `proposed` (an invalid index: between
    // rows or below the last one).
    virtual bool outlineViewValidateDrop(QVOutlineView *view, const QMimeData *data, const QModelIndex &proposed)
    {
        Q_UNUSED(view); Q_UNUSED(data); Q_UNUSED(proposed);
        return false;
    }
    // Applies a drop on the row of `item`; true when it was taken.
    virtual bool outlineViewAcceptDrop(QVOutlineView *view, const QMimeData *data, const QModelIndex &item)
    {
        Q_UNUSED(view); Q_UNUSED(data); Q_UNUSED(item);
        return false;
    }
};

// The tree view of the sidebar and of the list pages: on a right mouse press over a row it asks
// its delegate for a menu of that row, on the right arrow key it asks the delegate first, and
// drags over it are validated and dropped through the delegate, row by row. It tracks the row
// under the pointer (hoveredRow) for the painting of hover highlights. Rows are the view's
// visible rows, top to bottom.
class QVOutlineView : public QTreeView
{
    Q_OBJECT
public:
    explicit QVOutlineView(QWidget *parent = nullptr);

    void setOutlineDelegate(QVOutlineViewDelegate *delegate) { m_outlineDelegate = delegate; }
    QVOutlineViewDelegate *outlineDelegate() const { return m_outlineDelegate; }

    // Visible row number of an index and back (-1 / invalid when none).
    int rowForIndex(const QModelIndex &index) const;
    QModelIndex indexForRow(int row) const;
    int numberOfRows() const;
    // The visible row under the pointer, or -1.
    int hoveredRow() const { return m_hoveredRow; }
    // The row of the open context menu (the row right-pressed on), or -1 when no menu is open.
    int clickedRow() const { return m_clickedRow; }
    // The row a drag over the view would be dropped on (its validation passed), or -1.
    int dropTargetRow() const { return m_dropTargetRow; }
    // The row index a drop at `position` (viewport coordinates) goes to: the row under the
    // pointer, or an invalid index between two rows (near a row's top or bottom edge) and below
    // the last row.
    QModelIndex dropIndexAt(const QPoint &position) const;

Q_SIGNALS:
    void hoveredRowChanged(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;

    // The row of column 0 at `y` (viewport coordinates), wherever the pointer is across the row.
    QModelIndex rowIndexAt(int y) const;
    // The rectangle of a visible row across the whole viewport (empty when none).
    QRect rowRect(int row) const;

private:
    void setHoveredRow(int row);
    void followPointerAfterRowsMoved();
    void setDropTargetRow(int row);
    // Repaints the two rows (-1: none).
    void updateRows(int old, int row);
    void validateDrag(QDragMoveEvent *event);

    QVOutlineViewDelegate *m_outlineDelegate = nullptr;
    int m_hoveredRow = -1;
    int m_clickedRow = -1;
    int m_dropTargetRow = -1;
};
