#pragma once

#include "KWDelegatePointer.h"
#include "KWViewController.h"
#include "QVItemEditDelegate.h"
#include "QVObjectActionHandler.h"
#include "QVTableData.h"
#include "QVTableViewDelegate.h"
#include "QuorvaTableViewDelegate.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class Project;
class QVListCellDelegate;
class QVListHeaderDelegate;
class QMimeData;
class QVListItemSource;
class QVTableView;
enum class QVListRowKind : int;

// The controller behind every task list of the main window: it owns the list model
// (QVTableData), drives a QVTableView as its view delegate, loads one owner's list, answers
// sections and rows from the model, paints the rows through the row painters, folds and unfolds
// sections, keeps its view as tall as all its rows and applies single-item changes to the model
// and the table without a full reload. It observes the edits it asks the rule services for and
// passes each on to its page.
//
// Its view holds the table at its top, as tall as the rows; the page scrolls the whole.
class QuorvaTableViewController : public KWViewController, public QVTableViewDelegate, public QVItemEditDelegate
{
    Q_OBJECT
public:
    // Reads through the store unless another source is given (not owned; it outlives the list).
    explicit QuorvaTableViewController(const QVListItemSource *source = nullptr);
    ~QuorvaTableViewController() override;

    QVTableData &tableData() { return *m_tableData; }
    const QVTableData &tableData() const { return *m_tableData; }
    QVTableView *tableView() const { return m_tableView; }

    // The page; not owned (a QObject page is forgotten once destroyed).
    QuorvaTableViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(QuorvaTableViewDelegate *delegate) { m_delegate.set(delegate); }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    // 0 an ordinary list; any other value (processing, daily plan, review): rows without detail,
    // loaded ungrouped. Set before loading.
    qint32 tableViewStatus() const { return m_tableViewStatus; }
    void setTableViewStatus(qint32 status) { m_tableViewStatus = status; }
    qint32 ownerType() const { return m_tableData->ownerType(); }

    // ---- Content ----
    // A box, filter, project, context, goal or search box; anything else loads nothing (logged).
    // The owner already loaded (a page's refresh) keeps the selected item selected and the
    // in-list search; another owner starts without either.
    void loadDataForObject(const QVObjectPtr &owner);
    // Fetches the owner's items again; keeps the selected item selected and the in-list search.
    void reloadData();
    // Files the loaded items again; keeps the selected item selected and the in-list search.
    void refresh();
    void searchItems(const QString &text);
    void filterItems(const std::optional<QStringList> &tags);
    std::optional<QStringList> selectedTags() const { return m_tableData->filters(); }
    // The tag filter's entries for the loaded items.
    QStringList tagsOfItems() const;
    void changeGroupMethodTo(const QString &title);
    QStringList groupbyOptions() const { return m_tableData->groupbyOptions(); }
    QString currGroupbyOption() const;
    std::optional<QVIndexPath> prevItem(const QVIndexPath &path) const { return m_tableData->prevItem(path); }
    std::optional<QVIndexPath> nextItem(const QVIndexPath &path) const { return m_tableData->nextItem(path); }

    // ---- Single items ----
    // Applies one changed item to the model and the table; its new row, none when it is not
    // shown (left the list, hidden by the tag filter, or hidden in a group of one shown item).
    std::optional<QVIndexPath> updateItem(const QVObjectPtr &item);
    // updateItem, then selects the row it answered.
    void addItem(const QVObjectPtr &item);
    // Takes the item out and offers back what it stood for: a project's tasks, a goal's
    // trashed or completed projects and tasks, a repeating task's open instances.
    void removeItem(const QVObjectPtr &item);
    // Scrolls the item's row into view and selects it.
    void selectItem(const QVObjectPtr &item);

    double totalHeightForAllItems() const;
    // The view and the table take the rows' total height; the page hears of it.
    void resizeTableView();

    // ---- QVTableViewDelegate ----
    std::optional<qint64> numberOfSectionsInTableView(QVTableView *view) override;
    std::optional<bool> isGroupedTableView(QVTableView *view) override;
    std::optional<qint64> tableViewNumberOfRowsInSection(QVTableView *view, qint64 section) override;
    std::optional<double> tableViewHeightForHeaderInSection(QVTableView *view, qint64 section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    QVariant tableViewDataForRowAtIndexPath(QVTableView *view, const QVIndexPath &path, int role) override;
    bool tableViewShouldSelectRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    void tableViewDidSelectRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    bool tableViewIsSectionFolded(QVTableView *view, qint64 section) override;
    bool tableViewSetSectionFolded(QVTableView *view, qint64 section, bool folded) override;
    void tableViewDidFoldSection(QVTableView *view, qint64 section, bool folded) override;
    std::optional<qint64> tableViewCountOfItemsInSection(QVTableView *view, qint64 section) override;
    bool tableViewForcesItemCountInSection(QVTableView *view, qint64 section) override;

    // ---- Keys and clicks (QuorvaTableViewController+Keys.cpp) ----
    // Ctrl+Shift+F: folds or unfolds the selected row's section.
    bool tableViewFoldSectionTriggered(QVTableView *view) override;
    // Backspace, Delete: deleteSelectedItems, except in the Trash.
    void tableViewDeleteKeyPressed(QVTableView *view) override;
    // Left: in an editable list, deselects every row and gives the window's sidebar the keyboard.
    void tableViewLeftArrowKeyPressed(QVTableView *view) override;
    // P: the next priority (none, low, medium, high, none) for each selected open task; the
    // selection then holds the tasks still in the list.
    void tableViewPKeyPressed(QVTableView *view) override;
    // Ctrl+E and Return: in an editable list, the page is asked to edit an editable item.
    void tableViewEditItemOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    void tableViewEnterKeyPressedOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    // Space: as a double click.
    void tableViewBlankKeyPressedOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    // The table's double action (and Space): the page hears of the selected row's item.
    void doubleClicked();
    // The check box of the row: completes or reopens its task, project or goal.
    void toggleCompletion(const QVIndexPath &path);
    // The rule's answer; false for any other kind of item.
    bool completeOrUnCompleteItem(const QVObjectPtr &item);
    // Selects the first row of the first section and gives the table the keyboard.
    void tableViewSelectFirstItemRow();
    // Trashes each selected task, project or goal and deletes each selected context.
    void deleteSelectedItems();
    // Task rows show the Today button (its clicks go to the page).
    bool showsTodayButton() const { return m_showTodayButton; }
    void setShowTodayButton(bool show) { m_showTodayButton = show; }

    // ---- Context menu and its actions (QuorvaTableViewController+Actions.cpp) ----
    // None for a read-only list; else the action menu of the rows' items (the processing variant
    // while the status is not 0). The table shows it and deletes it once closed.
    QMenu *tableViewMenuForRows(QVTableView *view, const QList<QVIndexPath> &paths) override;
    // Carries out a chosen menu entry. Now, Not now and the priorities act on the selection.
    void performAction(const QVObjectActionChoice &choice);
    // The selected row's task title; empty otherwise.
    QString selectedItemTitle() const;
    // Opens the comments mail; by default the desktop's handler of mailto: addresses.
    void setUrlOpener(QVObjectActionHandler::UrlOpener opener) { m_actions.setUrlOpener(std::move(opener)); }

    // ---- Drag and drop (QuorvaTableViewController+DragDrop.cpp) ----
    // The rows' tasks, projects, goals and contexts (QVTableDragData); none in the status-item list.
    QMimeData *tableViewPasteboardWriterForRowsAtIndexPaths(QVTableView *view, const QList<QVIndexPath> &paths) override;
    // A move when one item of this list is dropped between rows of its own section where the
    // list keeps a manual order.
    Qt::DropAction tableViewValidateDrop(QVTableView *view, const QMimeData *data, const QVIndexPath &proposed,
                                         bool onRow) override;
    // Moves the item and its row; false (the table reloaded) when the move was refused.
    bool tableViewAcceptDrop(QVTableView *view, const QMimeData *data, const QVIndexPath &path, bool onRow) override;

    // ---- QVItemEditDelegate ----
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void actorDidEditContext(void *actor, const std::shared_ptr<Context> &context, EditType editType) override;
    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Clicks on a row's check box, subtask and Today spots, taken before the table selects.
    void setUpInput();
    bool pressSpot(const QPoint &position);
    QList<QVObjectPtr> selectedItems() const;
    QVObjectPtr selectedItem() const;
    void askEdit(const QVObjectPtr &item, const std::optional<QVIndexPath> &path);
    void editItem(const QVObjectPtr &item);
    void untrashSelectedItems();
    void convertItem(const QVObjectPtr &item);
    void activateSelectedItem(bool active);
    // The dragged item this list would move to `path`, with its present path.
    std::optional<std::pair<QVObjectPtr, QVIndexPath>> movableDrop(const QMimeData *data, const QVIndexPath &path,
                                                                   bool onRow) const;

    QString groupKey(qint64 section) const;
    std::optional<qint64> sectionOfKey(const QString &key) const;
    bool isShownInTable(const QVIndexPath &path) const;
    // Repaints the headers of these groups (their counts) where the table shows them.
    void refreshHeaders(const QStringList &keys);
    // Reads the owner's items into the model, as picking the list reads them.
    void readItemsOf(const QVObjectPtr &owner);
    // Whether the owner is the one the list holds (the same box type, search text or item).
    bool isLoadedOwner(const QVObjectPtr &owner) const;
    // Every reload's road: `read` fills the model again (the loaded items filed again, the
    // owner's items fetched again, or the owner loaded again); the in-list search then narrows
    // them again, and the item of the selected row is selected again where it still shows.
    void reloadKeepingSelection(const std::function<void(QVTableData &)> &read);
    // Whether the list reads its items again as picking it does (not the daily plan's lists,
    // which are read once).
    bool readsAgainAsPicked() const;
    // The table shows the model's items again and the list takes their height.
    void showItemsAgain();
    std::optional<QVIndexPath> updateEditedItem(const QVObjectPtr &item);
    QVItemEditDelegate *pageObserver() const;
    void tryRemoveItemsInProject(const Project &project);
    void tryAddItemsInProject(const Project &project);
    void tryAddItemsInGoal(const Goal &goal);
    void tryRemoveItemsInGoal(const Goal &goal);
    void offerItemsDecidedBy(const QVObjectPtr &item);
    // The dated instances of a repeating task that a list may show (from yesterday on).
    static QList<std::shared_ptr<Task>> listedInstancesOf(const Task &task);
    void tryAddVirtualTasks(const Task &task);
    void selectCurrentInstanceOf(const QVObjectPtr &item);
    // The row data of an item in its group, made once (QVListRowData reads the store for the
    // avatar and the project's count) and kept until the list changes or is loaded again.
    QVariant rowDataOf(const QVObjectPtr &item, QVListRowKind kind, const QString &group);
    void forgetRowData() { m_rowData.clear(); }

    struct RowData
    {
        QVObjectPtr item;   // held, so that no other item takes its address while it is kept
        QString group;
        QVariant data;
    };
    QHash<const QVObject *, RowData> m_rowData;

    const QVListItemSource *m_source;
    // What loadDataForObject loaded last.
    QVObjectPtr m_owner;
    // The text the loaded items are narrowed to by the in-list search; empty for none.
    QString m_searchText;
    std::unique_ptr<QVTableData> m_tableData;
    QPointer<QVTableView> m_tableView;
    QVListCellDelegate *m_cellDelegate = nullptr;
    QVListHeaderDelegate *m_headerDelegate = nullptr;
    KWDelegatePointer<QuorvaTableViewDelegate> m_delegate;
    bool m_editable = true;
    qint32 m_tableViewStatus = 0;
    bool m_showTodayButton = false;
    QVObjectActionHandler m_actions{this};
};
