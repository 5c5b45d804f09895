#include "QVOutlineView.h"

#include "KWColor.h"
#include "QVDragEntry.h"
#include "QVTableDragData.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>

#include <utility>

namespace {

// The frame drawn around the row a drag would be dropped on.
constexpr quint64 dropTargetColor = 0x3C89C6;

} // namespace

QVOutlineView::QVOutlineView(QWidget *parent)
    : QTreeView(parent)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // What may be dropped is the delegate's decision, whatever the drag carries.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Menus come from the delegate on the right press; the platform's context menu event that
    // follows goes nowhere, not to the windows around the view.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QModelIndex QVOutlineView::rowIndexAt(int y) const
{
    const QModelIndex index = indexAt(QPoint(qMax(0, columnViewportPosition(0)), y));
    return index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
}

namespace {

// The first visible row of the view: the first top-level row that is not hidden.
QModelIndex firstVisibleIndex(const QTreeView &view)
{
    const QAbstractItemModel *model = view.model();
    if (!model)
        return {};
    const int count = model->rowCount(view.rootIndex());
    for (int row = 0; row < count; ++row) {
        if (!view.isRowHidden(row, view.rootIndex()))
            return model->index(row, 0, view.rootIndex());
    }
    return {};
}

} // namespace

int QVOutlineView::rowForIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model())
        return -1;
    const QModelIndex wanted = index.siblingAtColumn(0);
    int row = 0;
    for (QModelIndex at = firstVisibleIndex(*this); at.isValid(); at = indexBelow(at), ++row) {
        if (at == wanted)
            return row;
    }
    return -1;
}

QModelIndex QVOutlineView::indexForRow(int row) const
{
    if (row < 0)
        return {};
    QModelIndex at = firstVisibleIndex(*this);
    for (int i = 0; i < row && at.isValid(); ++i)
        at = indexBelow(at);
    return at;
}

int QVOutlineView::numberOfRows() const
{
    int count = 0;
    for (QModelIndex at = firstVisibleIndex(*this); at.isValid(); at = indexBelow(at))
        ++count;
    return count;
}

QRect QVOutlineView::rowRect(int row) const
{
    const QModelIndex index = indexForRow(row);
    if (!index.isValid())
        return {};
    const QRect cell = visualRect(index);
    return QRect(0, cell.y(), viewport()->width(), cell.height());
}

void QVOutlineView::updateRows(int old, int row)
{
    if (old >= 0)
        viewport()->update(rowRect(old));
    if (row >= 0)
        viewport()->update(rowRect(row));
}

void QVOutlineView::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    updateRows(std::exchange(m_hoveredRow, row), row);
    Q_EMIT hoveredRowChanged(row);
}

void QVOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = event->button() == Qt::RightButton ? rowIndexAt(event->position().toPoint().y())
                                                                  : QModelIndex();
    if (!index.isValid()) {
        QTreeView::mousePressEvent(event);
        return;
    }
    // A right press over a row asks for that row's menu; the selection stays as it is.
    event->accept();
    const int row = rowForIndex(index);
    if (!m_outlineDelegate)
        return;
    m_clickedRow = row;
    QMenu *menu = m_outlineDelegate->outlineViewMenuForRows(this, {row});
    if (!menu || menu->isEmpty()) {
        delete menu;
        m_clickedRow = -1;
        return;
    }
    // The menu's actions run right after it has hidden; it goes, and the clicked row is
    // forgotten, once they have run.
    if (!menu->parent())
        menu->setParent(this, menu->windowFlags());
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        menu->deleteLater();
        // A menu may run its commands from the event loop, queued after this: the row is
        // forgotten after them, two turns later.
        QMetaObject::invokeMethod(this, [this] {
            QMetaObject::invokeMethod(this, [this] { m_clickedRow = -1; }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    });
    menu->popup(event->globalPosition().toPoint());
}

void QVOutlineView::mouseMoveEvent(QMouseEvent *event)
{
    setHoveredRow(rowForIndex(rowIndexAt(event->position().toPoint().y())));
    QTreeView::mouseMoveEvent(event);
}

void QVOutlineView::leaveEvent(QEvent *event)
{
    setHoveredRow(-1);
    QTreeView::leaveEvent(event);
}

bool QVOutlineView::viewportEvent(QEvent *event)
{
    // Leaving the rows for a scroll bar leaves the view's viewport, not the view.
    if (event->type() == QEvent::Leave)
        setHoveredRow(-1);
    return QTreeView::viewportEvent(event);
}

// After a scroll, an expansion or a reload the rows move under a pointer that stood still. The
// row is looked up once the view has laid its rows out again.
void QVOutlineView::followPointerAfterRowsMoved()
{
    if (!viewport()->underMouse())
        return;
    QTimer::singleShot(0, this, [this] {
        if (viewport()->underMouse())
            setHoveredRow(rowForIndex(rowIndexAt(viewport()->mapFromGlobal(QCursor::pos()).y())));
    });
}

void QVOutlineView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    followPointerAfterRowsMoved();
}

void QVOutlineView::updateGeometries()
{
    QTreeView::updateGeometries();
    followPointerAfterRowsMoved();
}

void QVOutlineView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Right && m_outlineDelegate && m_outlineDelegate->outlineViewRightArrowKeyPressed(this)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

QModelIndex QVOutlineView::dropIndexAt(const QPoint &position) const
{
    if (!viewport()->rect().contains(position))
        return {};
    const QModelIndex index = rowIndexAt(position.y());
    if (!index.isValid())
        return {};
    // Near a row's top or bottom edge the pointer stands between two rows (the margin of Qt's
    // own drop indicator).
    const QRect cell = visualRect(index);
    const int margin = qBound(2, qRound(qreal(cell.height()) / 5.5), 12);
    if (position.y() - cell.top() < margin || cell.bottom() - position.y() < margin)
        return {};
    return index;
}

void QVOutlineView::setDropTargetRow(int row)
{
    if (row != m_dropTargetRow)
        updateRows(std::exchange(m_dropTargetRow, row), row);
}

void QVOutlineView::validateDrag(QDragMoveEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = dropIndexAt(position);
    if (m_outlineDelegate && m_outlineDelegate->outlineViewValidateDrop(this, event->mimeData(), index)) {
        event->acceptProposedAction();
        setDropTargetRow(rowForIndex(index));
    } else {
        event->ignore();
        setDropTargetRow(-1);
    }
    // Near the top or bottom edge the rows scroll by, as in Qt's own views.
    const QRect area = viewport()->rect();
    if (hasAutoScroll()
        && (position.y() - area.top() < autoScrollMargin() || area.bottom() - position.y() < autoScrollMargin()))
        startAutoScroll();
}

void QVOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    setState(DraggingState);
    validateDrag(event);
    keepDragOfOwnItems(event);
}

void QVOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    validateDrag(event);
}

void QVOutlineView::dragLeaveEvent(QDragLeaveEvent *event)
{
    stopAutoScroll();
    setState(NoState);
    setDropTargetRow(-1);
    event->accept();
}

void QVOutlineView::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    setState(NoState);
    setDropTargetRow(-1);
    const QModelIndex index = dropIndexAt(event->position().toPoint());
    // The dropped data read once: from another program each read is a round trip to it, and
    // that program may let go of its data after the first one. Rows dragged from one of our own
    // lists are taken as they are: their items are not among the formats.
    QMimeData copy;
    const QMimeData *dropped = event->mimeData();
    if (!qobject_cast<const QVTableDragData *>(dropped)) {
        if (dropped) {
            for (const QString &format : dropped->formats())
                copy.setData(format, dropped->data(format));
        }
        dropped = &copy;
    }
    // Only where the drag would have been taken; the delegate may refuse it still.
    const bool taken = m_outlineDelegate && m_outlineDelegate->outlineViewValidateDrop(this, dropped, index)
                       && m_outlineDelegate->outlineViewAcceptDrop(this, dropped, index);
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
}

void QVOutlineView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (m_dropTargetRow < 0)
        return;
    const QRect row = rowRect(m_dropTargetRow);
    if (row.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(KWColorFromRGB(dropTargetColor), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(row).adjusted(2, 1, -2, -1), 4, 4);
}
