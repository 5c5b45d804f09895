#pragma once

#include "KWViewController.h"
#include "QVIndexPath.h"
#include "QVItemEditDelegate.h"
#include "QVObject.h"
#include "QVStatusTaskList.h"
#include "QVTableViewDelegate.h"

#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>

class KWScrollView;
class QVListItemSource;
class QVStatusListActions;
class QVTableData;
class QVTableView;
class QAbstractButton;
class QLabel;

// The list of Today's tasks that drops down from the tray item: the tasks grouped by start, each
// with its check box. A tick completes the task and takes it out of the list; nothing reopens it
// here and nothing else changes the list while it is open (the popup makes a new list at every
// opening, which loads once, when it is made). Rows cannot be selected. With nothing to show it
// offers a tip with two links: the Next box in the main window, and quick add; either closes the
// popup.
//
// The view is 360 wide and as tall as its rows plus 10, at most 500 (a longer list scrolls
// inside it); 80 for the empty tip. A completion that shrinks the list shrinks the popup window
// with it (setOwnerWindow), keeping the window's edge toward the tray icon where it is: the top
// edge while the window lies in the upper half of its screen (a top panel), else the bottom edge,
// and the window stays on its screen.
//
// Rows of the table: per group, one header row and then the group's items (a folded group its
// header only); an ungrouped list has its items alone.
class StatusTaskListViewController : public KWViewController,
                                     public QVStatusTaskList,
                                     public QVTableViewDelegate,
                                     public QVItemEditDelegate
{
    Q_OBJECT
public:
    // The owner number by which the task cells know this list (it hides nothing of a task).
    static constexpr qint32 listOwner = 27;
    static constexpr int viewWidth = 360;
    static constexpr double headerRowHeight = 20;
    static constexpr double taskRowHeight = 36;
    static constexpr double rowSpacing = 2;
    static constexpr double maxHeight = 500;
    static constexpr double emptyHeight = 80;

    // Loads Today's tasks through `source` (the store when none; not owned, it outlives the list).
    explicit StatusTaskListViewController(const QVListItemSource *source = nullptr);
    ~StatusTaskListViewController() override;

    // QVStatusTaskList: the popup window around the view; not owned.
    void setOwnerWindow(QWidget *window) override;
    QWidget *ownerWindow() const { return m_ownerWindow; }
    // Where the links and completions go; the program's by default. Not owned.
    void setActions(QVStatusListActions *actions);

    QVTableData &tableData() { return *m_tableData; }
    QVTableView *tableView() const;
    KWScrollView *scrollView() const;
    // The empty state's tip and the line of its links (shown only while the list is empty).
    QWidget *emptyView() const { return m_emptyView; }
    QAbstractButton *nextLink() const;
    QAbstractButton *smartAddLink() const;

    // ---- Rows ----
    // The table's rows: the shown items, plus a header per group when grouped.
    qint64 numberOfRows() const;
    // A row's place: (group, item), a header (group, -1); none past the last row.
    std::optional<QVIndexPath> rowIndexToIndexPath(qint64 row) const;
    // The row of a place; a header's row for item -1 (logged: it names no task row).
    qint64 indexPathToRowIndex(const QVIndexPath &path) const;
    QVObjectPtr itemAtRowIndex(qint64 row) const;
    QVObjectPtr itemAtIndexPath(const QVIndexPath &path) const;
    bool isHeader(qint64 row) const;
    // Corner bits of a task's card: 3 on a group's first task, 12 added on its last.
    qint64 cornerStyle(const QVIndexPath &path) const;

    // The height the list wants: 80 when empty, else its rows (38 a task, 22 a header) plus 10,
    // at most 500.
    double taskHeight() const;

    // ---- Actions ----
    // The check box of the task at `row`: completes it through the rules and takes its row out
    // (with its group's header when it was the group's last task); the other windows hear of it
    // and the list and its popup shrink. Nothing for a row without a task or a failed completion.
    void toggleCompletion(qint64 row);
    // The empty state's links: the main window with the Next box, or quick add; the popup closes.
    void openNext();
    void showSmartAdd();

    // Where an owner window of `frame` lies after its height changed by `heightChange`, on a
    // screen whose free area is `available` (empty: no screen known): the top edge kept when the
    // frame's centre lies in the upper half of `available`, else the bottom edge; then moved
    // inside `available`.
    static QRect resizedOwnerFrame(const QRect &frame, int heightChange, const QRect &available);

    // ---- QVTableViewDelegate ----
    std::optional<qint64> numberOfSectionsInTableView(QVTableView *view) override;
    std::optional<bool> isGroupedTableView(QVTableView *view) override;
    std::optional<qint64> tableViewNumberOfRowsInSection(QVTableView *view, qint64 section) override;
    std::optional<double> tableViewHeightForHeaderInSection(QVTableView *view, qint64 section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    QVariant tableViewDataForRowAtIndexPath(QVTableView *view, const QVIndexPath &path, int role) override;
    bool tableViewIsSectionFolded(QVTableView *view, qint64 section) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void viewDidLoad();
    void buildEmptyState();
    void showEmptyState(bool empty);
    // The view and the scrolled document take the list's height; the owner window follows when
    // `resizeOwner`.
    void layoutHeight(bool resizeOwner);
    qint64 shownCount(qint64 group) const;
    // A press on a task's check box is the box's alone; `tick` completes the task.
    bool pressCheckBox(const QPoint &position, bool tick);
    void closeOwner();
    QVStatusListActions &actions() const;

    std::unique_ptr<QVTableData> m_tableData;
    QPointer<QVTableView> m_tableView;
    QPointer<KWScrollView> m_scrollView;
    QPointer<QWidget> m_document;
    QPointer<QWidget> m_emptyView;
    QPointer<QAbstractButton> m_nextLink;
    QPointer<QAbstractButton> m_smartAddLink;
    QPointer<QWidget> m_ownerWindow;
    QVStatusListActions *m_actions = nullptr;
};
