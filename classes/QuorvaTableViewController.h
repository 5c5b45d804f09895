#pragma once

#include "KWDelegatePointer.h"
#include "KWViewController.h"
#include "QVItemEditDelegate.h"
#include "QVTableData.h"
#include "QVTableViewDelegate.h"
#include "QuorvaTableViewDelegate.h"

#include <QPointer>
#include <memory>
#include <optional>

class Project;
class QVListCellDelegate;
class QVListHeaderDelegate;
class QVListItemSource;
class QVTableView;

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
    // A box, filter, project, context or goal; anything else loads nothing (logged).
    void loadDataForObject(const QVObjectPtr &owner);
    // Fetches the owner's items again; keeps the selected item selected.
    void reloadData();
    // Files the loaded items again; keeps the selected item selected.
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

    // ---- QVItemEditDelegate ----
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void actorDidEditContext(void *actor, const std::shared_ptr<Context> &context, EditType editType) override;
    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override;

private:
    QString groupKey(qint64 section) const;
    std::optional<qint64> sectionOfKey(const QString &key) const;
    bool isShownInTable(const QVIndexPath &path) const;
    // Repaints the headers of these groups (their counts) where the table shows them.
    void refreshHeaders(const QStringList &keys);
    void reloadKeepingSelection(bool fetch);
    std::optional<QVIndexPath> updateEditedItem(const QVObjectPtr &item);
    QVItemEditDelegate *pageObserver() const;
    void tryRemoveItemsInProject(const Project &project);
    void tryAddItemsInProject(const Project &project);
    void tryAddItemsInGoal(const Goal &goal);
    void tryAddVirtualTasks(const Task &task);

    const QVListItemSource *m_source;
    std::unique_ptr<QVTableData> m_tableData;
    QPointer<QVTableView> m_tableView;
    QVListCellDelegate *m_cellDelegate = nullptr;
    QVListHeaderDelegate *m_headerDelegate = nullptr;
    KWDelegatePointer<QuorvaTableViewDelegate> m_delegate;
    bool m_editable = true;
    qint32 m_tableViewStatus = 0;
};
