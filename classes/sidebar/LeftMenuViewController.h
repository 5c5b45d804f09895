#pragma once

#include "KWAlertViewDelegate.h"
#include "KWDelegatePointer.h"
#include "KWViewController.h"
#include "QVItemEditDelegate.h"
#include "QVLeftMenuDelegate.h"
#include "QVLeftMenuItem.h"
#include "QVObject.h"
#include "QVOutlineView.h"

#include <QPointer>

#include <QList>
#include <QString>

#include <functional>

class QItemSelection;
class LeftMenuDragDestination;
class QMimeData;
class QVLeftMenuModel;

// The kept selection of the sidebar: where the selected row stands and what it names, so that
// the selection survives rebuilds, collapses and expansions.
struct LeftMenuSelectionInfo
{
    // Row of the selected item's group, or of the item itself when it is top-level.
    qint64 rowIndex = 0;
    // Rows from rowIndex down to the selected row: 0 for a top-level item, k for the k-th child
    // (from 1) of a group.
    qint64 childRowOffset = 0;
    QString selectItemTitle;
    QString selectItemRemoteId;   // the id of a project, context, goal or filter row; none otherwise
    qint32 selectItemType = 0;    // 0: nothing was selected yet
};

// The sidebar of the main window: an outline of the Inbox, the shown boxes, the active projects,
// the goals, contexts and saved filters (each group folding), Completed and Trash, with the task
// counts of Inbox, Today and Waiting. It keeps its selection across rebuilds and folding, tells
// its delegate (the main window) of selections, deletions, archiving, emptying the trash, drops
// and the right arrow key, and carries out the commands of each row's context menu. The rule
// services it calls report their edits to it, and it passes them on to its delegate when the
// delegate is also a QVItemEditDelegate.
//
// Rows are the outline's visible rows, top to bottom. Main thread only.
class LeftMenuViewController : public KWViewController,
                               public QVSidebarControl,
                               public QVOutlineViewDelegate,
                               public QVItemEditDelegate,
                               public KWAlertViewDelegate
{
    Q_OBJECT
public:
    // Opens the editor of a project, context, filter or goal (the main window's showEditorForItem).
    using EditorOpener = std::function<void(const QVObjectPtr &item)>;
    // The drop target's two questions: may what is dragged go on that row (null: between rows),
    // and apply it (false while a date is still to be picked).
    using DropValidator = std::function<bool(const QMimeData &data, const QVLeftMenuItem *row)>;
    using DropAcceptor = std::function<bool(const QMimeData &data, const QVLeftMenuItem &row, QWidget *pickerTarget)>;
    // Deletes or trashes a project, context, filter or goal through its rule service, with the
    // observer of its edits; answers the service's answer.
    using ItemRemover = std::function<bool(const QVObjectPtr &item, QVItemEditDelegate *observer)>;

    explicit LeftMenuViewController(QObject *parent = nullptr);
    ~LeftMenuViewController() override;

    QVOutlineView *outlineView() const { return m_outlineView; }
    QVLeftMenuModel *model() const { return m_model; }

    // Not owned; a QObject delegate is forgotten once destroyed.
    void setLeftMenuDelegate(QVLeftMenuDelegate *delegate);
    QVLeftMenuDelegate *leftMenuDelegate() const { return m_leftMenuDelegate.get(); }
    void setEditorOpener(EditorOpener opener) { m_editorOpener = std::move(opener); }
    // Until both are set, nothing can be dropped.
    void setDropHandlers(DropValidator validator, DropAcceptor acceptor);
    // Replaces how the launcher badge is brought up to date (the application delegate's
    // refreshDockBadge by default).
    void setDockBadgeRefresher(std::function<void()> refresher) { m_dockBadgeRefresher = std::move(refresher); }
    // Replaces the rule call of the delete command (the rule services by default).
    void setItemRemover(ItemRemover remover);
    static bool removeThroughRuleServices(const QVObjectPtr &item, QVItemEditDelegate *observer);

    // ---- Content ----
    // Rebuilds the tree from the store and the in-memory box and filter lists.
    void loadMenuItems();
    static QList<QVLeftMenuItemPtr> loadSubMenuItemOfProjects();
    static QList<QVLeftMenuItemPtr> loadSubMenuItemOfGoals();
    static QList<QVLeftMenuItemPtr> loadSubMenuItemOfContexts();
    static QList<QVLeftMenuItemPtr> loadSubMenuItemOfFilters();
    QVLeftMenuItemPtr projListItem() const { return m_projListItem; }
    QVLeftMenuItemPtr goalListItem() const { return m_goalListItem; }
    QVLeftMenuItemPtr ctxListItem() const { return m_ctxListItem; }
    // The Filters group of the latest rebuild that had filters.
    QVLeftMenuItemPtr filterListItem() const { return m_filterListItem; }

    // The groups that stay expanded across rebuilds, by type, in the order they were opened.
    void insertIntoExpandedItems(qint32 groupType);
    void removeFromExpandedItems(qint32 groupType);
    bool isTypeExpanded(qint32 groupType) const { return m_expandedItemsType.contains(groupType); }
    const QList<qint32> &expandedItemsType() const { return m_expandedItemsType; }
    // Expands every group whose type is kept (groups without children stay as they are).
    void refreshExpandings();

    // ---- Rows ----
    int numberOfRows() const;
    int rowForIndex(const QModelIndex &index) const;
    QModelIndex indexForRow(int row) const;
    QVLeftMenuItemPtr itemAtRow(int row) const;
    // The selected row, or -1.
    int selectedRow() const;
    // Whether a row of that item may be selected (not headers, separators, the Filters group).
    static bool shouldSelectItem(const QVLeftMenuItem &item);

    // ---- Selection ----
    const LeftMenuSelectionInfo &selectionInfo() const { return m_selectionInfo; }
    bool onlyHighlightSelectedRow() const { return m_onlyHighlightSelectedRow; }
    // Selects the row of that id (child rows, dynamic boxes) or type (Inbox, the Projects, Goals
    // and Contexts groups, Completed, Trash), opening a child's group first. Always true.
    bool selectItemById(const QString &uuid, qint32 type);
    // Selects a visible row; the delegate is told as for a click.
    void selectRow(int row);

    // QVSidebarControl
    void refresh() override;
    void refreshTasksCount() override;
    QVObjectPtr currentSelectedItem() const override;
    void selectMenuForItem(const QVObjectPtr &item) override;
    void highlightMenuForItem(const QVObjectPtr &item) override;

    // ---- Commands of the context menu; `item` is the clicked row ----
    void editItem(const QVLeftMenuItemPtr &item);
    void deleteItem(const QVLeftMenuItemPtr &item);
    void activeProject(const QVLeftMenuItemPtr &item);
    void deactivateProject(const QVLeftMenuItemPtr &item);
    void archiveCompleted(const QVLeftMenuItemPtr &item);
    void emptyTrashed(const QVLeftMenuItemPtr &item);
    // The context menu "listMenu" of a visible row (owned by the caller); empty for rows without
    // commands, null for no row.
    QMenu *menuForRow(int row);

    // KWAlertViewDelegate: the answers of the archive (6) and empty-trash (2) confirmations.
    void alertViewClickedButtonAtIndex(KWAlertView *alertView, qint64 buttonIndex) override;

    // QVOutlineViewDelegate
    QMenu *outlineViewMenuForRows(QVOutlineView *view, const QList<int> &rows) override;
    bool outlineViewRightArrowKeyPressed(QVOutlineView *view) override;
    bool outlineViewValidateDrop(QVOutlineView *view, const QMimeData *data, const QModelIndex &proposed) override;
    bool outlineViewAcceptDrop(QVOutlineView *view, const QMimeData *data, const QModelIndex &item) override;

    // QVItemEditDelegate: passed on unchanged to the delegate.
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void actorDidEditContext(void *actor, const std::shared_ptr<Context> &context, EditType editType) override;
    void actorDidEditFilter(void *actor, const std::shared_ptr<Filter> &filter, EditType editType) override;
    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override;

private:
    void selectionDidChange();
    void groupDidExpand(const QModelIndex &group);
    void groupDidCollapse(const QModelIndex &group);
    QVObjectPtr storedObjectOfItem(const QVLeftMenuItem &item) const;
    QModelIndex targetIndexFor(const QString &uuid, qint32 type) const;
    QModelIndex topLevelIndexOfType(qint32 type) const;
    QVItemEditDelegate *editTarget() const;

    QPointer<QVOutlineView> m_outlineView;   // a child of the view, which the window may delete first
    LeftMenuDragDestination *m_dragDestination = nullptr;   // the drops, unless handlers replace it
    QVLeftMenuModel *m_model = nullptr;
    KWDelegatePointer<QVLeftMenuDelegate> m_leftMenuDelegate;
    EditorOpener m_editorOpener;
    DropValidator m_dropValidator;
    DropAcceptor m_dropAcceptor;
    std::function<void()> m_dockBadgeRefresher;
    ItemRemover m_itemRemover;

    LeftMenuSelectionInfo m_selectionInfo;
    bool m_onlyHighlightSelectedRow = false;
    bool m_rebuilding = false;   // expansions restored by a rebuild move no kept row
    QList<qint32> m_expandedItemsType;
    QStringList m_dynamicBoxIds;   // the ids of the box rows 4, 5, … as built
    QVLeftMenuItemPtr m_projListItem;
    QVLeftMenuItemPtr m_goalListItem;
    QVLeftMenuItemPtr m_ctxListItem;
    QVLeftMenuItemPtr m_filterListItem;
};
