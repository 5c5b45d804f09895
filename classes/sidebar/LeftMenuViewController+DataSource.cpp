// The sidebar's content: the tree of rows, its rebuilds with the expanded groups and the
// selection kept, the counts, the visible rows and the context menu of a row.

#include "LeftMenuViewController.h"

#include "Box.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVDBContext.h"
#include "QVDBGoal.h"
#include "QVDBProject.h"
#include "QVDatabase.h"
#include "QVGlobalData.h"
#include "QVLeftMenuModel.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVUtils.h"

#include <QItemSelectionModel>
#include <QMenu>

namespace {
// The children are attached before the caller puts the group into the top-level list, so a group
// row is handed over complete. An empty list of children is allowed.
QVLeftMenuItemPtr groupItem(qint32 type, const QList<QVLeftMenuItemPtr> &children)
{
    auto item = std::make_shared<QVLeftMenuItem>(type);
    item->setChildren(children);
    return item;
}
} // namespace

// Builds the whole top level anew from the global data and the database, and gives it to the model
// in one call at the end. The project, goal, context and filter groups are also kept in members.
// Expansion and selection are not carried over here; refresh() puts them back.
void LeftMenuViewController::loadMenuItems()
{
    const QVGlobalData &globalData = QVGlobalData::sharedInstance();
    QList<QVLeftMenuItemPtr> items;
    items << std::make_shared<QVLeftMenuItem>(QVLeftMenuItemCollectHeader)
          << std::make_shared<QVLeftMenuItem>(QVLeftMenuItemInbox) << QVLeftMenuItem::separatorItem()
          << std::make_shared<QVLeftMenuItem>(QVLeftMenuItemFocusHeader);
    // The ids are filled in the same loop as the rows, so both stay in the same order. Four
    // entries come before the loop (two headers, the inbox and a separator): box i lands at
    // position 4 + i of the list, the third box (i = 2) at 6. Adding a row above the loop shifts
    // this.
    m_dynamicBoxIds.clear();
    for (const BoxPtr &box : globalData.dynamicBoxes()) {
        items << std::make_shared<QVLeftMenuItem>(QVLeftMenuItem::boxType2MenuItemType(qint32(box->type())));
        m_dynamicBoxIds << box->uuid();
    }
    items << QVLeftMenuItem::separatorItem();

    m_projListItem = groupItem(QVLeftMenuItemProjects, loadSubMenuItemOfProjects());
    items << m_projListItem << QVLeftMenuItem::separatorItem();
    m_goalListItem = groupItem(QVLeftMenuItemGoals, loadSubMenuItemOfGoals());
    items << m_goalListItem << QVLeftMenuItem::separatorItem();
    m_ctxListItem = groupItem(QVLeftMenuItemContexts, loadSubMenuItemOfContexts());
    items << m_ctxListItem << QVLeftMenuItem::separatorItem();
    // Projects, goals and contexts get their group row even when empty. The filter group and its
    // separator are added together or not at all, so that no two separators follow each other.
    if (!globalData.filters().isEmpty()) {
        m_filterListItem = groupItem(QVLeftMenuItemFilters, loadSubMenuItemOfFilters());
        items << m_filterListItem << QVLeftMenuItem::separatorItem();
    }
    items << std::make_shared<QVLeftMenuItem>(QVLeftMenuItemCompleted)
          << std::make_shared<QVLeftMenuItem>(QVLeftMenuItemTrash);
    m_model->setMenuItems(items);
}

namespace {
// One child row per stored object, in the list's order.
template <class Entity>
QList<QVLeftMenuItemPtr> childRows(const QList<std::shared_ptr<Entity>> &objects,
                                   bool (*shown)(const Entity &) = nullptr)
{
    QList<QVLeftMenuItemPtr> items;
    // Null entries are skipped. Without a predicate every other object gets a row; with one, only
    // those it accepts do.
    for (const std::shared_ptr<Entity> &object : objects) {
        if (object && (!shown || shown(*object)))
            items << std::make_shared<QVLeftMenuItem>(*object);
    }
    return items;
}
} // namespace

QList<QVLeftMenuItemPtr> LeftMenuViewController::loadSubMenuItemOfProjects()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    // Only active projects get a row. The element type is spelled out because a lambda cannot be
    // matched to the function pointer parameter while the template type is still being deduced;
    // once the type is fixed, it converts.
    return childRows<Project>(database->dbProject().findAll(), [](const Project &project) { return project.isActive(); });
}

QList<QVLeftMenuItemPtr> LeftMenuViewController::loadSubMenuItemOfGoals()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    // Without a current database the group is simply empty. Unlike projects, goals are listed
    // without a condition.
    return database ? childRows(database->dbGoal().findAll()) : QList<QVLeftMenuItemPtr>();
}

QList<QVLeftMenuItemPtr> LeftMenuViewController::loadSubMenuItemOfContexts()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    return database ? childRows(database->dbContext().findAll()) : QList<QVLeftMenuItemPtr>();
}

QList<QVLeftMenuItemPtr> LeftMenuViewController::loadSubMenuItemOfFilters()
{
    // Filters come from the global data and not from the database, so there is no database to
    // check for first.
    return childRows(QVGlobalData::sharedInstance().filters());
}

void LeftMenuViewController::refresh()
{
    // The selection has to be read before loadMenuItems() replaces the rows. What is kept is the
    // selected object and not its row number, since the same object may stand at another row after
    // the rebuild.
    const QVObjectPtr selected = currentSelectedItem();
    m_rebuilding = true;
    loadMenuItems();   // every group is collapsed and nothing is selected now
    // Groups are expanded before the selection is restored, so that an object inside a group can
    // have a visible row again. The rebuilding flag covers loading and expanding, but is down
    // again before the highlight. With nothing selected before, nothing is highlighted.
    refreshExpandings();
    m_rebuilding = false;
    if (selected)
        highlightMenuForItem(selected);
}

void LeftMenuViewController::refreshTasksCount()
{
    // The counts are refreshed first, since the inbox state below and the Dock badge refresher
    // come after them. An inbox count of 0 or less is treated as empty.
    m_model->refreshCounts();
    if (m_model->counts().inbox <= 0)
        QVUtils::setInboxEmpty();
    else
        QVUtils::setInboxFilled();
    if (m_dockBadgeRefresher)
        m_dockBadgeRefresher();
}

// ---- Expanded groups ----

void LeftMenuViewController::insertIntoExpandedItems(qint32 groupType)
{
    // Each type is kept at most once, so a group reported as expanded twice is not expanded twice
    // by refreshExpandings().
    if (!m_expandedItemsType.contains(groupType))
        m_expandedItemsType.append(groupType);
}

void LeftMenuViewController::removeFromExpandedItems(qint32 groupType)
{
    m_expandedItemsType.removeAll(groupType);
}

void LeftMenuViewController::refreshExpandings()
{
    // Expanding can change the list (a group that was not kept yet): walk a copy.
    const QList<qint32> types = m_expandedItemsType;
    // Matches the kept types against the top-level rows by type and not by position, so groups are
    // found again after a rebuild has moved them. A group without children is passed over but its
    // type stays in the list: if the last goal goes and a new one comes later, the goals group
    // opens again at the next rebuild.
    for (qint32 type : types) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const QModelIndex index = m_model->topLevelIndex(row);
            if (m_model->itemAt(index)->type() == type && m_model->hasChildren(index))
                m_outlineView->expand(index);
        }
    }
}

// ---- Visible rows ----

int LeftMenuViewController::numberOfRows() const
{
    return m_outlineView->numberOfRows();
}

int LeftMenuViewController::rowForIndex(const QModelIndex &index) const
{
    return m_outlineView->rowForIndex(index);
}

QModelIndex LeftMenuViewController::indexForRow(int row) const
{
    return m_outlineView->indexForRow(row);
}

// Goes from the visible row number to the view's index and from there to the model's item.
// menuForRow() relies on a null result for a row without an item.
QVLeftMenuItemPtr LeftMenuViewController::itemAtRow(int row) const
{
    return m_model->itemPtrAt(indexForRow(row));
}

int LeftMenuViewController::selectedRow() const
{
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedRows();
    // Returns -1 when nothing is selected. With several selected rows, the first one the selection
    // model reports counts.
    return selected.isEmpty() ? -1 : rowForIndex(selected.first());
}

// ---- Context menu ----

QMenu *LeftMenuViewController::menuForRow(int row)
{
    // Returns null for a row without an item. Otherwise the menu is made without a parent, so it
    // has to be deleted by whoever receives it.
    const QVLeftMenuItemPtr item = itemAtRow(row);
    if (!item)
        return nullptr;
    auto *menu = new QMenu(QStringLiteral("listMenu"));
    menu->setObjectName(QStringLiteral("listMenu"));
    // The item is captured by value as a shared pointer, so the command still has its row's item
    // if the tree is rebuilt between the click and the queued call.
    const auto addEntry = [this, menu, item](const char *key, void (LeftMenuViewController::*command)(
                                                                    const QVLeftMenuItemPtr &)) {
        QAction *action = menu->addAction(QVLocalizedString(key));
        // Run from the event loop once the menu's own handling has ended: a command may ask a
        // question, whose event loop would otherwise delete the hidden menu under its own
        // key press or click.
        connect(action, &QAction::triggered, this, [this, item, command] {
            QMetaObject::invokeMethod(this, [this, item, command] { (this->*command)(item); }, Qt::QueuedConnection);
        });
    };
    switch (item->type()) {
    case QVLeftMenuItemCompleted:
        addEntry(lskey_archive, &LeftMenuViewController::archiveCompleted);
        break;
    case QVLeftMenuItemTrash:
        addEntry(lskey_empty, &LeftMenuViewController::emptyTrashed);
        break;
    case QVLeftMenuItemProject:
    case QVLeftMenuItemContext:
    case QVLeftMenuItemGoal:
    case QVLeftMenuItemFilter: {
        addEntry(lskey_edit, &LeftMenuViewController::editItem);
        if (item->type() == QVLeftMenuItemProject) {
            const std::shared_ptr<QVDatabase> database = QVDatabase::current();
            // The project is looked up afresh, since the row does not tell whether it can be
            // deactivated. When there is no database or the project is gone, the entry offered is
            // the activating one.
            const ProjectPtr project = database ? database->dbProject().findById(item->uuid()) : nullptr;
            if (project && project->canDeactivate())
                addEntry(lskey_deactivate, &LeftMenuViewController::deactivateProject);
            else
                addEntry(lskey_activate, &LeftMenuViewController::activeProject);
        }
        menu->addSeparator();
        addEntry(lskey_delete, &LeftMenuViewController::deleteItem);
        break;
    }
    // Other rows, such as headers and the inbox, get a menu without entries and not a null
    // pointer.
    default:
        break;
    }
    return menu;
}

QMenu *LeftMenuViewController::outlineViewMenuForRows(QVOutlineView *, const QList<int> &rows)
{
    // Only the first of the given rows decides: for rows 3 and 5 the menu is that of row 3, and
    // its commands act on that item alone.
    return rows.isEmpty() ? nullptr : menuForRow(rows.first());
}
