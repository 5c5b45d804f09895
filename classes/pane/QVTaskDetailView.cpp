/*
 * Shows one task as a card, from the top: drag bar and check box, title, notes, linked notes and a
 * table of subtask rows. resetTask() rebuilds the texts and then either replaces the table or,
 * while a row of the same task is being edited, keeps that row's cell and renews the others.
 * m_subtasks, m_rowHeights and m_cells describe the rows by a common index, so a row added,
 * removed or moved must change in all three. QVSubtaskTable only turns mouse and drag events into
 * row numbers and asks this view what they mean. Unless the task is trashed or archived, the last
 * row is a blank one for adding.
 */
#include "QVTaskDetailView.h"

#include "KWFont.h"
#include "KWImage.h"
#include "Media.h"
#include "QVEvernotesView.h"
#include "QVAlertUtils.h"
#include "QVBizManualSort.h"
#include "QVBizSubTask.h"
#include "QVBizTaskState.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVTextLinkifier.h"
#include "QVStringFormat.h"
#include "TaskLocalAttachment.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QUuid>

#include <algorithm>

namespace {

QColor grey(int value)
{
    return QColor(value, value, value);
}

} // namespace

// ---- Text blocks ----

void QVDetailTextView::setPlainContent(const QString &text, const QFont &font, const QColor &colour,
                                       int lineSpacing, int width)
{
    KWTextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = colour;
    attributes.shadow = KWShadow{Qt::white};
    KWParagraphStyle paragraph;
    paragraph.lineSpacing = lineSpacing;
    attributes.paragraphStyle = paragraph;
    setPlainLinkedText(text, attributes);
    // The height is asked for the same width the view gets, since wrapping depends on it.
    resize(width, heightForText(width));
}

// Replaces the first "[title]" by a link that reads just the title: "see [plan.txt]" becomes "see
// plan.txt". As the brackets go, a second attachment with the same title finds the next
// occurrence. False means an empty title or no match.
bool QVDetailTextView::linkBracketedTitle(const QString &title, const QString &address)
{
    if (title.isEmpty())
        return false;
    QTextCursor found = document()->find(QStringLiteral("[%1]").arg(title), 0, QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return false;
    // Starts from the format already at that place, so whatever the link format does not set, such
    // as the font size, stays as in the text around it.
    QTextCharFormat link = found.charFormat();
    link.merge(QVTextLinkifier::defaultLinkFormat());
    link.setAnchor(true);
    link.setAnchorHref(address);
    // The cursor returned by find() has the match selected, so inserting replaces the brackets
    // along with the title.
    found.insertText(title, link);
    return true;
}

// ---- Subtask table ----

QVSubtaskTable::QVSubtaskTable(QVTaskDetailView *view, QWidget *parent)
    : QWidget(parent), m_view(view), m_token(QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
    // The random token made above goes into the drag data. draggedIndex() compares it, so a row
    // can only be dropped on the table it came from, not on another card or on a table rebuilt
    // since.
    setAcceptDrops(true);
}

// Only y counts. A row's height includes the gap of 2 under its cell, so a point in the gap still
// belongs to the row above it. Below the last row the result is -1.
int QVSubtaskTable::rowAt(const QPoint &point) const
{
    int top = 0;
    const QList<int> heights = m_view->rowHeights();
    for (qsizetype i = 0; i < heights.size(); ++i) {
        if (point.y() >= top && point.y() < top + heights[i])
            return int(i);
        top += heights[i];
    }
    return -1;
}

// Gives the boundary a drop would go to, from 0 to the number of rows: the upper half of a row
// means before it, the lower half after it. With heights 36 and 50, y 17 gives 0, y 18 gives 1 and
// y 61 gives 2.
int QVSubtaskTable::proposedRowAt(int y) const
{
    int top = 0;
    const QList<int> heights = m_view->rowHeights();
    for (qsizetype i = 0; i < heights.size(); ++i) {
        if (y < top + heights[i] / 2)
            return int(i);
        top += heights[i];
    }
    return int(heights.size());
}

void QVSubtaskTable::mousePressEvent(QMouseEvent *event)
{
    m_pressPoint = event->position().toPoint();
    // Any other button sets -1, which keeps mouseMoveEvent() from starting a drag.
    m_pressRow = event->button() == Qt::LeftButton ? rowAt(m_pressPoint) : -1;
    QWidget::mousePressEvent(event);
}

void QVSubtaskTable::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressRow < 0 || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    const int row = m_pressRow;
    // Cleared first, so one press starts at most one drag however far the pointer goes on moving.
    m_pressRow = -1;
    // Null for the add row, which has no uuid and cannot be dragged.
    QMimeData *data = m_view->mimeDataForRow(row);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (QVSubtaskCellView *cell = m_view->cellAt(row)) {
        drag->setPixmap(cell->dragImage());
        drag->setHotSpot(dragPictureHotSpot(m_pressPoint.x() - cell->x(), m_view->rowHeights()));
    }
    // The drag owns the data by now. exec() returns only when the drag is over, and a drop may
    // have moved the rows by then, so neither row nor cell is used after it.
    drag->exec(Qt::MoveAction);
}

// A negative y places the picture below the pointer. The pointer is at most about half a row away
// from the boundary it proposes, so the tallest row decides: with 50 the picture starts 29 below
// the pointer and leaves the drop line in view.
QPoint QVSubtaskTable::dragPictureHotSpot(int pressX, const QList<int> &rowHeights)
{
    // A drop line is 2 high and drawn 1 above the boundary.
    constexpr int kClearance = 4;
    const int tallest = rowHeights.isEmpty() ? 0 : *std::max_element(rowHeights.begin(), rowHeights.end());
    return QPoint(pressX, -(tallest / 2 + kClearance));
}

void QVSubtaskTable::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos());
    // Null for the add row, for a locked task and for -1 outside the rows. A menu that is returned
    // has to be deleted here.
    if (QMenu *menu = m_view->menuForRow(row, this)) {
        menu->exec(event->globalPos());
        delete menu;
    }
}

void QVSubtaskTable::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag enter event is also a drag move event in Qt, so entering takes the same check and
    // shows the drop line at once.
    dragMoveEvent(event);
}

void QVSubtaskTable::dragMoveEvent(QDragMoveEvent *event)
{
    const int row = proposedRowAt(event->position().toPoint().y());
    const Qt::DropAction action = m_view->validateDrop(event->mimeData(), row);
    if (action == Qt::IgnoreAction) {
        // -1 tells paintEvent() that there is no line to draw.
        m_dropRow = -1;
        event->ignore();
    } else {
        m_dropRow = row;
        event->setDropAction(action);
        event->accept();
    }
    update();
}

void QVSubtaskTable::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropRow = -1;
    update();
}

void QVSubtaskTable::dropEvent(QDropEvent *event)
{
    m_dropRow = -1;
    update();
    const int row = proposedRowAt(event->position().toPoint().y());
    // Asked again, as the rows or the task's state may have changed since the last move event.
    if (m_view->validateDrop(event->mimeData(), row) == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Taken after this event: the drop may rebuild the rows under the pointer.
    m_view->acceptDrop(event->mimeData(), row);
}

void QVSubtaskTable::paintEvent(QPaintEvent *)
{
    if (m_dropRow < 0)
        return;
    int y = 0;
    const QList<int> heights = m_view->rowHeights();
    for (int i = 0; i < m_dropRow && i < heights.size(); ++i)
        y += heights[i];
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x4A, 0x90, 0xD9), 2));
    // For boundary 0 the line would lie at -1, outside the widget; qMax() keeps it at 1. With
    // heights 36 and 50, boundary 1 draws it at 35.
    painter.drawLine(28, qMax(1, y - 1), width() - 4, qMax(1, y - 1));
}

// ---- Detail view ----

QVTaskDetailView::QVTaskDetailView(const QRect &frame, QWidget *parent) : QVTaskDetailPart(parent)
{
    setGeometry(frame);
    // Made here and not with the first task, so setLinkedNotesDelegate() can be called before any
    // task is shown.
    m_linkedNotesView = new QVEvernotesView(this);
    m_linkedNotesView->hide();
}

QVTaskDetailView::~QVTaskDetailView() = default;

QWidget *QVTaskDetailView::linkedNotesView() const
{
    return m_linkedNotesView;
}

void QVTaskDetailView::setViewDelegate(QVTaskDetailPartDelegate *delegate, QVItemEditDelegate *editObserver)
{
    m_delegate = delegate;
    m_editObserver = editObserver;
}

void QVTaskDetailView::setLinkedNotesDelegate(QVLinkedNotesViewDelegate *delegate)
{
    m_linkedNotesView->setDelegate(delegate);
}

void QVTaskDetailView::setHideDragging(bool hide)
{
    // Only stored. The drag bar follows at the next resetTask(), and the check box whenever
    // resetCheckBox() runs.
    m_hideDragging = hide;
}

// A trashed or archived task is read-only: the subtask methods below ask this before they add,
// edit, delete or move a row. Without a task the answer is false.
bool QVTaskDetailView::isLocked() const
{
    return m_task && (m_task->trashed().isValid() || m_task->archived().isValid());
}

bool QVTaskDetailView::hasAddRow() const
{
    return m_task && !isLocked();
}

int QVTaskDetailView::textLeft() const
{
    // QRect::right() is the last column inside, hence the + 1 here and in the other sums. A box at
    // 28 with width 18 has right() 45, so the text starts at 58. Unless the task is trashed, the
    // check box must exist already.
    return m_task && m_task->trashed().isValid() ? 16 : m_checkBox->geometry().right() + 1 + 12;
}

void QVTaskDetailView::refresh()
{
    resetTask(m_task);
}

void QVTaskDetailView::resetTask(const TaskPtr &task)
{
    if (!task)
        return;
    // Has to be compared before m_task is replaced. The subtask of the add row belongs to the task
    // shown, so it survives a refresh but not a change of task.
    const bool same = m_task && m_task->isEqual(task.get());
    if (!same)
        m_addedSubtask.reset();
    m_task = task;
    // Taken before the table code below resizes the card, for the report at the end.
    const int oldHeight = height();

    if (!m_dragBar) {
        m_dragBar = new QVDragButton(QRect(10, 24, 6, 24), this);
        m_dragBar->setButtonCursor(QCursor(Qt::OpenHandCursor));
        m_dragBar->setViewDelegate(this);
    }
    m_dragBar->setVisible(!m_hideDragging && !m_task->trashed().isValid());

    if (!m_checkBox) {
        m_checkBox = new QVImageCheckBox(this);
        // The parts are placed from each other: the drag bar ends at 16, so the box starts at 28,
        // and the text starts from the box.
        m_checkBox->setGeometry(m_dragBar->geometry().right() + 1 + 12, 26, 18, 18);
        connect(m_checkBox, &QAbstractButton::clicked, this, &QVTaskDetailView::completeOrUncompleteTask);
    }
    // Has to come before textLeft(), which reads the position set here.
    resetCheckBox();

    const int x = textLeft();
    const int textWidth = width() - x - 20;
    delete m_titleView;
    m_titleView = new QVDetailTextView(this);
    m_titleView->move(x, 26);
    const QVLinkOpener::Origin origin = QVLinkOpener::originOfTask(*m_task);
    m_titleView->setLinkOrigin(origin);
    m_titleView->setPlainContent(m_task->title(), KWFont::boldSystemFontOfSize(16), grey(0x22), 10, textWidth);
    m_titleView->show();

    delete m_notesView;
    // Stays null for a task without notes; lowestTextPart() tells by this whether there are any.
    m_notesView = nullptr;
    if (!m_task->notes().isEmpty()) {
        m_notesView = new QVDetailTextView(this);
        m_notesView->setLinkOrigin(origin);
        m_notesView->move(x, m_titleView->geometry().bottom() + 1 + 40);
        m_notesView->setPlainContent(m_task->notes(), KWFont::systemFontOfSize(14), grey(0x44), 8, textWidth);
        for (const TaskLocalAttachmentPtr &attachment : m_task->localAttachments())
            if (attachment)
                m_notesView->linkBracketedTitle(attachment->title(), attachment->linkURL());
        // Measured again, because the links have taken the brackets out of the text and lines may
        // wrap differently.
        m_notesView->sizeToFit();
        m_notesView->show();
    }

    QVEvernotesView *linked = m_linkedNotesView;
    const QList<MediaPtr> notes = m_task->mediasWithType(1);
    // Hidden unless there are notes to show. lowestTextPart() reads this flag, so it must be
    // settled before the table is placed.
    linked->hide();
    if (!notes.isEmpty()) {
        linked->setNotes(notes);
        const int top = m_notesView ? m_notesView->geometry().bottom() + 1 + 30 : m_titleView->geometry().bottom() + 1 + 40;
        const QSize size = linked->sizeThatFit(textWidth);
        linked->setGeometry(x, top, size.width(), size.height());
        linked->show();
    }

    // A subtask title being typed stays as typed, in its row and editor; the other rows follow
    // the store (a subtask another computer added or removed shows at once).
    if (same && isEditing() && m_table && !isLocked())
        refreshRowsAroundEdit();
    else
        resetSubtaskTable();
    update();
    reportHeight(oldHeight);
}

// The part the subtask table goes under. isHidden() reads the linked notes view's own flag, so the
// answer also holds while the card is not on screen yet.
QWidget *QVTaskDetailView::lowestTextPart() const
{
    return !m_linkedNotesView->isHidden() ? static_cast<QWidget *>(m_linkedNotesView)
           : m_notesView                  ? static_cast<QWidget *>(m_notesView)
                                          : static_cast<QWidget *>(m_titleView);
}

void QVTaskDetailView::placeSubtaskTable()
{
    m_table->move(m_titleView->x() + 4, lowestTextPart()->geometry().bottom() + 1 + 46);
    // The separator lies 15 above the table. Without rows, as in a locked task that has no
    // subtasks, the card ends at 16 above it and leaves the separator out.
    resize(width(), m_subtasks.isEmpty() ? m_table->y() - 16 : m_table->geometry().bottom() + 1 + 15);
}

void QVTaskDetailView::resetCheckBox()
{
    if (m_hideDragging)
        m_checkBox->move(20, m_checkBox->y());
    else
        m_checkBox->move(m_dragBar->geometry().right() + 1 + 12, m_checkBox->y());
    const bool trashed = m_task->trashed().isValid();
    m_checkBox->setVisible(!trashed);
    // Tested before the trashed case. The archived image is set for both states, so the box looks
    // the same whether or not the task was completed.
    if (m_task->archived().isValid()) {
        m_checkBox->setEnabled(false);
        m_checkBox->setImages(QStringLiteral("icon-taskbar-checkbox-archived"), QStringLiteral("icon-taskbar-checkbox-archived"));
        m_checkBox->setChecked(false);
    } else if (trashed) {
        m_checkBox->setEnabled(false);
        m_checkBox->setImages(QStringLiteral("icon-taskbar-checkbox-ori"), QStringLiteral("icon-taskbar-checkbox-completed"));
        m_checkBox->setChecked(m_task->completed().isValid());
    } else {
        m_checkBox->setEnabled(true);
        m_checkBox->setChecked(m_task->completed().isValid());
        m_checkBox->setImages(QStringLiteral("icon-taskbar-checkbox-ori"), QStringLiteral("icon-taskbar-checkbox-completed"));
    }
}

void QVTaskDetailView::resetSubtaskTable()
{
    const int left = m_titleView->x() + 4;
    const int w = width() - left - 20;
    m_subtasks.clear();
    m_rowHeights.clear();
    // Without a database the list stays empty, and an unlocked task shows only its add row.
    if (const auto db = QVDatabase::current())
        m_subtasks = db->dbSubTask().findByTaskId(m_task->uuid(), m_task->repeatNo());
    for (const SubTaskPtr &subtask : std::as_const(m_subtasks))
        m_rowHeights << QVSubtaskCellView::heightOfViewWithSubTask(subtask, w - 28);
    if (hasAddRow()) {
        // Kept from an earlier reset of the same task, so its title is not lost; a blank one is
        // made only if there is none.
        if (!m_addedSubtask) {
            m_addedSubtask = std::make_shared<SubTask>();
            m_addedSubtask->setTitle(QString(""));
        }
        m_subtasks << m_addedSubtask;
        m_rowHeights << (m_addedSubtask->title().isEmpty() ? 36 : QVSubtaskCellView::heightOfViewWithSubTask(m_addedSubtask, w - 28));
    }
    int h = 0;
    for (int rowHeight : std::as_const(m_rowHeights))
        h += rowHeight;

    const QWidget *lowest = lowestTextPart();
    // The old rows go once control is back in the event loop: a reset may come from inside one
    // of their own edits (a host refreshing on a reported change). They report nothing more.
    m_subtaskInEditing.reset();
    // Without a delegate the outgoing cells can no longer reach the lists, which describe the new
    // rows from here on.
    for (QVSubtaskCellView *cell : std::as_const(m_cells))
        cell->setViewDelegate(nullptr);
    m_cells.clear();
    if (m_table) {
        m_table->hide();
        m_table->deleteLater();
    }
    m_table = new QVSubtaskTable(this, this);
    m_table->setGeometry(left, lowest->geometry().bottom() + 1 + 46, w, h);
    // makeCell() reads the table, the subtasks and the heights, so all three have to be ready.
    for (qsizetype i = 0; i < m_subtasks.size(); ++i)
        m_cells << makeCell(int(i));
    layoutRows();
    // Disabling the table disables its cells with it, and Qt sends no mouse input to disabled
    // widgets.
    m_table->setEnabled(!isLocked());
    m_table->show();
    resize(width(), m_subtasks.isEmpty() ? m_table->y() - 16 : m_table->geometry().bottom() + 1 + 15);
}

// Reads the rows from the store again but keeps the cell under edit, so its editor is not
// interrupted. If that row or the database cannot be found, only the positions are renewed.
void QVTaskDetailView::refreshRowsAroundEdit()
{
    const qsizetype editedRow = m_subtasks.indexOf(m_subtaskInEditing);
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (editedRow < 0 || editedRow >= m_cells.size() || !db) {
        placeSubtaskTable();
        return;
    }
    QList<SubTaskPtr> rows = db->dbSubTask().findByTaskId(m_task->uuid(), m_task->repeatNo());
    // The add row is not in the store, so only a subtask with a record is looked for. It is
    // matched by uuid, since the rows just read need not be the same objects, and then swapped for
    // the one being edited so the pointer comparisons below find it.
    if (m_subtaskInEditing != m_addedSubtask) {
        const auto stored = std::find_if(rows.begin(), rows.end(), [this](const SubTaskPtr &subtask) {
            return subtask->uuid() == m_subtaskInEditing->uuid();
        });
        if (stored == rows.end()) {
            // Removed meanwhile: there is nothing left to store the title onto.
            resetSubtaskTable();
            return;
        }
        *stored = m_subtaskInEditing;
    }
    if (hasAddRow() && m_addedSubtask)
        rows << m_addedSubtask;

    QVSubtaskCellView *kept = m_cells[editedRow];
    // While a title is typed, this height follows the editor through
    // subtaskCellViewDidChangeHeight(). Measuring the subtask instead could give a different one.
    const int keptHeight = m_rowHeights[editedRow];
    for (QVSubtaskCellView *cell : std::as_const(m_cells)) {
        if (cell == kept)
            continue;
        cell->setViewDelegate(nullptr);
        cell->hide();
        cell->deleteLater();
    }
    m_subtasks = rows;
    m_rowHeights.clear();
    const int textWidth = m_table->width() - 28;
    for (const SubTaskPtr &subtask : std::as_const(m_subtasks)) {
        if (subtask == m_subtaskInEditing)
            m_rowHeights << keptHeight;
        else if (subtask == m_addedSubtask && subtask->title().isEmpty())
            m_rowHeights << 36;
        else
            m_rowHeights << QVSubtaskCellView::heightOfViewWithSubTask(subtask, textWidth);
    }
    m_cells.clear();
    int tableHeight = 0;
    for (qsizetype i = 0; i < m_subtasks.size(); ++i) {
        // The kept cell goes to the index its subtask has now. If another subtask was added above
        // it, it moves from row 1 to row 2, and layoutRows() puts it there on screen.
        m_cells << (m_subtasks[i] == m_subtaskInEditing ? kept : makeCell(int(i)));
        tableHeight += m_rowHeights[i];
    }
    m_table->resize(m_table->width(), tableHeight);
    layoutRows();
    placeSubtaskTable();
}

QVSubtaskCellView *QVTaskDetailView::makeCell(int row)
{
    // A row with a uuid is a stored subtask wherever it stands. Only a last row without one, in an
    // unlocked task, becomes the add row.
    const bool add = !m_subtasks[row]->uuid().isEmpty() ? false : hasAddRow() && row == m_subtasks.size() - 1;
    auto *cell = new QVSubtaskCellView(QRect(0, 0, m_table->width(), m_rowHeights[row] - 2),
                                       add ? QVSubtaskCellView::AddRow : QVSubtaskCellView::SubtaskRow, m_table);
    cell->setViewDelegate(this);
    // The task shown decides, also while its new state is not stored yet.
    cell->setSubTask(m_subtasks[row], isLocked());
    cell->show();
    return cell;
}

// A cell is 2 lower than its row, which makes the gap: heights 36, 50 and 36 put the cells at 0,
// 36 and 86 with heights 34, 48 and 34.
void QVTaskDetailView::layoutRows()
{
    int top = 0;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->setGeometry(0, top, m_table->width(), m_rowHeights[i] - 2);
        top += m_rowHeights[i];
    }
}

// Takes the new total and moves the card's bottom edge by the same difference. m_rowHeights must
// be up to date before the call, since layoutRows() places the cells from it.
void QVTaskDetailView::setTableHeight(int tableHeight)
{
    const int oldHeight = height();
    const int d = tableHeight - m_table->height();
    m_table->resize(m_table->width(), tableHeight);
    layoutRows();
    resize(width(), oldHeight + d);
    update();
    reportHeight(oldHeight);
}

void QVTaskDetailView::reportHeight(int oldHeight)
{
    if (m_delegate)
        m_delegate->taskDetailViewDidChangeHeight(this, oldHeight, height());
}

int QVTaskDetailView::separatorY() const
{
    return m_table ? m_table->y() - 15 : 0;
}

bool QVTaskDetailView::drawsSeparator() const
{
    return m_table && !m_subtasks.isEmpty();
}

// ---- Deleting ----

QMenu *QVTaskDetailView::menuForRow(int row, QWidget *parent)
{
    if (isLocked() || row < 0 || row >= m_subtasks.size() || m_subtasks[row]->uuid().isEmpty())
        return nullptr;
    auto *menu = new QMenu(QStringLiteral("SubTaskMenu"), parent);
    QAction *remove = menu->addAction(QVLocalizedString("delete"));
    // Holds the subtask and not the row number, because rows may shift while the menu is open. If
    // it has left the list, indexOf() gives -1 and deleteSubtaskAtRow() does nothing.
    connect(remove, &QAction::triggered, this, [this, subtask = m_subtasks[row]] {
        deleteSubtaskAtRow(int(m_subtasks.indexOf(subtask)));
    });
    return menu;
}

void QVTaskDetailView::deleteSubtaskAtRow(int row)
{
    if (isLocked() || row < 0 || row >= m_subtasks.size() || m_subtasks[row]->uuid().isEmpty())
        return;
    const SubTaskPtr subtask = m_subtasks[row];
    // Remembered so that a failed deletion leaves the object, which stays in its row, with the
    // dates it had.
    const QVDate deletedBefore = subtask->deleted();
    const QVDate updatedBefore = subtask->updated();
    if (!QVBizSubTask::sharedInstance().deleteSubTask(subtask)) {
        subtask->setDeleted(deletedBefore);
        subtask->setUpdated(updatedBefore);
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_subtask_change_failed));
        return;
    }
    // Read before the lists shrink, as the table is made lower by it further down.
    const int rowHeight = m_rowHeights[row];
    m_subtasks.removeAt(row);
    m_rowHeights.removeAt(row);
    if (m_subtaskInEditing == subtask)
        m_subtaskInEditing.reset();
    QVSubtaskCellView *cell = m_cells.takeAt(row);
    cell->hide();
    cell->deleteLater();
    setTableHeight(m_table->height() - rowHeight);
    // One remaining row next to an add row means the last real subtask is gone. Only then is the
    // edit announced from here; adding does the same for the first one.
    if (m_subtasks.size() == 1 && hasAddRow())
        actorDidEditTask(this, m_task, EditTypeSubtaskDeleted);
}

// ---- Editing ----

bool QVTaskDetailView::subtaskCellViewShouldBeginEdit(QVSubtaskCellView *, const SubTaskPtr &subtask)
{
    if (isLocked())
        return false;
    // refreshRowsAroundEdit() finds the row to keep by this pointer.
    m_subtaskInEditing = subtask;
    return true;
}

void QVTaskDetailView::subtaskCellViewDidChangeHeight(QVSubtaskCellView *cell, int oldHeight, int newHeight)
{
    const qsizetype row = m_cells.indexOf(cell);
    if (oldHeight == newHeight || row < 0)
        return;
    // Worked out as a difference because a row height holds the gap of 2 besides the cell's own
    // height. A cell no longer in the list was turned away above.
    const int d = newHeight - oldHeight;
    m_rowHeights[row] += d;
    setTableHeight(m_table->height() + d);
}

void QVTaskDetailView::subtaskCellViewDidEditSubtask(QVSubtaskCellView *cell, const SubTaskPtr &subtask)
{
    m_subtaskInEditing.reset();
    const qsizetype row = m_cells.indexOf(cell);
    if (!subtask || subtask->title().isEmpty() || row < 0 || isLocked())
        return;
    if (subtask->title().size() > QVSubtaskTitleEditor::maxLength) {
        QVAlertUtils::alertWithMessage(
            QVStringWithFormat(QVLocalizedString("limits_title_max_length_formatter"), {QVSubtaskTitleEditor::maxLength}));
        return;
    }
    // A subtask without a uuid comes from the add row and has to be tied to the task, and to its
    // repeat number, before it is saved.
    const bool adding = subtask->uuid().isEmpty();
    if (adding) {
        subtask->setTaskId(m_task->uuid());
        subtask->setRepeatNo(m_task->repeatNo());
    }
    if (!QVBizSubTask::sharedInstance().saveSubTask(subtask)) {
        if (!adding) {
            // The row shows the stored title again.
            if (const auto db = QVDatabase::current())
                if (const SubTaskPtr stored = db->dbSubTask().findById(subtask->uuid()))
                    subtask->setTitle(stored->title());
            cell->setSubTask(subtask, isLocked());
        }
        QVAlertUtils::alertWithMessage(QVLocalizedString(lskey_subtask_change_failed));
        return;
    }
    const int w = m_table->width() - 28;
    if (!adding) {
        const int newHeight = QVSubtaskCellView::heightOfViewWithSubTask(subtask, w);
        cell->setSubTask(subtask, isLocked());
        // With an unchanged height the rows stay where they are and nothing is reported.
        if (newHeight != m_rowHeights[row]) {
            const int d = newHeight - m_rowHeights[row];
            m_rowHeights[row] = newHeight;
            setTableHeight(m_table->height() + d);
        }
        return;
    }
    // The saved subtask takes a row of its own above the add row, which goes on with a blank one.
    const int savedHeight = QVSubtaskCellView::heightOfViewWithSubTask(subtask, w);
    m_rowHeights[row] = savedHeight;
    m_addedSubtask = std::make_shared<SubTask>();
    m_addedSubtask->setTitle(QString(""));
    m_subtasks << m_addedSubtask;
    m_rowHeights << 36;
    // An empty place is made first because makeCell() works by index. With rows A, B and the add
    // row, saving C at row 2 gives A, B, C and a new add row: the new cell takes index 2, and the
    // cell just typed in slides to 3.
    m_cells.insert(row, nullptr);
    m_cells[row] = makeCell(int(row));
    cell->setSubTask(m_addedSubtask, false);
    // The reused cell counts as being edited, so a refresh coming now keeps it for the next title.
    m_subtaskInEditing = m_addedSubtask;
    int h = 0;
    for (int rowHeight : std::as_const(m_rowHeights))
        h += rowHeight;
    // Summed afresh, since the row just saved may have had a taller editor and the new add row
    // comes on top.
    setTableHeight(h);
    // Two rows are the first real subtask and the add row, the counterpart of the check in
    // deleteSubtaskAtRow().
    if (m_subtasks.size() == 2)
        actorDidEditTask(this, m_task, EditTypeSubtaskEdited);
}

// ---- Reordering ----

QMimeData *QVTaskDetailView::mimeDataForRow(int row) const
{
    if (!m_table || row < 0 || row >= m_subtasks.size() || m_subtasks[row]->uuid().isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // The form is token, newline, uuid. The token is the text of a uuid and holds no newline, so
    // draggedIndex() can split at the first one.
    data->setData(subtaskMimeType(), m_table->token() + '\n' + m_subtasks[row]->uuid().toUtf8());
    return data;
}

int QVTaskDetailView::draggedIndex(const QMimeData *data) const
{
    if (!m_table || !data || !data->hasFormat(subtaskMimeType()))
        return -1;
    const QByteArray payload = data->data(subtaskMimeType());
    const qsizetype cut = payload.indexOf('\n');
    if (cut < 0 || payload.left(cut) != m_table->token())
        return -1;
    const QString uuid = QString::fromUtf8(payload.mid(cut + 1));
    if (uuid.isEmpty())
        return -1;
    // Looked up at the time of asking, so the index is right even if rows have shifted since the
    // drag began.
    for (qsizetype i = 0; i < m_subtasks.size(); ++i)
        if (m_subtasks[i]->uuid() == uuid)
            return int(i);
    return -1;
}

Qt::DropAction QVTaskDetailView::validateDrop(const QMimeData *data, int row) const
{
    if (isLocked())
        return Qt::IgnoreAction;
    const int i = draggedIndex(data);
    if (i < 0)
        return Qt::IgnoreAction;
    const qsizetype n = m_subtasks.size();
    // The boundary is counted with the dragged row still in place; r is its index once it has been
    // taken out. The add row must stay last: with A, B, C and the add row, n is 4, so A dragged to
    // boundary 3 gets r 2 and may go there, while boundary 4 gives 3 and is refused, as is
    // dragging the add row itself.
    int r = row > i ? row - 1 : row;
    if (r < 0 || r + 1 == n || r == n || i + 1 == n)
        return Qt::IgnoreAction;
    return Qt::MoveAction;
}

bool QVTaskDetailView::acceptDrop(const QMimeData *data, int row)
{
    if (validateDrop(data, row) == Qt::IgnoreAction)
        return false;
    const int i = draggedIndex(data);
    // The boundaries just above and below the dragged row both leave it where it is. That counts
    // as accepted, without any sorting.
    if (row == i || row - 1 == i)
        return true;
    const int r = row > i ? row - 1 : row;
    m_subtasks.move(i, r);
    m_rowHeights.move(i, r);
    m_cells.move(i, r);
    // Collected after the move, so the items are already in their new order. The add row has no
    // uuid and stays out.
    QList<QVObjectPtr> items;
    for (const SubTaskPtr &subtask : std::as_const(m_subtasks))
        if (!subtask->uuid().isEmpty())
            items << subtask;
    bool resetInDB = false;
    QVBizManualSort::resetPositionOfItem(m_subtasks[r], items, &resetInDB);
    layoutRows();
    return true;
}

// ---- Task ----

void QVTaskDetailView::completeOrUncompleteTask()
{
    // A checkable Qt button has already toggled when clicked() arrives, so the box is first set
    // back to what the task says.
    if (!m_task)
        return;
    // The box shows the task's state until the rules report a change.
    resetCheckBox();
    if (m_task->completed().isValid())
        QVBizTaskState::sharedInstance().uncompleteWithCheck(m_task, this);
    else
        QVBizTaskState::sharedInstance().completeWithCheck(m_task, this);
}

void QVTaskDetailView::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    // The task reported can be another object for the same task, so its completion date is copied
    // before the box is redrawn. Every edit type is passed on below, these two included.
    if (task && m_task && task->isEqual(m_task.get()) && (editType == EditTypeCompleted || editType == EditTypeUncompleted)) {
        m_task->setCompleted(task->completed());
        resetCheckBox();
    }
    QVEditMessagePost::postTask(task, editType, m_editObserver, this);
}

std::optional<QPixmap> QVTaskDetailView::dragViewForDragButton(QVDragButton *)
{
    if (!m_titleView)
        return std::nullopt;
    // The strip reaches 10 above and below the title and leaves out one column at each side of the
    // card.
    const QRect strip(1, m_titleView->y() - 10, width() - 2, m_titleView->height() + 20);
    // Allocated in device pixels; with the ratio set on the pixmap, the painting below can use the
    // card's own units. At ratio 2 a strip 300 wide takes 600 pixels.
    QPixmap image(strip.size() * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, strip.width(), strip.height()), 3, 3);
    painter.setClipPath(clip);
    painter.fillRect(QRect(QPoint(), strip.size()), Qt::white);
    // A pixmap takes only one active painter, and render() opens its own.
    painter.end();
    // Only the children are drawn, so the card's background and separator do not cover the white
    // rounded shape.
    render(&image, QPoint(), QRegion(strip), QWidget::DrawChildren);
    QPainter border(&image);
    border.setRenderHint(QPainter::Antialiasing);
    border.setPen(QColor(0, 0, 0, 31));
    border.drawRoundedRect(QRectF(0.5, 0.5, strip.width() - 1, strip.height() - 1), 3, 3);
    return image;
}

std::optional<QVariantMap> QVTaskDetailView::dragDataForDragButton(QVDragButton *)
{
    if (!m_task)
        return std::nullopt;
    return m_task->pasteboardPropertyListForType(QStringLiteral("public.utf8-plain-text"));
}

// ---- Drawing ----

void QVTaskDetailView::paintEvent(QPaintEvent *)
{
    if (!m_task)
        return;
    QPainter painter(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal s = separatorY();
    const bool shared = m_task->hasAssignment() || m_task->hasSender();
    const QColor paper(0xFC, 0xFC, 0xFB);
    painter.fillRect(QRectF(r.x(), r.y(), r.width(), s), paper);
    // A task with an assignment or a sender gets a faint hatching, over the part above the
    // separator only.
    if (shared)
        painter.fillRect(QRectF(r.x(), r.y(), r.width(), s), QBrush(QColor(0, 0, 0, 10), Qt::BDiagPattern));
    painter.fillRect(QRectF(r.x(), r.y() + s - 1, r.width(), r.height() - s + 1), paper);
    if (drawsSeparator()) {
        const qreal y = std::round(r.y() + s);
        // A plain task's separator starts where the subtask table does and stops 20 before the
        // right edge; a shared one runs the full width, like the hatching.
        const qreal from = shared ? 0 : m_titleView->x() + 4;
        const qreal to = shared ? width() : width() - 20;
        QPen pen(QColor(0xD0, 0xD0, 0xCF), 1);
        pen.setDashPattern({2, 2});
        painter.setPen(pen);
        // A grey line with a white one right under it looks engraved. With the table at 200, s is
        // 185 and y rounds to 186, so the lines lie at 185.5 and 186.5, each centred on one pixel
        // row.
        painter.drawLine(QPointF(from, y - 1 + 0.5), QPointF(to, y - 1 + 0.5));
        pen.setColor(Qt::white);
        painter.setPen(pen);
        painter.drawLine(QPointF(from, y + 0.5), QPointF(to, y + 0.5));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 0, 31));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(r.x(), r.y(), r.width(), r.height() - 1), 3, 3);
}
