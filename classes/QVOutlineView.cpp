/*
 * Forwards the events to QTreeView unchanged and answers the row questions with fixed values: -1,
 * an invalid index and a count of 0.
 */
#include "QVOutlineView.h"

// Placeholder until the view's behaviour lands.
QVOutlineView::QVOutlineView(QWidget *parent) : QTreeView(parent) {}
int QVOutlineView::rowForIndex(const QModelIndex &) const { return -1; }
QModelIndex QVOutlineView::indexForRow(int) const { return {}; }
int QVOutlineView::numberOfRows() const { return 0; }
void QVOutlineView::mousePressEvent(QMouseEvent *event) { QTreeView::mousePressEvent(event); }
void QVOutlineView::mouseMoveEvent(QMouseEvent *event) { QTreeView::mouseMoveEvent(event); }
void QVOutlineView::leaveEvent(QEvent *event) { QTreeView::leaveEvent(event); }
void QVOutlineView::keyPressEvent(QKeyEvent *event) { QTreeView::keyPressEvent(event); }
void QVOutlineView::dragEnterEvent(QDragEnterEvent *event) { QTreeView::dragEnterEvent(event); }
void QVOutlineView::dragMoveEvent(QDragMoveEvent *event) { QTreeView::dragMoveEvent(event); }
void QVOutlineView::dragLeaveEvent(QDragLeaveEvent *event) { QTreeView::dragLeaveEvent(event); }
void QVOutlineView::dropEvent(QDropEvent *event) { QTreeView::dropEvent(event); }
// Stores the row as given, without a range check; -1 stands for no row.
void QVOutlineView::setHoveredRow(int row) { m_hoveredRow = row; }
