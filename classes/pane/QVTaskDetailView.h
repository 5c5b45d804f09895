#pragma once

#include "QVDragButton.h"
#include "QVItemEditDelegate.h"
#include "QVLinkTextView.h"
#include "QVSubtaskCellView.h"
#include "QVTaskCardParts.h"
#include "SubTask.h"
#include "Task.h"

#include <QPointer>

class QMenu;
class QMimeData;
class QVEvernotesView;
class QVTaskDetailView;

// A read-only plain text block of the detail view (title, notes), its addresses linked: no frame,
// no scroll bars, as tall as its text at its width.
class QVDetailTextView : public QVLinkTextView
{
    Q_OBJECT
public:
    using QVLinkTextView::QVLinkTextView;
    // Shows `text` in the font and colour with `lineSpacing` between lines, wrapped at `width`,
    // and takes the height of the laid-out text.
    void setPlainContent(const QString &text, const QFont &font, const QColor &colour, int lineSpacing, int width);
    // Turns the first "[title]" into `title` linked to `address`; false when none is found.
    bool linkBracketedTitle(const QString &title, const QString &address);
};

// The subtask list of the detail view: one row per subtask, the add row last, stacked at the
// heights the view measured. Rows are dragged into order inside this list only.
class QVSubtaskTable : public QWidget
{
    Q_OBJECT
public:
    explicit QVSubtaskTable(QVTaskDetailView *view, QWidget *parent);
    // The gap before which a drop at `y` lands (0 … row count).
    int proposedRowAt(int y) const;
    // A token of this list that its drags carry, so that only this list takes them.
    QByteArray token() const { return m_token; }
    int dropIndicatorRow() const { return m_dropRow; }
    // Where the pointer holds the picture of a dragged row pressed at x `pressX` (in the row): the
    // picture hangs below the pointer, clear of the drop line, which lies at most half the height
    // of the row under the pointer from it. Without a compositor the picture is opaque.
    static QPoint dragPictureHotSpot(int pressX, const QList<int> &rowHeights);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int rowAt(const QPoint &point) const;

    QVTaskDetailView *m_view;
    QByteArray m_token;
    QPoint m_pressPoint;
    int m_pressRow = -1;
    int m_dropRow = -1;
};

// The upper block of a task's detail (y down): drag handle, check box, title, notes with their
// attachments as links, the linked notes and, below a dashed separator, the subtasks, which can be
// added, retitled, ticked, deleted (context menu) and dragged into order. The view lays itself
// out on every reset and reports its height to its delegate each time; a reset with the same
// task while a subtask title is being typed keeps that row and its editor as they are.
class QVTaskDetailView : public QVTaskDetailPart,
                         public QVSubtaskCellViewDelegate,
                         public QVDragButtonDelegate,
                         public QVItemEditDelegate
{
    Q_OBJECT
public:
    // What a subtask drag carries: the list's token, a new line, the subtask's uuid.
    static QString subtaskMimeType() { return QStringLiteral("application/x-quorva-subtask"); }

    explicit QVTaskDetailView(const QRect &frame, QWidget *parent = nullptr);
    ~QVTaskDetailView() override;

    void setViewDelegate(QVTaskDetailPartDelegate *delegate, QVItemEditDelegate *editObserver) override;
    void setHideDragging(bool hide) override;
    void setLinkedNotesDelegate(QVLinkedNotesViewDelegate *delegate) override;
    void resetTask(const TaskPtr &task) override;
    void refresh() override;
    bool isEditing() const override { return m_subtaskInEditing != nullptr; }

    TaskPtr task() const { return m_task; }
    QWidget *titleView() const { return m_titleView; }
    QWidget *notesView() const { return m_notesView; }
    QWidget *linkedNotesView() const;
    // The row of linked notes, so that a host can become its delegate.
    QVEvernotesView *evernotesView() const { return m_linkedNotesView; }
    QVSubtaskTable *subtaskTable() const { return m_table; }
    QVImageCheckBox *checkBox() const { return m_checkBox; }
    QVDragButton *dragBar() const { return m_dragBar; }
    // The y of the dashed separator above the subtasks.
    int separatorY() const;
    bool drawsSeparator() const;
    QList<SubTaskPtr> subtasks() const { return m_subtasks; }
    QList<int> rowHeights() const { return m_rowHeights; }
    QVSubtaskCellView *cellAt(int row) const { return m_cells.value(row); }
    SubTaskPtr addedSubtaskInEditing() const { return m_addedSubtask; }
    bool hasAddRow() const;

    // The context menu of a row: Delete for a real row of an open task; null otherwise.
    QMenu *menuForRow(int row, QWidget *parent);
    // Deletes the subtask of a real row through the rules; the row goes only when that worked.
    void deleteSubtaskAtRow(int row);

    // Drags: what a real row's drag carries (null for the add row); whether a drop of `data`
    // before `row` is taken, and taking it (true when the list took the drop).
    QMimeData *mimeDataForRow(int row) const;
    Qt::DropAction validateDrop(const QMimeData *data, int row) const;
    bool acceptDrop(const QMimeData *data, int row);

    // QVItemEditDelegate: the task rules' reports of this view's completion.
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;

    // QVSubtaskCellViewDelegate
    bool subtaskCellViewShouldBeginEdit(QVSubtaskCellView *cell, const SubTaskPtr &subtask) override;
    void subtaskCellViewDidChangeHeight(QVSubtaskCellView *cell, int oldHeight, int newHeight) override;
    void subtaskCellViewDidEditSubtask(QVSubtaskCellView *cell, const SubTaskPtr &subtask) override;

    // QVDragButtonDelegate
    std::optional<QPixmap> dragViewForDragButton(QVDragButton *button) override;
    std::optional<QVariantMap> dragDataForDragButton(QVDragButton *button) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isLocked() const;
    int textLeft() const;
    void resetCheckBox();
    void resetSubtaskTable();
    // The rows as they are, moved under the title and notes.
    void placeSubtaskTable();
    // Rebuilds every row but the one whose title is being typed from the stored subtasks.
    void refreshRowsAroundEdit();
    QWidget *lowestTextPart() const;
    void layoutRows();
    // The index of the subtask a drag names in this list, or -1.
    int draggedIndex(const QMimeData *data) const;
    void setTableHeight(int tableHeight);
    void reportHeight(int oldHeight);
    QVSubtaskCellView *makeCell(int row);
    void completeOrUncompleteTask();

    TaskPtr m_task;
    QVDragButton *m_dragBar = nullptr;
    QVImageCheckBox *m_checkBox = nullptr;
    QVDetailTextView *m_titleView = nullptr;
    QVDetailTextView *m_notesView = nullptr;
    QVEvernotesView *m_linkedNotesView = nullptr;
    QVSubtaskTable *m_table = nullptr;
    QList<SubTaskPtr> m_subtasks;
    QList<int> m_rowHeights;
    QList<QVSubtaskCellView *> m_cells;
    SubTaskPtr m_addedSubtask;
    SubTaskPtr m_subtaskInEditing;
    bool m_hideDragging = false;
    QPointer<QObject> m_delegateObject;
    QVTaskDetailPartDelegate *m_delegate = nullptr;
    QVItemEditDelegate *m_editObserver = nullptr;
};
