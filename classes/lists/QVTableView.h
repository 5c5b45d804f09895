#pragma once

#include "KWDelegatePointer.h"
#include "KWTableView.h"
#include "QVIndexPath.h"
#include "QVTableSections.h"
#include "QVTableViewDelegate.h"

#include <QPointer>
#include <optional>

class QAbstractItemDelegate;
class QPixmap;
class QVTableFlatModel;

// A list divided into sections (the groups of a list) on one flat Qt model (QVTableFlatModel):
// each section an optional header row, then its item rows. It keeps the sections' row counts,
// translates between flat rows and index paths and tells its view delegate everything in
// sections and rows. Every row is painted, no widget per row: an item row's card
// (QVTaskRowView: fill, corners after its place in the section, selection tint), then its content
// through the cell delegate; a header row through the header delegate (QVGroupRowView draws
// nothing behind it). Both hooks default to a plain painting of the title.
//
// The view is as tall as its rows in its page's scroll area and never scrolls itself; only the
// rows in view are painted. It takes every key itself: Qt's keyboard search, activation on Return
// and selection on Space stay off. Ctrl+F is left to the window (its search field); the fold key
// is Ctrl+Shift+F. A header row folds and unfolds by its fold button or the click area right of
// it, or by the fold key on the selected row's section.
class QVTableView : public KWTableView, public KWTableViewDelegate
{
    Q_OBJECT
public:
    explicit QVTableView(QWidget *parent = nullptr);
    ~QVTableView() override;

    QVTableViewDelegate *viewDelegate() const { return m_viewDelegateHolder.get(); }
    // Not owned; a QObject delegate is forgotten once destroyed, any other is cleared by its owner
    // before it goes away.
    void setViewDelegate(QVTableViewDelegate *delegate) { m_viewDelegateHolder.set(delegate); }
    // The painters of header rows and of item rows' content, given the flat model's index and the
    // cell's rectangle (the row less the spacing between rows); not owned. Null: the plain one.
    void setHeaderDelegate(QAbstractItemDelegate *delegate);
    void setCellDelegate(QAbstractItemDelegate *delegate);
    QAbstractItemDelegate *headerDelegate() const;
    QAbstractItemDelegate *cellDelegate() const;

    QVTableFlatModel *flatModel() const { return m_model; }
    const QVTableSections &sections() const;
    bool isGrouped() const { return sections().isGrouped(); }

    QVIndexPath rowIndexToIndexPath(qint64 flatRow) const { return sections().rowIndexToIndexPath(flatRow); }
    qint64 indexPathToRowIndex(const QVIndexPath &path) const { return sections().indexPathToRowIndex(path); }

    // ---- Selection ----
    // Selected item rows, ascending; headers never.
    QList<QVIndexPath> selectedRowIndexPaths() const;
    // The current row when selected, else the lowest selected one; none without an item row.
    std::optional<QVIndexPath> selectedRowIndex() const;
    bool isSelectedRowAtIndexPath(const QVIndexPath &path) const;
    void selectRowAtIndexPath(const std::optional<QVIndexPath> &path);
    void selectRowsWithIndexPaths(const QList<QVIndexPath> &paths);
    void deselectRowAtIndexPath(const std::optional<QVIndexPath> &path);
    // Scrolls the page's scroll area (the nearest one around the view) to show the row.
    void scrollRowToVisibleAtIndexPath(const QVIndexPath &path);

    // ---- Geometry ----
    // Height of a row, spacing left out: the delegate's, 36 when it does not answer.
    int rowHeightOfIndexPath(const QVIndexPath &path) const;
    // Counts the rows afresh (a reload when the client's counts differ from the table's) and adds
    // their heights and spacing; 0 when empty.
    double totalHeightForAllItems();
    // The row at a point of the viewport; none below the rows.
    std::optional<QVIndexPath> indexPathAt(const QPoint &position) const;
    // A row's rectangle in the viewport (empty when there is none).
    QRect rectOfRowAtIndexPath(const QVIndexPath &path) const;
    // The content of a row inside its rectangle: the 2 units of spacing between rows left out.
    static QRect cellRect(const QRect &rowRect);
    // Inside a header row's rectangle: the 24-unit band at its bottom that holds the fold button
    // (12 x 12, 8 down) and the title; the click area is the band right of the button.
    static QRect headerBand(const QRect &rowRect);
    static QRect foldButtonRect(const QRect &rowRect);
    static QRect foldClickArea(const QRect &rowRect);
    // A header's text: the title, followed by the count (" (3)") when it is shown.
    static QString headerTitle(const QString &title, bool showsCount, qint64 count);

    // ---- Updates (the view delegate already answers the new counts) ----
    void reloadData();
    void insertSections(qint64 first, qint64 last);
    void deleteSections(qint64 first, qint64 last);
    void reloadSections(qint64 first, qint64 last);
    // Paths one at a time in order, each in the numbering after the earlier ones.
    void insertRowsAtIndexPaths(const QList<QVIndexPath> &paths);
    // Paths one at a time from the last to the first.
    void deleteRowsAtIndexPaths(const QList<QVIndexPath> &paths);
    void reloadRowsAtIndexPaths(const QList<QVIndexPath> &paths);
    // Repaints a row's card (its corners follow its place).
    void reloadRowViewAtIndexPath(const QVIndexPath &path);
    // Within one section.
    void moveRowAtIndexPath(const QVIndexPath &from, const QVIndexPath &to);

    // ---- Folding ----
    // Folds an open section or unfolds a folded one, as its fold button does.
    void toggleSectionFold(qint64 section);

    // ---- Drops ----
    // Where a drop at a viewport point is proposed: above the flat row (`onRow` false; the row
    // count below the rows) or onto it, Qt's margins of a quarter row deciding.
    struct DropProposal
    {
        qint64 flatRow = 0;
        bool onRow = false;
    };
    DropProposal proposedDropAt(const QPoint &position) const;
    // The index path a proposed drop goes to: shifted by one row when this table's own drag
    // started above it (`fromThisTable`).
    QVIndexPath dropIndexPath(qint64 proposedFlatRow, bool fromThisTable) const;
    // The flat rows of this table's last drag.
    const QList<qint64> &draggingRows() const { return m_draggingRows; }
    // ---- The pointer ----
    // Where the pointer is over the viewport (none once it left), and where the left button went
    // down on a row's spot while it is held (given by the view delegate that took that press,
    // forgotten at the release). The cell delegate paints the spots under them hovered, pressed.
    std::optional<QPoint> pointerPosition() const { return m_pointer; }
    std::optional<QPoint> pressedSpotPosition() const { return m_pressedSpot; }
    void setPressedSpotPosition(const QPoint &position);

    // The picture a drag of these flat item rows carries: each row's cell on the drag colour
    // (0xFAFAF9) with its content as the cell delegate paints it, the cells placed as in the
    // table; `bounds` (when given) receives the part of the viewport it shows. Null for no row.
    QPixmap dragPicture(const QList<qint64> &rows, QRect *bounds = nullptr) const;
    // Where the pointer, `pressX` into the picture, holds it: the picture hangs below the pointer
    // by more than half the tallest dragged row, clear of the drop line (which lies at most that
    // far from the pointer) that an opaque picture would hide without a compositor.
    static QPoint dragPictureHotSpot(int pressX, int tallestRow);

Q_SIGNALS:
    // A double click on an item row (the table's double action).
    void rowDoubleClicked(const QVIndexPath &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;

    // KWTableViewDelegate: the keys and clicks of the base, translated for the view delegate.
    bool tableViewIsGroupRow(KWTableView *table, int row) override;
    bool tableViewFoldSectionTriggered() override;
    bool tableViewDeleteKeyPressed() override;
    bool tableViewLeftArrowKeyPressed() override;
    bool tableViewPKeyPressed() override;
    bool tableViewEditItemOnRow(KWTableView *table, const QList<int> &rows) override;
    void tableViewClickGroupRow(KWTableView *table, const QList<int> &rows) override;
    bool tableViewEnterKeyPressedOnRow(KWTableView *table, const QList<int> &rows) override;
    bool tableViewBlankKeyPressedOnRow(KWTableView *table, const QList<int> &rows) override;
    std::optional<QMenu *> tableViewMenuForRows(KWTableView *table, const QList<int> &rows) override;

private:
    class RowPainter;

    std::optional<QVIndexPath> itemPathOfRow(qint64 flatRow) const;
    // The item path of the lowest of `rows`, none when it is a header or there is none.
    std::optional<QVIndexPath> lowestItemPath(const QList<int> &rows) const;
    void updateRowHeights(int first, int last);
    // A left press on a header row: the delegate hears of it, the fold button and click area fold.
    bool pressHeader(QMouseEvent *event);
    void validateDrag(QDragMoveEvent *event);
    void setDropIndicatorRow(qint64 row);

    QVTableFlatModel *m_model = nullptr;
    RowPainter *m_painter = nullptr;
    KWDelegatePointer<QVTableViewDelegate> m_viewDelegateHolder;
    QPointer<QAbstractItemDelegate> m_headerDelegate;
    QPointer<QAbstractItemDelegate> m_cellDelegate;
    QList<qint64> m_draggingRows;
    qint64 m_dropIndicatorRow = -1;
    std::optional<QPoint> m_pointer;
    std::optional<QPoint> m_pressedSpot;
    // Repaints the row under a viewport point (nothing for none).
    void updateRowAt(const std::optional<QPoint> &position);
};
