/*
 * Routes the presses, right clicks and chosen keys of a row-selecting table to a delegate, and
 * lets QTableView handle part of the rest. Each call checks the delegate pointer first, so the
 * table also works without one. Left presses go through tellPress() before the standard selection
 * code. A right press is swallowed, and the context-menu request that follows settles the
 * selection and asks for the menu. Keys act on the rows selected when the key arrives.
 */
#include "KWTableView.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

KWTableView::KWTableView(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Without a model there is no selection model, and the list is empty. selectedRows() follows the
// order of the selection ranges, not of the rows, so the sort is what gives the delegate its
// ascending numbers.
QList<int> KWTableView::selectedRowIndexes() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool KWTableView::isGroupRow(int row)
{
    return m_delegate.get() && m_delegate.get()->tableViewIsGroupRow(this, row);
}

// A press below the last row gives rowAt() -1 and is not reported.
void KWTableView::tellPress(const QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0 && event->button() == Qt::LeftButton && m_delegate.get()) {
        if (isGroupRow(row))
            m_delegate.get()->tableViewClickGroupRow(this, {row});
        else
            m_delegate.get()->tableViewClickNomalRow(this, {row});
    }
}

// The delegate hears of the press before the standard handling changes the selection.
void KWTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;   // no selection change: the context menu decides
    tellPress(event);
    QTableView::mousePressEvent(event);
}

void KWTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    tellPress(event);
    QTableView::mouseDoubleClickEvent(event);
}

// Both "no menu" answers of the delegate, an empty optional and a null pointer, end as null here.
QMenu *KWTableView::menuForEvent(const QPoint &position)
{
    const int row = rowAt(position.y());
    if (row < 0 || isGroupRow(row))
        return nullptr;
    QList<int> rows = selectedRowIndexes();
    // A right click inside the selection keeps it; outside, it replaces it. With rows 2 and 5
    // selected, a click on 5 passes {2, 5} on, and a click on 7 selects and passes {7}. This
    // happens even without a delegate.
    if (!rows.contains(row)) {
        selectionModel()->select(model()->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        rows = {row};
    }
    if (!m_delegate.get())
        return nullptr;
    m_delegate.get()->tableViewRightClickRows(this, rows);
    return m_delegate.get()->tableViewMenuForRows(this, rows).value_or(nullptr);
}

void KWTableView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() != QContextMenuEvent::Mouse) {
        event->ignore();
        return;
    }
    // popup() returns at once, so the menu has to outlive this call.
    if (QMenu *menu = menuForEvent(event->pos()))
        menu->popup(event->globalPos());
    // Accepted even when there is no menu, so the request does not travel on to the parent widget.
    event->accept();
}

void KWTableView::keyPressEvent(QKeyEvent *event)
{
    const QList<int> rows = selectedRowIndexes();
    const int key = event->key();
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Answers false without a delegate, so P, Down and Up then fall through to the standard
    // handling.
    const auto answered = [this](bool (KWTableViewDelegate::*operation)()) {
        return m_delegate.get() && (m_delegate.get()->*operation)();
    };
    switch (key) {
    case Qt::Key_P:
        if (answered(&KWTableViewDelegate::tableViewPKeyPressed))
            return;
        break;
    case Qt::Key_Return:
        if (m_delegate.get())
            m_delegate.get()->tableViewEnterKeyPressedOnRow(this, rows);
        return;
    case Qt::Key_Space:
        if (m_delegate.get())
            m_delegate.get()->tableViewBlankKeyPressedOnRow(this, rows);
        return;
    case Qt::Key_Left:
        // The answer is dropped on purpose of the return below: Left ends here whether or not the
        // delegate took it.
        answered(&KWTableViewDelegate::tableViewLeftArrowKeyPressed);
        return;
    case Qt::Key_Down:
        if (answered(&KWTableViewDelegate::tableViewDownArrowKeyPressed))
            return;
        break;
    case Qt::Key_Up:
        if (answered(&KWTableViewDelegate::tableViewUpArrowKeyPressed))
            return;
        break;
    case Qt::Key_F:
        if (control) {
            answered(&KWTableViewDelegate::tableViewFoldSectionTriggered);
            return;
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        answered(&KWTableViewDelegate::tableViewDeleteKeyPressed);
        return;
    case Qt::Key_E:
        if (control) {
            if (m_delegate.get())
                m_delegate.get()->tableViewEditItemOnRow(this, rows);
            return;
        }
        break;
    default:
        break;
    }
    const bool ownKey = key == Qt::Key_P || key == Qt::Key_Down || key == Qt::Key_Up;
    // With the flag set, plain F or E and the keys of the default case stop here, while an untaken
    // P, Down or Up still goes on.
    if (m_ignoreUselessKeyDownEvent && !ownKey)
        return;
    QTableView::keyPressEvent(event);
}
