#pragma once

#include "Box.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVIndexPath.h"
#include "QVSortDescriptor.h"
#include "QVTableGroups.h"
#include "QVTableSectionInfo.h"
#include "Task.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

class QVListItemSource;

// The content of one list: the items of one owner (a box, a saved filter, a project, a context, a
// goal, all projects, contexts or goals, a search, the status-bar list, the daily plan's Today or
// Next list), narrowed to tags or to a search text, sorted by the list's own rule and filed into
// ordered groups that the table shows as foldable sections. Plain data: the interface adapts it.
//
// Sections are the groups that hold at least one row, in the order of groupKeys(); reads past the
// end give nothing. Items are shared with the rest of the program; the model writes only their
// transient sort keys (group name, subgroup name, context position) before it sorts.
//
// Main thread only.
class QVTableData
{
public:
    // Which loader filled the list.
    enum OwnerType : qint32 {
        OwnerBox = 0,
        OwnerFilter = 1,
        OwnerProject = 2,
        OwnerProjects = 3,
        OwnerContext = 4,
        OwnerGoal = 5,
        OwnerContexts = 6,
        OwnerGoals = 7,
        OwnerContact = 8,   // reserved, no list of that kind is built
        OwnerStatusItem = 9,
        OwnerSearch = 10,
        OwnerPlanToday = 11,
        OwnerPlanNext = 12,
    };

    // Reads through the store (QVStoreListItemSource) unless another source is given.
    QVTableData();
    explicit QVTableData(const QVListItemSource &source);

    // ---- Loaders: each replaces the content, then filters, sorts and groups ----
    // (Owners are taken by value: rebuildData hands over the model's own.)
    void loadTasksInBox(BoxPtr box, const QVDate &scheduledAsAfter);
    void loadItemsInFilter(FilterPtr filter);
    void loadTasksInProject(ProjectPtr project);
    void loadItemsInContext(ContextPtr context);
    // Nothing changes for a missing goal (a process error is logged).
    void loadItemsInGoal(GoalPtr goal);
    void loadProjects();
    void loadContexts();
    void loadGoals();
    void loadTasksForStatusItem();
    void loadItemsBySearchKey(const QString &key);
    void loadTodayTasksForPlan();
    void loadNextTasksForPlan();

    // Takes the items, applies the current tag filter again and regroups.
    void setItems(const QList<QVObjectPtr> &items);
    // Fetches again with the same owner (a project, context or goal read again by uuid first; a
    // box from the first day of Scheduled).
    // Search, all contexts, all goals and the daily plan lists stay as they are.
    void rebuildData();
    // Filters (when a tag filter is set) and regroups without fetching.
    void reformData();

    // ---- Reads ----
    qint32 ownerType() const { return m_ownerType; }
    // The box type that chooses grouping, sorting and sections.
    qint32 ownerBoxType() const;
    qsizetype numberOfGroups() const;
    std::optional<QString> groupKeyAtIndex(qsizetype section) const;
    qsizetype numberOfItemInGroup(qsizetype section) const;
    QVObjectPtr itemAtIndexPath(const std::optional<QVIndexPath> &path) const;
    // The first row matching the item (same kind and uuid; for tasks the same repeat number).
    std::optional<QVIndexPath> indexPathOfItem(const QVObjectPtr &item) const;
    // The rows of a key; nothing for a key without rows array.
    std::optional<QList<QVObjectPtr>> itemsInGroup(const QString &key) const;
    // The row before or after, skipping folded sections; nothing at either end.
    std::optional<QVIndexPath> prevItem(const QVIndexPath &path) const;
    std::optional<QVIndexPath> nextItem(const QVIndexPath &path) const;
    qsizetype numberOfItems() const;
    qsizetype countOfItems() const { return m_items.size(); }
    qsizetype countOfFilteredItems() const { return m_filteredItems.size(); }
    // The open tasks and projects among the filtered items.
    qsizetype countOfUncompletedFilterItems() const;

    const QList<QVObjectPtr> &items() const { return m_items; }
    const QList<QVObjectPtr> &filteredItems() const { return m_filteredItems; }
    const QStringList &groupKeys() const { return m_groupKeys; }
    bool isGrouped() const { return m_isGrouped; }
    qint64 groupType() const { return m_groupType; }
    const std::optional<QStringList> &filters() const { return m_filters; }
    QString searchKey() const { return m_searchKey; }
    BoxPtr currBox() const { return m_currBox; }
    FilterPtr currFilter() const { return m_currFilter; }
    ProjectPtr currProject() const { return m_currProject; }
    ContextPtr currContext() const { return m_currContext; }
    GoalPtr currGoal() const { return m_currGoal; }
    bool forceGroupByNone() const { return m_forceGroupByNone; }
    void setForceGroupByNone(bool force) { m_forceGroupByNone = force; }

    // ---- Sorting ----
    // The list's rule; null for fetch order.
    const QVSortDescriptor *sortDescriptor() const { return m_sortDescriptor.get(); }
    void resetSortDescriptors();
    void buildSortKeysForItem(const QVObjectPtr &item) const;
    void sortFilteredItems();
    static bool isQuorvaNowTask(const QVObjectPtr &item);

    // ---- Grouping and sections ----
    void groupTasks();
    // The group types the list offers, as their menu titles, in menu order.
    QStringList groupbyOptions() const;
    // The grouping a list starts with when its owner stores none.
    qint64 defaultGroupType() const;
    // Switches the grouping by its menu title and regroups. The owner record (box, filter, project,
    // context, or the box record of all projects) takes the new "group_by" value and is stored
    // through its rule service; when that fails it keeps its former value. Gives the owner whose
    // record was stored; null for a list without one or a failed save.
    QVObjectPtr changeGroupMethodTo(const QString &title);

    QString groupNameForItemGroupByProject(const QVObjectPtr &item) const;
    QString groupNameForItemGroupByContext(const QVObjectPtr &item) const;
    QString groupNameForItemGroupByPriority(const QVObjectPtr &item) const;
    QString groupNameForItemGroupByStartAt(const QVObjectPtr &item) const;
    QString groupNameForItemGroupByEndAt(const QVObjectPtr &item) const;
    // Appends a new day key to groupKeys.
    QString groupNameForItemGroupByCompleteTime(const QVObjectPtr &item);
    QString groupNameForItemGroupByProjectStatus(const QVObjectPtr &item) const;
    QString groupNameForItemGroupByBox(const QVObjectPtr &item) const;
    // Inserts a new contact key into groupKeys.
    QString groupNameForItemGroupByContacts(const QVObjectPtr &item);

    bool isGroupExist(const QString &key) const { return m_groupKeys.contains(key); }
    void addGroup(const QString &key) { m_groupKeys.append(key); }
    bool insertGroup(const QString &key, qsizetype index);
    void addItem(const QVObjectPtr &item, const QString &group);
    void addItems(const QList<QVObjectPtr> &items, const QString &group);
    // The archived and completed groups by archive and completion time, newest first.
    void sortGroups();

    // The key's record, made open when missing; null for a null key.
    std::shared_ptr<QVTableSectionInfo> sectionInfoForGroup(const QString &key);
    bool isGroupOpen(const QString &key);
    void initSectionStatusDict();

    // Show only one row per group: the Next box and the daily plan's Next list only.
    void setShowOnlyOne(bool flag);
    bool showOnlyOneInGroup(const QString &key) const;
    void setOnlyOneFlag(bool flag, const QString &key);

    // ---- Updates ----
    bool isItemCompatible(const QVObjectPtr &item) const;
    bool isItemCompatibleWithBox(const QVObjectPtr &item, const Box &box) const;
    bool isItemCompatibleWithProject(const QVObjectPtr &item, const Project &project) const;
    bool isItemCompatibleWithContext(const QVObjectPtr &item, const Context &context) const;
    bool isItemCompatibleWithGoal(const QVObjectPtr &item, const Goal &goal) const;
    static bool isItemCompatibleWithSearchKey(const QVObjectPtr &item, const QString &key);
    bool isCompatibleWithFiltered(const QVObjectPtr &item) const;

    // Sets the tag filter and rebuilds the filtered items: none or an empty list shows every
    // item, a null entry only the untagged ones, tag names the tasks that carry them all. A tag
    // is a tag whatever its name, also one named like the menu's fixed entries. With `reload`
    // the current filter is applied again. Neither regroups.
    void filterTasks(const std::optional<QStringList> &filters);
    void filterTasks(const std::optional<QStringList> &filters, bool reload);
    // Narrows the filtered items to those whose title or notes hold the text, then regroups.
    void searchTasks(const QString &text);

    // Items are equal when they are the same object or the same entity (same kind and uuid; tasks
    // also the same repeat number).
    // Adds the item to the list and its group, without testing it; gives the group key.
    QString insertItem(const QVObjectPtr &item);
    // Removes the item's equals from the list, and the first group's rows equal to it; gives that
    // group's key.
    std::optional<QString> removeItem(const QVObjectPtr &item);
    // Removes the row at the path from its group only.
    void removeItemAtIndex(const QVIndexPath &path);
    // Takes the item's equals out of the filtered items and, unless `keepLoaded`, out of the
    // loaded items; kept loaded, the item takes their place there (it no longer passes the tag
    // filter but still belongs to the list, and shows again once the filter lets it through).
    void removeFromItemLists(const QVObjectPtr &item, bool keepLoaded);
    // The update of one item edited elsewhere: it leaves the list when it no longer belongs;
    // otherwise its former row and equals go and, when it passes the tag filter, it is inserted
    // again (when it does not, it stays loaded, out of the filtered items). Gives its new place.
    std::optional<QVIndexPath> updateItem(const QVObjectPtr &item);

    // Whether the loaded items copy what the change of this context, project or goal made stale:
    // its name as it was, or a context deleted since (the store rewrote or cleared those copies
    // in every row). Such a list no longer shows what loading it gives. False for anything else.
    bool isOutdatedByChangeOf(const QVObjectPtr &owner) const;

    // Manual reordering inside a group.
    bool canMoveItem(const QVObjectPtr &item, qsizetype toIndex) const;
    // Moves the row within its group and gives the item a manual position between its new
    // neighbours, stored through its rule service (QVBizManualSort); false, with nothing changed,
    // when the item or the target is not there. A row moved onto its own place stores nothing.
    bool moveItem(const QVObjectPtr &item, qsizetype toIndex);
    bool moveItemInItemList(const QVObjectPtr &item, QList<QVObjectPtr> &rows, qsizetype toIndex);

private:
    // The day boundaries the group names test, read once per grouping or insertion (reading the
    // local time zone for every item is slow).
    struct DayMarks
    {
        double today = 0, tomorrow = 0, afterTomorrow = 0, noonToday = 0, noonTomorrow = 0;
        static DayMarks now();
        bool isBeforeToday(const QVDate &date) const;
        bool isToday(const QVDate &date) const;
        bool isTomorrow(const QVDate &date) const;
        bool isMorning(const QVDate &date) const;
    };
    class DayMarksScope;
    DayMarks dayMarks() const { return m_dayMarks ? *m_dayMarks : DayMarks::now(); }
    QString startBand(const QVDate &date) const;
    QString dueBand(const QVDate &date) const;

    void removeEqualItems(const QVObjectPtr &item);
    void clearOwners();
    void fileItem(const QVObjectPtr &item);
    QString groupNameFor(const QVObjectPtr &item);
    std::optional<QVIndexPath> indexPathIn(const QVObjectPtr &item, QString *key) const;
    QList<QString> nonEmptyKeys() const;
    bool isSectionOpen(qsizetype section) const;
    QString timeOfDaySubgroup(const QVObjectPtr &item, bool beforeToday) const;
    bool isUntaggedFilter() const;
    bool isNothingFilter() const;
    bool isOfInactiveProject(const QVObjectPtr &item) const;
    bool isBehindListedGoal(const QString &goalId, QVBoxType type) const;

    const QVListItemSource *m_source = nullptr;
    QList<QVObjectPtr> m_items;
    QHash<QString, std::shared_ptr<QVTableSectionInfo>> m_sectionInfoDict;
    bool m_isGrouped = false;
    bool m_forceGroupByNone = false;
    qint32 m_ownerType = OwnerBox;
    BoxPtr m_currBox;
    FilterPtr m_currFilter;
    ContextPtr m_currContext;
    ProjectPtr m_currProject;
    GoalPtr m_currGoal;
    std::optional<QStringList> m_filters;
    QList<QVObjectPtr> m_filteredItems;
    qint64 m_groupType = QVGroupTypeNone;
    QStringList m_groupKeys;
    QHash<QString, QList<QVObjectPtr>> m_groupedItems;
    QHash<QString, bool> m_groupInfoDict;
    std::shared_ptr<const QVSortDescriptor> m_sortDescriptor;
    QString m_searchKey;
    std::optional<DayMarks> m_dayMarks;
};
