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

private:
    void setHoveredRow(int row);

    QVOutlineViewDelegate *m_outlineDelegate = nullptr;
    int m_hoveredRow = -1;
};
