#include "QuorvaTableViewController.h"

#include "SearchBox.h"

#include "Box.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVFilterUtils.h"
#include "QVGlobalData.h"
#include "QVListCellDelegate.h"
#include "QVListHeaderDelegate.h"
#include "QVListItemSource.h"
#include "QVListRowData.h"
#include "QVLog.h"
#include "QVStoreListItemSource.h"
#include "QVTableGroups.h"
#include "QVTableView.h"
#include "QuorvaTableViewDelegate.h"
#include "SearchBox.h"
#include "Task.h"

#include <QSet>

#include <typeinfo>

namespace {

constexpr double headerHeight = 47;
constexpr double rowHeight = 36;

QString describe(const QVObjectPtr &item)
{
    return item ? QStringLiteral("%1 %2").arg(QString::fromLatin1(typeid(*item).name()), item->uuid())
                : QStringLiteral("(null)");
}

QString pathText(const QVIndexPath &path)
{
    return QStringLiteral("(%1, %2)").arg(QString::number(path.section()), QString::number(path.row()));
}

QVListRowKind kindOf(const QVObjectPtr &item)
{
    if (!item)
        return QVListRowKind::None;
    if (item->isTask())
        return QVListRowKind::Task;
    if (item->isProject())
        return QVListRowKind::Project;
    if (item->isGoal())
        return QVListRowKind::Goal;
    if (item->isContext())
        return QVListRowKind::Context;
    return QVListRowKind::None;
}

QString titleOf(const QVObjectPtr &item)
{
    switch (kindOf(item)) {
    case QVListRowKind::Task:
        return static_cast<const Task &>(*item).title();
    case QVListRowKind::Project:
        return static_cast<const Project &>(*item).title();
    case QVListRowKind::Goal:
        return static_cast<const Goal &>(*item).title();
    case QVListRowKind::Context:
        return static_cast<const Context &>(*item).title();
    case QVListRowKind::None:
        break;
    }
    return QString();
}

} // namespace

QuorvaTableViewController::QuorvaTableViewController(const QVListItemSource *source)
    : m_source(source ? source : &QVStoreListItemSource::shared())
    , m_tableData(std::make_unique<QVTableData>(*m_source))
{
    QWidget *content = view();
    auto *table = new QVTableView(content);
    m_tableView = table;
    m_cellDelegate = new QVListCellDelegate(this);
    m_headerDelegate = new QVListHeaderDelegate(this);
    table->setCellDelegate(m_cellDelegate);
    table->setHeaderDelegate(m_headerDelegate);
    table->setViewDelegate(this);
    table->setGeometry(0, 0, content->width(), 0);
    setUpInput();
}

QuorvaTableViewController::~QuorvaTableViewController()
{
    if (m_tableView)
        m_tableView->setViewDelegate(nullptr);
}

// ---- Content ----

void QuorvaTableViewController::loadDataForObject(const QVObjectPtr &owner)
{
    // The list's own owner loaded again (its page refreshed, for a change made here or brought in
    // by a sync) is a reload like any other: the selected item and the in-list search stay.
    if (isLoadedOwner(owner)) {
        m_owner = owner;
        reloadKeepingSelection([this, &owner](QVTableData &) { readItemsOf(owner); });
        resizeTableView();
        return;
    }
    m_owner = owner;
    m_searchText.clear();
    readItemsOf(owner);
    showItemsAgain();
}

void QuorvaTableViewController::readItemsOf(const QVObjectPtr &owner)
{
    QVTableData &model = *m_tableData;
    model.setForceGroupByNone(m_tableViewStatus != 0);
    if (owner && owner->isBox()) {
        const auto box = std::static_pointer_cast<Box>(owner);
        switch (box->type()) {
        case QVBoxTypeProjects:
            model.loadProjects();
            break;
        case QVBoxTypeContexts:
            model.loadContexts();
            break;
        case QVBoxTypeGoals:
            model.loadGoals();
            break;
        default:
            model.loadTasksInBox(box, QVGlobalData::sharedInstance().startOfScheduled());
            break;
        }
    } else if (owner && owner->isFilter()) {
        model.loadItemsInFilter(std::static_pointer_cast<Filter>(owner));
    } else if (owner && owner->isProject()) {
        if (owner->trashed().isValid() || owner->completed().isValid())
            model.setForceGroupByNone(true);
        model.loadTasksInProject(std::static_pointer_cast<Project>(owner));
    } else if (owner && owner->isContext()) {
        model.loadItemsInContext(std::static_pointer_cast<Context>(owner));
    } else if (owner && owner->isGoal()) {
        if (owner->trashed().isValid() || owner->completed().isValid())
            model.setForceGroupByNone(true);
        model.loadItemsInGoal(std::static_pointer_cast<Goal>(owner));
    } else if (owner && owner->isSearchBox()) {
        model.loadItemsBySearchKey(std::static_pointer_cast<SearchBox>(owner)->key());
    } else {
        QVLogAssert(QStringLiteral("unknown type of object (%1)").arg(describe(owner)));
    }
}

bool QuorvaTableViewController::isLoadedOwner(const QVObjectPtr &owner) const
{
    if (!owner || !m_owner || typeid(*owner) != typeid(*m_owner))
        return false;
    // A box page reads its box's record again from the cache; a box is its type.
    if (owner->isBox())
        return static_cast<const Box &>(*owner).type() == static_cast<const Box &>(*m_owner).type();
    if (owner->isSearchBox())
        return static_cast<const SearchBox &>(*owner).key() == static_cast<const SearchBox &>(*m_owner).key();
    return owner == m_owner || (!owner->uuid().isEmpty() && owner->uuid() == m_owner->uuid());
}

void QuorvaTableViewController::reloadKeepingSelection(const std::function<void(QVTableData &)> &read)
{
    forgetRowData();
    const QVObjectPtr selected = selectedItem();
    QVTableData &model = *m_tableData;
    read(model);
    if (!m_searchText.isEmpty())
        model.searchTasks(m_searchText);
    if (!m_tableView)
        return;
    m_tableView->reloadData();
    if (selected) {
        const std::optional<QVIndexPath> path = m_tableData->indexPathOfItem(selected);
        if (path && isShownInTable(*path))
            m_tableView->selectRowAtIndexPath(*path);
    }
}

void QuorvaTableViewController::showItemsAgain()
{
    forgetRowData();
    if (m_tableView)
        m_tableView->reloadData();
    resizeTableView();
}

void QuorvaTableViewController::reloadData()
{
    reloadKeepingSelection([](QVTableData &model) { model.rebuildData(); });
    resizeTableView();
}

// The loaded items filed again change the list's height whether or not a row was selected.
void QuorvaTableViewController::refresh()
{
    reloadKeepingSelection([](QVTableData &model) { model.reformData(); });
    resizeTableView();
}

bool QuorvaTableViewController::readsAgainAsPicked() const
{
    switch (m_tableData->ownerType()) {
    case QVTableData::OwnerBox:
    case QVTableData::OwnerFilter:
    case QVTableData::OwnerProject:
    case QVTableData::OwnerProjects:
    case QVTableData::OwnerContext:
    case QVTableData::OwnerGoal:
    case QVTableData::OwnerStatusItem:
    case QVTableData::OwnerSearch:
        return true;
    default:
        return false;
    }
}

void QuorvaTableViewController::searchItems(const QString &text)
{
    m_searchText = text;
    m_tableData->searchTasks(text);
    showItemsAgain();
}

void QuorvaTableViewController::filterItems(const std::optional<QStringList> &tags)
{
    m_tableData->filterTasks(tags);
    m_tableData->groupTasks();
    showItemsAgain();
}

void QuorvaTableViewController::changeGroupMethodTo(const QString &title)
{
    m_tableData->changeGroupMethodTo(title);
    showItemsAgain();
}

QStringList QuorvaTableViewController::tagsOfItems() const
{
    return getAvailableFilters(m_tableData->items());
}

QString QuorvaTableViewController::currGroupbyOption() const
{
    return QVTableGroups::groupTypeToMethodName(m_tableData->groupType());
}

// ---- Geometry ----

double QuorvaTableViewController::totalHeightForAllItems() const
{
    return m_tableView ? m_tableView->totalHeightForAllItems() : 0.0;
}

void QuorvaTableViewController::resizeTableView()
{
    QWidget *content = view();
    const double old = content ? content->height() : 0.0;
    const double height = totalHeightForAllItems();
    if (content) {
        content->resize(content->width(), qRound(height));
        if (m_tableView)
            m_tableView->setGeometry(0, 0, content->width(), qRound(height));
    }
    QuorvaTableViewDelegate *page = delegate();
    if (!page)
        return;
    page->quorvaTableDidChangeHeight(this, old, height);
    // The page may have let go of the list meanwhile.
    if (!delegate())
        return;
    if (m_tableData->countOfItems() > 0)
        delegate()->quorvaTableFilled(this);
    else
        delegate()->quorvaTableDidBecomeEmpty(this);
}

// ---- Sections ----

QString QuorvaTableViewController::groupKey(qint64 section) const
{
    return m_tableData->groupKeyAtIndex(section).value_or(QString());
}

std::optional<qint64> QuorvaTableViewController::sectionOfKey(const QString &key) const
{
    for (qsizetype section = 0; section < m_tableData->numberOfGroups(); ++section) {
        if (groupKey(section) == key)
            return section;
    }
    return std::nullopt;
}

bool QuorvaTableViewController::isShownInTable(const QVIndexPath &path) const
{
    return m_tableView && m_tableView->sections().hasItem(path);
}

void QuorvaTableViewController::refreshHeaders(const QStringList &keys)
{
    if (!m_tableView || !m_tableData->isGrouped())
        return;
    for (const QString &key : keys) {
        const std::optional<qint64> section = key.isNull() ? std::nullopt : sectionOfKey(key);
        if (section && *section < m_tableView->sections().sectionCount())
            m_tableView->reloadRowsAtIndexPaths({QVIndexPath(*section, -1)});
    }
}

std::optional<qint64> QuorvaTableViewController::numberOfSectionsInTableView(QVTableView *)
{
    return m_tableData->numberOfGroups();
}

std::optional<bool> QuorvaTableViewController::isGroupedTableView(QVTableView *)
{
    return m_tableData->isGrouped();
}

std::optional<qint64> QuorvaTableViewController::tableViewNumberOfRowsInSection(QVTableView *, qint64 section)
{
    if (!m_tableData->isGrouped())
        return m_tableData->countOfFilteredItems();
    const QString key = groupKey(section);
    if (key.isNull() || !m_tableData->isGroupOpen(key))
        return 0;
    const qint64 count = m_tableData->numberOfItemInGroup(section);
    return m_tableData->showOnlyOneInGroup(key) ? qMin<qint64>(1, count) : count;
}

std::optional<double> QuorvaTableViewController::tableViewHeightForHeaderInSection(QVTableView *, qint64)
{
    return headerHeight;
}

std::optional<double> QuorvaTableViewController::tableViewHeightForRowAtIndexPath(QVTableView *, const QVIndexPath &path)
{
    const QVObjectPtr item = m_tableData->itemAtIndexPath(path);
    if (item && kindOf(item) == QVListRowKind::None)
        QVLogAssert(QStringLiteral("unknown type of object (%1)").arg(describe(item)));
    return rowHeight;
}

QVariant QuorvaTableViewController::tableViewDataForRowAtIndexPath(QVTableView *view, const QVIndexPath &path, int role)
{
    if (path.isSection())
        return role == Qt::DisplayRole ? QVariant(groupKey(path.section())) : QVariant();
    const QVObjectPtr item = m_tableData->itemAtIndexPath(path);
    const QVListRowKind kind = kindOf(item);
    const QString key = groupKey(path.section());
    const qint32 boxType = m_tableData->ownerBoxType();
    const qint64 groupBy = m_tableData->groupType();
    switch (role) {
    case Qt::DisplayRole:
        return titleOf(item);
    case QVListRoles::ItemKindRole:
        return int(kind);
    case QVListRoles::RowOptionsRole: {
        QVRowOptions options;
        options.boxType = boxType;
        options.groupBy = groupBy;
        options.showDetail = m_tableViewStatus == 0;
        options.showTodayButton = m_showTodayButton;
        options.cornerStyle = view ? view->sections().cornerStyle(path) : 0;
        return QVariant::fromValue(options);
    }
    case QVListRoles::RowDataRole:
        if (kind == QVListRowKind::None) {
            if (item)
                QVLogAssert(QStringLiteral("QuorvaTableViewController::cellForRowAtIndexPath: Unknown item:%1 at indexpath:%2")
                            .arg(describe(item), pathText(path)));
            return {};
        }
        return rowDataOf(item, kind, key);
    default:
        return {};
    }
}

QVariant QuorvaTableViewController::rowDataOf(const QVObjectPtr &item, QVListRowKind kind, const QString &group)
{
    const auto kept = m_rowData.constFind(item.get());
    if (kept != m_rowData.cend() && kept->group == group)
        return kept->data;
    const qint32 boxType = m_tableData->ownerBoxType();
    const qint64 groupBy = m_tableData->groupType();
    QVariant data;
    switch (kind) {
    case QVListRowKind::Task:
        data = QVariant::fromValue(QVListRowData::taskRow(static_cast<const Task &>(*item), boxType, group, groupBy));
        break;
    case QVListRowKind::Project:
        data = QVariant::fromValue(QVListRowData::projectRow(static_cast<const Project &>(*item), boxType, group, groupBy));
        break;
    case QVListRowKind::Goal:
        data = QVariant::fromValue(QVListRowData::goalRow(static_cast<const Goal &>(*item), groupBy));
        break;
    case QVListRowKind::Context:
        data = QVariant::fromValue(QVContextRowData{titleOf(item)});
        break;
    case QVListRowKind::None:
        return {};
    }
    m_rowData.insert(item.get(), RowData{item, group, data});
    return data;
}

bool QuorvaTableViewController::tableViewShouldSelectRowAtIndexPath(QVTableView *, const QVIndexPath &)
{
    return true;
}

void QuorvaTableViewController::tableViewDidSelectRowAtIndexPath(QVTableView *, const QVIndexPath &path)
{
    const QVObjectPtr item = m_tableData->itemAtIndexPath(path);
    if (item && delegate())
        delegate()->quorvaTableDidSelectItem(this, item, path);
}

bool QuorvaTableViewController::tableViewIsSectionFolded(QVTableView *, qint64 section)
{
    const QString key = groupKey(section);
    return !key.isNull() && !m_tableData->isGroupOpen(key);
}

bool QuorvaTableViewController::tableViewSetSectionFolded(QVTableView *, qint64 section, bool folded)
{
    const QString key = groupKey(section);
    const std::shared_ptr<QVTableSectionInfo> info = key.isNull() ? nullptr : m_tableData->sectionInfoForGroup(key);
    if (!info || !m_tableData->isGrouped())
        return false;
    info->setOpen(!folded);
    return true;
}

void QuorvaTableViewController::tableViewDidFoldSection(QVTableView *, qint64, bool)
{
    resizeTableView();
}

std::optional<qint64> QuorvaTableViewController::tableViewCountOfItemsInSection(QVTableView *, qint64 section)
{
    return m_tableData->numberOfItemInGroup(section);
}

bool QuorvaTableViewController::tableViewForcesItemCountInSection(QVTableView *, qint64 section)
{
    return m_tableData->showOnlyOneInGroup(groupKey(section));
}

// ---- Single items ----

std::optional<QVIndexPath> QuorvaTableViewController::updateItem(const QVObjectPtr &item)
{
    if (!item)
        return std::nullopt;
    // A context renamed or deleted, a project or goal renamed: the store rewrote the name copied
    // into every row of it (or cleared a deleted context's), so rows holding the copies as loaded
    // are read again, as picking the list reads them.
    if (readsAgainAsPicked() && m_tableData->isOutdatedByChangeOf(item)) {
        // A search is searched again; a loaded owner is read again by its uuid.
        reloadKeepingSelection([](QVTableData &model) {
            if (model.ownerType() == QVTableData::OwnerSearch)
                model.loadItemsBySearchKey(model.searchKey());
            else
                model.rebuildData();
        });
        resizeTableView();
        const std::optional<QVIndexPath> path = m_tableData->indexPathOfItem(item);
        return path && (!m_tableView || isShownInTable(*path)) ? path : std::nullopt;
    }
    // Any change may show in other rows too (a project's count of open tasks).
    forgetRowData();
    QVTableData &model = *m_tableData;
    if (!model.isItemCompatible(item)) {
        const std::optional<QVIndexPath> shownAt = model.indexPathOfItem(item);
        const bool wasSelected = shownAt && m_tableView && m_tableView->selectedRowIndex() == shownAt;
        removeItem(item);
        // Taking out a shown row offers back what it stood for; an item the list does not show
        // may still decide rows of its own: a project's state where its tasks are listed, a
        // new or edited repeating task its dated instances.
        if (!shownAt)
            offerItemsDecidedBy(item);
        // A highlighted task made repeating hands the highlight to its current instance.
        if (wasSelected)
            selectCurrentInstanceOf(item);
        return std::nullopt;
    }
    const bool passes = model.isCompatibleWithFiltered(item);

    // Out of the model: its old row, and its equals out of the item lists.
    const std::optional<QVIndexPath> oldPath = model.indexPathOfItem(item);
    QString oldKey;
    qsizetype oldCount = 0;
    bool wasEmpty = false;
    if (oldPath) {
        oldKey = groupKey(oldPath->section());
        oldCount = model.numberOfItemInGroup(oldPath->section());
        model.removeItemAtIndex(*oldPath);
    } else {
        wasEmpty = model.countOfFilteredItems() == 0;
        // A project or goal that enters a box list takes the place of its items' rows.
        if (item->isProject())
            tryRemoveItemsInProject(static_cast<const Project &>(*item));
        else if (item->isGoal())
            tryRemoveItemsInGoal(static_cast<const Goal &>(*item));
    }
    // An item the tag filter now hides stays loaded: it shows again once the filter changes.
    model.removeFromItemLists(item, !passes);

    // Back in, when it passes the tag filter.
    std::optional<QVIndexPath> newPath;
    QString newKey;
    qsizetype newCount = 0;
    if (passes) {
        newKey = model.insertItem(item);
        newPath = model.indexPathOfItem(item);
        newCount = newPath ? model.numberOfItemInGroup(newPath->section()) : 0;
    }

    QVTableView *table = m_tableView;
    if (!table) {
        resizeTableView();
        return newPath;
    }
    if (!oldPath && wasEmpty) {
        table->reloadData();
        resizeTableView();
        return newPath;
    }

    const bool samePlace = oldPath && newPath && *oldPath == *newPath && oldKey == newKey;
    if (samePlace) {
        if (model.showOnlyOneInGroup(newKey) && newPath->row() > 0)
            newPath.reset();   // hidden behind its group's first item
        else if (model.isGroupOpen(newKey))
            table->reloadRowsAtIndexPaths({*newPath});
    } else {
        if (oldPath) {
            if (oldCount == 1) {
                table->deleteSections(oldPath->section(), oldPath->section());
            } else if (model.isGroupOpen(oldKey)) {
                if (!model.showOnlyOneInGroup(oldKey))
                    table->deleteRowsAtIndexPaths({*oldPath});
                else if (oldPath->row() == 0)
                    table->reloadRowsAtIndexPaths({QVIndexPath(oldPath->section(), 0)});
            }
        }
        if (newPath) {
            if (newCount == 1) {
                if (model.isGrouped())
                    model.sectionInfoForGroup(newKey)->setOpen(true);
                table->insertSections(newPath->section(), newPath->section());
            } else if (model.isGroupOpen(newKey)) {
                if (!model.showOnlyOneInGroup(newKey))
                    table->insertRowsAtIndexPaths({*newPath});
                else if (newPath->row() == 0)
                    table->reloadRowsAtIndexPaths({QVIndexPath(newPath->section(), 0)});
                else
                    newPath.reset();   // hidden behind its group's first item
            }
        }
    }
    // Folded and one-item headers show their counts.
    refreshHeaders({oldKey, newKey});
    resizeTableView();
    return newPath;
}

void QuorvaTableViewController::addItem(const QVObjectPtr &item)
{
    const std::optional<QVIndexPath> path = updateItem(item);
    if (path && isShownInTable(*path))
        m_tableView->selectRowAtIndexPath(*path);
}

void QuorvaTableViewController::selectItem(const QVObjectPtr &item)
{
    const std::optional<QVIndexPath> path = m_tableData->indexPathOfItem(item);
    if (!path || !isShownInTable(*path))
        return;
    m_tableView->scrollRowToVisibleAtIndexPath(*path);
    m_tableView->selectRowAtIndexPath(*path);
}

void QuorvaTableViewController::removeItem(const QVObjectPtr &item)
{
    if (!item)
        return;
    forgetRowData();
    QVTableData &model = *m_tableData;
    const std::optional<QVIndexPath> path = model.indexPathOfItem(item);
    if (!path) {
        // Not shown (the tag filter hides it): it leaves the loaded items all the same.
        model.removeFromItemLists(item, false);
        return;
    }
    const QString key = groupKey(path->section());
    const qsizetype remaining = model.numberOfItemInGroup(path->section()) - 1;
    model.removeItem(item);
    if (m_tableView) {
        if (remaining <= 0) {
            m_tableView->deleteSections(path->section(), path->section());
        } else if (model.isGroupOpen(key)) {
            if (!model.showOnlyOneInGroup(key))
                m_tableView->deleteRowsAtIndexPaths({*path});
            else if (path->row() == 0)
                m_tableView->reloadRowsAtIndexPaths({QVIndexPath(path->section(), 0)});
        }
        refreshHeaders({key});
    }
    if (item->isProject())
        tryAddItemsInProject(static_cast<const Project &>(*item));
    else if (item->isGoal())
        tryAddItemsInGoal(static_cast<const Goal &>(*item));
    else if (item->isTask() && static_cast<const Task &>(*item).hasRepeater())
        tryAddVirtualTasks(static_cast<const Task &>(*item));
    resizeTableView();
}

// In a box list a project's row and its tasks' rows take each other's place. Every stored task of
// the project is tested against the list, whatever its state, so the rows left are those the
// list's own query gives for the store as it now stands: a project reopened in Completed gives
// back its completed tasks, one restored in the Trash its trashed ones.
void QuorvaTableViewController::tryRemoveItemsInProject(const Project &project)
{
    if (m_tableData->ownerType() != QVTableData::OwnerBox)
        return;
    for (const QVObjectPtr &task : m_source->tasksOfProject(project)) {
        if (!m_tableData->isItemCompatible(task))
            removeItem(task);
    }
}

void QuorvaTableViewController::tryAddItemsInProject(const Project &project)
{
    const qint32 owner = m_tableData->ownerType();
    if (owner != QVTableData::OwnerBox && owner != QVTableData::OwnerFilter)
        return;
    for (const QVObjectPtr &task : m_source->tasksOfProject(project)) {
        if (m_tableData->isItemCompatible(task))
            addItem(task);
    }
}

// A goal that enters Completed or the Trash stands for the rows of its tasks and projects there.
void QuorvaTableViewController::tryRemoveItemsInGoal(const Goal &goal)
{
    if (m_tableData->ownerType() != QVTableData::OwnerBox)
        return;
    const QList<QVObjectPtr> loaded = m_tableData->items();
    for (const QVObjectPtr &item : loaded) {
        const QString goalId = item->isTask()      ? static_cast<const Task &>(*item).goalId()
                               : item->isProject() ? static_cast<const Project &>(*item).goalId()
                                                   : QString();
        if (goalId == goal.uuid() && !m_tableData->isItemCompatible(item))
            removeItem(item);
    }
}

// Rows an item decides without a row of its own in the list. Every stored task of a project is
// tested against a box or filter list again, as loading it would test it: a project made inactive
// takes its tasks out of Today or a saved filter, one made active brings them back. A repeating
// task's master offers its dated instances.
void QuorvaTableViewController::offerItemsDecidedBy(const QVObjectPtr &item)
{
    if (item->isProject()) {
        const qint32 owner = m_tableData->ownerType();
        if (owner != QVTableData::OwnerBox && owner != QVTableData::OwnerFilter)
            return;
        for (const QVObjectPtr &task : m_source->tasksOfProject(static_cast<const Project &>(*item))) {
            if (!m_tableData->isItemCompatible(task))
                removeItem(task);
            else if (!m_tableData->indexPathOfItem(task))
                updateItem(task);
        }
    } else if (const auto *task = dynamic_cast<const Task *>(item.get());
               task && task->hasRepeater() && task->repeatNo().isEmpty()) {
        // The master only: an instance the list leaves out offers nothing (nor itself again).
        tryAddVirtualTasks(*task);
    }
}

// In the Trash and Completed boxes a goal stands for its trashed or completed projects and
// tasks; a task of one of those projects stays behind its project.
void QuorvaTableViewController::tryAddItemsInGoal(const Goal &goal)
{
    const qint32 boxType = m_tableData->ownerBoxType();
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (m_tableData->ownerType() != QVTableData::OwnerBox || (boxType != QVBoxTypeTrash && boxType != QVBoxTypeCompleted)
        || !database)
        return;
    const bool trash = boxType == QVBoxTypeTrash;
    const QList<ProjectPtr> projects = trash ? database->dbProject().findTrashedInGoalById(goal.uuid())
                                             : database->dbProject().findCompletedInGoalById(goal.uuid());
    const QList<TaskPtr> tasks = trash ? database->dbTask().findTrashedInGoal(goal.uuid())
                                       : database->dbTask().findCompletedInGoal(goal.uuid());
    QSet<QString> projectIds;
    for (const ProjectPtr &project : projects)
        projectIds.insert(project->uuid());
    for (const TaskPtr &task : tasks) {
        if (!projectIds.contains(task->projectId()))
            addItem(task);
    }
    for (const ProjectPtr &project : projects)
        addItem(project);
}

// A repeating task that leaves the list gives back its open instances from yesterday on.
QList<TaskPtr> QuorvaTableViewController::listedInstancesOf(const Task &task)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return {};
    return database->dbTask().findRepeatInstancesById(task.uuid(), QVDate::daySinceToday(-1));
}

void QuorvaTableViewController::tryAddVirtualTasks(const Task &task)
{
    for (const TaskPtr &instance : listedInstancesOf(task))
        updateItem(instance);
}

void QuorvaTableViewController::selectCurrentInstanceOf(const QVObjectPtr &item)
{
    const auto *task = dynamic_cast<const Task *>(item.get());
    if (!task || !task->hasRepeater() || !task->repeatNo().isEmpty())
        return;
    // The earliest of its instances that the list shows.
    TaskPtr current;
    for (const TaskPtr &instance : listedInstancesOf(*task)) {
        const std::optional<QVIndexPath> path = m_tableData->indexPathOfItem(instance);
        if (path && isShownInTable(*path) && (!current || QVDate::isBefore(instance->startAt(), current->startAt())))
            current = instance;
    }
    if (current)
        selectItem(current);
}

// ---- Edit messages ----

QVItemEditDelegate *QuorvaTableViewController::pageObserver() const
{
    return dynamic_cast<QVItemEditDelegate *>(delegate());
}

std::optional<QVIndexPath> QuorvaTableViewController::updateEditedItem(const QVObjectPtr &item)
{
    const std::optional<QVIndexPath> path = updateItem(item);
    if (path && isShownInTable(*path))
        m_tableView->scrollRowToVisibleAtIndexPath(*path);
    return path;
}

void QuorvaTableViewController::actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType editType)
{
    updateEditedItem(task);
    QVEditMessagePost::postTask(task, editType, pageObserver(), this);
}

void QuorvaTableViewController::actorDidEditProject(void *, const std::shared_ptr<Project> &project, EditType editType)
{
    forgetRowData();
    if (m_tableData->ownerType() != QVTableData::OwnerProject)
        updateEditedItem(project);
    QVEditMessagePost::postProject(project, editType, pageObserver(), this);
}

void QuorvaTableViewController::actorDidEditContext(void *, const std::shared_ptr<Context> &context, EditType editType)
{
    // Its row, if the list shows it, is drawn again from the context as it is now.
    forgetRowData();
    if (m_tableView)
        m_tableView->viewport()->update();
    QVEditMessagePost::postContext(context, editType, pageObserver(), this);
}

void QuorvaTableViewController::actorDidEditGoal(void *, const std::shared_ptr<Goal> &goal, EditType editType)
{
    forgetRowData();
    if (m_tableData->ownerType() != QVTableData::OwnerGoal)
        updateEditedItem(goal);
    QVEditMessagePost::postGoal(goal, editType, pageObserver(), this);
}
