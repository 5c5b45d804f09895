/*
 * Turns a flat list of tasks, projects, contexts or goals into the sorted, grouped rows of a
 * table. A loader records what owns the list and how it is grouped, then the items pass through
 * three stages: loaded (m_items), tag-filtered or searched (m_filteredItems), and filed under
 * group keys (m_groupedItems, ordered by m_groupKeys). Group keys are localized texts, and the
 * section numbers used by the read methods count only groups that hold rows. Single changes are
 * patched into the same three stages by updateItem, insertItem and removeItem, so the stages must
 * be kept in step. Owner type and group type have to be set before grouping, because naming,
 * sorting and section defaults depend on them.
 */
#include "QVTableData.h"

#include "AssignmentItem.h"
#include "Assignment.h"
#include "QVBizBox.h"
#include "QVBizContext.h"
#include "QVBizFilter.h"
#include "QVBizManualSort.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVCompletedSortDescriptor.h"
#include "QVContextsSortDescriptor.h"
#include "QVDailPlanSortDescriptor.h"
#include "QVDefines.h"
#include "QVGlobalData.h"
#include "QVGoalsSortDescriptor.h"
#include "QVInboxSortDescriptor.h"
#include "QVKeySortDescriptor.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVNextSortDescriptor.h"
#include "QVProjectsSortDescriptor.h"
#include "QVPropertyList.h"
#include "QVScheduleSortDescriptor.h"
#include "QVSettings.h"
#include "QVSingleContextSortDescriptor.h"
#include "QVSingleGoalSortDescriptor.h"
#include "QVSingleProjectSortDescriptor.h"
#include "QVSomedaySortDescriptor.h"
#include "QVStoreListItemSource.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"
#include "QVTaskListDefaultSortDescriptor.h"
#include "QVTodaySortDescriptor.h"
#include "QVTomorrowSortDescriptor.h"
#include "QVTrashedSortDescriptor.h"
#include "QVWaitingSortDescriptor.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Read in the text of a failed check.
constexpr std::nullptr_t nil = nullptr;

// The result doubles as a group key, so code that compares keys must build them from the same
// localization key, not from a literal.
QString text(const char *key)
{
    return QVLocalizedString(key);
}

// Built once and returned by reference, so the lookups made for each item create no new string.
const QString &noGroupKey()
{
    static const QString key = QVNoGroupKey;
    return key;
}

// Null for a null item as well as for one of another kind, so callers need a single test. The
// pointer is borrowed and lasts only as long as the item is held elsewhere.
Task *asTask(const QVObjectPtr &item)
{
    return item && item->isTask() ? static_cast<Task *>(item.get()) : nullptr;
}

Project *asProject(const QVObjectPtr &item)
{
    return item && item->isProject() ? static_cast<Project *>(item.get()) : nullptr;
}

// Read anew on each call, so a changed setting counts from the next question on.
bool tomorrowHidden()
{
    return QVGlobalData::sharedInstance().isTomorrowHidden();
}

// The box of a project depends on the tomorrow setting as well as on the project, so the answer
// should not be kept across a change of that setting.
QVBoxType projectBoxType(const Project &project)
{
    return project.getBoxType(tomorrowHidden());
}

// A shared rule held without owning it.
std::shared_ptr<const QVSortDescriptor> shared(const QVSortDescriptor &rule)
{
    // The aliasing constructor with an empty owner yields a pointer that has no control block:
    // dropping it deletes nothing. The rule referred to must therefore outlive each model that
    // still points to it.
    return std::shared_ptr<const QVSortDescriptor>(std::shared_ptr<const QVSortDescriptor>(), &rule);
}

// Same kind and uuid; tasks also the same repeat number. Only tasks, projects, goals and
// contexts match.
bool isMatch(const QVObjectPtr &row, const QVObjectPtr &item)
{
    // A null on either side is no match, so two nulls do not match here, though isEqualItem treats
    // them as equal.
    if (!row || !item)
        return false;
    // The kind of the row picks the comparison, and the other item is handed over as it is,
    // whatever its kind.
    if (row->isTask())
        return static_cast<const Task &>(*row).isMatchObj(item.get());
    if (row->isProject())
        return static_cast<const Project &>(*row).isMatchObj(item.get());
    if (row->isGoal())
        return static_cast<const Goal &>(*row).isMatchObj(item.get());
    if (row->isContext())
        return static_cast<const Context &>(*row).isMatchObj(item.get());
    return false;
}

// The same object, or an entity that matches it (same kind and uuid; tasks also the same repeat
// number).
bool isEqualItem(const QVObjectPtr &row, const QVObjectPtr &item)
{
    // Comparing the pointers first lets an object of a kind that isMatch refuses still be found as
    // itself.
    return row == item || isMatch(row, item);
}

// Empty for contexts and goals as well as for null.
QString titleOf(const QVObjectPtr &item)
{
    if (const Task *task = asTask(item))
        return task->title();
    if (const Project *project = asProject(item))
        return project->title();
    return QString();
}

QString notesOf(const QVObjectPtr &item)
{
    if (const Task *task = asTask(item))
        return task->notes();
    if (const Project *project = asProject(item))
        return project->notes();
    return QString();
}

// Items without a start of their own give a null date, which the callers treat the same way as a
// task that has none set.
QVDate startOf(const QVObjectPtr &item)
{
    if (const Task *task = asTask(item))
        return task->startAt();
    if (const Project *project = asProject(item))
        return project->startAt();
    return QVDate();
}

// Contexts, goals and null give a null date, which dueBand files under the group for no deadline.
QVDate dueOf(const QVObjectPtr &item)
{
    if (const Task *task = asTask(item))
        return task->endAt();
    if (const Project *project = asProject(item))
        return project->endAt();
    return QVDate();
}

bool isOneOf(qint64 value, std::initializer_list<qint64> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Writes the grouping into the owner record and stores it through `save`; a record that could not
// be stored gets its former grouping back. The owner when stored, else null.
template <class T, class Save>
QVObjectPtr storeGroupBy(const std::shared_ptr<T> &owner, const QString &value, Save save)
{
    // Without an owner record nothing is written, and the null result reads the same as a failed
    // save.
    if (!owner)
        return nullptr;
    // The record is shared with the rest of the program and is changed before the save, so the
    // former value must be kept to undo the change. For example, a box grouped by "a" that fails
    // to store "b" ends with "a" again.
    const QString before = owner->groupBy();
    owner->setGroupBy(value);
    if (save(owner))
        return owner;
    owner->setGroupBy(before);
    return nullptr;
}

} // namespace

QVTableData::QVTableData() : QVTableData(QVStoreListItemSource::shared()) {}

// Only the address is kept, so the source must outlive the model.
QVTableData::QVTableData(const QVListItemSource &source) : m_source(&source) {}

// ---- Loaders ----

void QVTableData::clearOwners()
{
    // The loaders that call this take their owner by value, since rebuildData passes the very
    // member that is reset here. With a reference parameter the owner would be gone before it
    // could be assigned back.
    m_currBox.reset();
    m_currFilter.reset();
    m_currContext.reset();
    m_currProject.reset();
    m_currGoal.reset();
}

// A null box gives an empty list. Grouping is chosen in order: none for the Inbox, the Trash or
// when forced, then the grouping stored in the box, then the default for its type.
void QVTableData::loadTasksInBox(BoxPtr box, const QVDate &scheduledAsAfter)
{
    clearOwners();
    m_currBox = box;
    // Owner and owner type must be set before the grouping is chosen, as defaultGroupType asks
    // ownerBoxType, which reads both.
    m_ownerType = OwnerBox;
    const QVBoxType type = box ? box->type() : QVBoxTypeNone;
    if (type == QVBoxTypeInbox || type == QVBoxTypeTrash || m_forceGroupByNone)
        m_groupType = QVGroupTypeNone;
    else if (box && !isEmptyString(box->groupBy()))
        m_groupType = QVTableGroups::dbValueToGroupbyType(box->groupBy());
    else
        m_groupType = defaultGroupType();
    setItems(box ? m_source->itemsInBox(type, scheduledAsAfter) : QList<QVObjectPtr>());
}

// Unlike a box, a filter without a stored grouping has no default by type and is shown ungrouped.
// A null filter gives an empty list.
void QVTableData::loadItemsInFilter(FilterPtr filter)
{
    clearOwners();
    m_currFilter = filter;
    m_ownerType = OwnerFilter;
    m_groupType = filter && !m_forceGroupByNone && !isEmptyString(filter->groupBy()) ? QVTableGroups::dbValueToGroupbyType(filter->groupBy())
                                                              : QVGroupTypeNone;
    setItems(filter ? m_source->itemsInFilter(*filter) : QList<QVObjectPtr>());
}

// The grouping stored in the project is not consulted: the list is grouped by box, except for a
// trashed project or when no grouping is forced.
void QVTableData::loadTasksInProject(ProjectPtr project)
{
    clearOwners();
    m_currProject = project;
    m_ownerType = OwnerProject;
    const bool trashed = project && project->trashed().isValid();
    m_groupType = trashed || m_forceGroupByNone ? QVGroupTypeNone : QVGroupTypeBox;
    setItems(project ? m_source->itemsInProject(*project) : QList<QVObjectPtr>());
}

void QVTableData::loadItemsInContext(ContextPtr context)
{
    clearOwners();
    m_currContext = context;
    m_ownerType = OwnerContext;
    m_groupType = m_forceGroupByNone ? QVGroupTypeNone : QVGroupTypeBox;
    setItems(context ? m_source->itemsInContext(*context) : QList<QVObjectPtr>());
}

void QVTableData::loadItemsInGoal(GoalPtr goal)
{
    // The test stands before clearOwners, so a null goal leaves owner, grouping and rows
    // untouched, whereas the other loaders that take an owner answer null with an empty list.
    if (!QVLogProcessError(goal != nil))
        return;
    clearOwners();
    m_currGoal = goal;
    m_ownerType = OwnerGoal;
    m_groupType = m_forceGroupByNone ? QVGroupTypeNone : QVGroupTypeBox;
    setItems(m_source->itemsInGoal(*goal));
}

// No owner record is involved, so the pointers left by an earlier loader are not cleared;
// m_ownerType decides whether they are read.
void QVTableData::loadProjects()
{
    m_ownerType = OwnerProjects;
    m_groupType = QVGroupTypeProjectStatus;
    setItems(m_source->allProjects());
}

void QVTableData::loadContexts()
{
    m_ownerType = OwnerContexts;
    m_groupType = QVGroupTypeNone;
    setItems(m_source->allContexts());
}

void QVTableData::loadGoals()
{
    m_ownerType = OwnerGoals;
    m_groupType = QVGroupTypeNone;
    setItems(m_source->allGoals());
}

// ownerBoxType answers with the status item's own type rather than Today, so grouping by start
// uses the date bands of startBand and not the morning and afternoon groups.
void QVTableData::loadTasksForStatusItem()
{
    m_ownerType = OwnerStatusItem;
    m_groupType = QVGroupTypeStartAt;
    setItems(m_source->tasksForStatusItem());
}

// The key is kept because isItemCompatible needs it later to judge changed items. An empty key
// gives an empty list without asking the source.
void QVTableData::loadItemsBySearchKey(const QString &key)
{
    m_searchKey = key;
    m_ownerType = OwnerSearch;
    m_groupType = QVGroupTypeBox;
    setItems(key.isEmpty() ? QList<QVObjectPtr>() : m_source->itemsBySearchKey(key));
}

// Takes the same rows as the Today box, but under its own owner type, which brings another sort
// rule and the time-of-day subgroups of buildSortKeysForItem.
void QVTableData::loadTodayTasksForPlan()
{
    m_ownerType = OwnerPlanToday;
    m_groupType = QVGroupTypeNone;
    setItems(m_source->itemsInBox(QVBoxTypeToday, QVDate()));
}

void QVTableData::loadNextTasksForPlan()
{
    m_ownerType = OwnerPlanNext;
    m_isGrouped = true;
    m_groupType = QVGroupTypeProject;
    setItems(m_source->itemsInBox(QVBoxTypeNext, QVDate()));
}

// The common end of the loaders. Passing true keeps the stored tag filter, so a filter chosen
// earlier also applies to the newly loaded items. Filtering must come first, as groupTasks files
// m_filteredItems and not m_items.
void QVTableData::setItems(const QList<QVObjectPtr> &items)
{
    m_items = items;
    filterTasks(std::nullopt, true);
    groupTasks();
}

// Fetches the list again for the current owner. Owner kinds without a case here keep the rows they
// have.
void QVTableData::rebuildData()
{
    switch (m_ownerType) {
    case OwnerBox:
        // The held box is used again as it is, while the start of the scheduled range is read
        // afresh from the global data.
        loadTasksInBox(m_currBox, QVGlobalData::sharedInstance().startOfScheduled());
        break;
    case OwnerFilter:
        loadItemsInFilter(m_currFilter);
        break;
    case OwnerProject:
        // Projects, contexts and goals are looked up again by uuid, so that their title, state and
        // dates are those in the store. A project that is gone becomes null and its list is loaded
        // empty.
        m_currProject = m_currProject ? m_source->projectById(m_currProject->uuid()) : nullptr;
        loadTasksInProject(m_currProject);
        break;
    case OwnerContext:
        m_currContext = m_currContext ? m_source->contextById(m_currContext->uuid()) : nullptr;
        loadItemsInContext(m_currContext);
        break;
    case OwnerGoal:
        m_currGoal = m_currGoal ? m_source->goalById(m_currGoal->uuid()) : nullptr;
        loadItemsInGoal(m_currGoal);
        break;
    case OwnerProjects:
        loadProjects();
        break;
    case OwnerStatusItem:
        loadTasksForStatusItem();
        break;
    default:
        break;
    }
}

// Rebuilds the groups from items already loaded, without asking the source. With no tag filter
// m_filteredItems stays as it stands, so the result of searchTasks survives; with one it is
// computed again from m_items.
void QVTableData::reformData()
{
    if (m_filters && !m_filters->isEmpty())
        filterTasks(std::nullopt, true);
    groupTasks();
}

// ---- Reads ----

qint32 QVTableData::ownerBoxType() const
{
    // Maps each kind of owner to one box type, so that grouping and sorting can switch on a single
    // value. Both plan lists give the same type, and code that must tell them apart has to ask
    // m_ownerType.
    switch (m_ownerType) {
    case OwnerBox:
        return m_currBox ? qint32(m_currBox->type()) : 0;
    case OwnerFilter:
        return QVBoxTypeFilterList;
    case OwnerProject:
        return QVBoxTypeProjectList;
    case OwnerProjects:
        return QVBoxTypeProjects;
    case OwnerContext:
        return QVBoxTypeContextList;
    case OwnerGoal:
        return QVBoxTypeGoalList;
    case OwnerContexts:
        return QVBoxTypeContexts;
    case OwnerGoals:
        return QVBoxTypeGoals;
    case OwnerContact:
        return QVBoxTypeContactList;
    case OwnerStatusItem:
        return QVBoxTypeStatusItemList;
    case OwnerSearch:
        return QVBoxTypeSearchResults;
    case OwnerPlanToday:
    case OwnerPlanNext:
        return QVBoxTypeDailyPlan;
    default:
        return 0;
    }
}

// Defines what a section number means: the index into this list. It is computed on each call, so a
// section number or index path holds only until rows or keys change. With keys A, B, A, C and no
// rows in B, the sections are A and C.
QList<QString> QVTableData::nonEmptyKeys() const
{
    // A text listed twice names one group, placed where it first stands.
    QList<QString> keys;
    QSet<QString> seen;
    for (const QString &key : m_groupKeys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // A key may be listed without an entry in the map, as the key list is set up before the
        // items are filed. Looking it up with constFind adds no entry.
        const auto rows = m_groupedItems.constFind(key);
        if (rows != m_groupedItems.cend() && !rows->isEmpty())
            keys.append(key);
    }
    return keys;
}

qsizetype QVTableData::numberOfGroups() const
{
    return nonEmptyKeys().size();
}

// An index outside the shown sections gives no value, which is how the other read methods detect a
// bad section.
std::optional<QString> QVTableData::groupKeyAtIndex(qsizetype section) const
{
    const QList<QString> keys = nonEmptyKeys();
    if (section < 0 || section >= keys.size())
        return std::nullopt;
    return keys.at(section);
}

qsizetype QVTableData::numberOfItemInGroup(qsizetype section) const
{
    const std::optional<QString> key = groupKeyAtIndex(section);
    return key ? m_groupedItems.value(*key).size() : 0;
}

// A missing path, a section out of range and a row out of range all give null, so a path left over
// from before a change can be asked without a prior check.
QVObjectPtr QVTableData::itemAtIndexPath(const std::optional<QVIndexPath> &path) const
{
    if (!path)
        return nullptr;
    const std::optional<QString> key = groupKeyAtIndex(path->section());
    if (!key)
        return nullptr;
    const QList<QVObjectPtr> rows = m_groupedItems.value(*key);
    if (path->row() < 0 || path->row() >= rows.size())
        return nullptr;
    return rows.at(path->row());
}

// Searches section by section and returns the first match. The key is written only when a row is
// found, so the caller's string is unchanged after a miss.
std::optional<QVIndexPath> QVTableData::indexPathIn(const QVObjectPtr &item, QString *key) const
{
    const QList<QString> keys = nonEmptyKeys();
    for (qsizetype section = 0; section < keys.size(); ++section) {
        // No test for the end of the map is needed, because nonEmptyKeys returns only keys that it
        // found there.
        const QList<QVObjectPtr> &rows = *m_groupedItems.constFind(keys.at(section));
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (isMatch(rows.at(row), item)) {
                if (key)
                    *key = keys.at(section);
                return QVIndexPath{section, row};
            }
        }
    }
    return std::nullopt;
}

std::optional<QVIndexPath> QVTableData::indexPathOfItem(const QVObjectPtr &item) const
{
    return indexPathIn(item, nullptr);
}

// Separates a group never filled (no value) from one whose rows have all been removed (an empty
// list).
std::optional<QList<QVObjectPtr>> QVTableData::itemsInGroup(const QString &key) const
{
    const auto rows = m_groupedItems.constFind(key);
    if (rows == m_groupedItems.cend())
        return std::nullopt;
    return *rows;
}

// In an ungrouped list the answer is open whatever the section. In a grouped one a key without
// stored state counts as open, and the lookup stores nothing, unlike isGroupOpen.
bool QVTableData::isSectionOpen(qsizetype section) const
{
    if (!m_isGrouped)
        return true;
    const std::optional<QString> key = groupKeyAtIndex(section);
    if (!key)
        return false;
    const std::shared_ptr<QVTableSectionInfo> info = m_sectionInfoDict.value(*key);
    return !info || info->open();
}

// Steps to the row above, passing over closed sections, and gives no value at the top.
std::optional<QVIndexPath> QVTableData::prevItem(const QVIndexPath &path) const
{
    if (path.row() > 0)
        return QVIndexPath{path.section(), path.row() - 1};
    if (path.section() <= 0)
        return std::nullopt;
    // Clamping to the number of groups lets a path from before a change still lead somewhere: with
    // 3 groups, section 5 row 0 starts the search at section min(5, 3) - 1 = 2.
    for (qsizetype section = std::min(path.section(), numberOfGroups()) - 1; section >= 0; --section) {
        // Sections hold at least one row, so the last row index cannot fall below 0.
        if (isSectionOpen(section))
            return QVIndexPath{section, numberOfItemInGroup(section) - 1};
    }
    return std::nullopt;
}

// Stays in the section while rows are left, then takes the first row of the next open section. In
// a section of 3 rows, row 1 leads to row 2, and row 2 to row 0 of a later section. In contrast to
// prevItem, a section out of range gives no value.
std::optional<QVIndexPath> QVTableData::nextItem(const QVIndexPath &path) const
{
    const qsizetype sections = numberOfGroups();
    if (sections == 0 || path.section() < 0 || path.section() >= sections)
        return std::nullopt;
    if (path.row() + 1 < numberOfItemInGroup(path.section()))
        return QVIndexPath{path.section(), path.row() + 1};
    for (qsizetype section = path.section() + 1; section < sections; ++section) {
        if (isSectionOpen(section))
            return QVIndexPath{section, 0};
    }
    return std::nullopt;
}

// Goes through the non-empty keys rather than m_groupKeys, so a key listed twice is not counted
// twice. Rows of closed sections count too.
qsizetype QVTableData::numberOfItems() const
{
    qsizetype count = 0;
    for (const QString &key : nonEmptyKeys())
        count += m_groupedItems.value(key).size();
    return count;
}

// Counts open tasks that are not hidden and open projects. Contexts and goals add nothing, and
// null entries are passed over.
qsizetype QVTableData::countOfUncompletedFilterItems() const
{
    qsizetype count = 0;
    for (const QVObjectPtr &item : m_filteredItems) {
        const bool closed = !item || item->completed().isValid() || item->trashed().isValid() ||
                            item->deleted().isValid() || item->archived().isValid();
        if (closed)
            continue;
        if (const Task *task = asTask(item))
            count += task->hidden().isNull() ? 1 : 0;
        else if (item->isProject())
            ++count;
    }
    return count;
}

// ---- Sorting ----

void QVTableData::resetSortDescriptors()
{
    // Matters only for Today and Tomorrow, which have separate rules for grouping by start time.
    // The other owners keep one rule whatever the grouping.
    const bool byStartTime = m_groupType == QVGroupTypeStartAt;
    switch (m_ownerType) {
    case OwnerBox:
        switch (ownerBoxType()) {
        case QVBoxTypeInbox:
            m_sortDescriptor = shared(QVInboxSortDescriptor::sortDescriptor());
            return;
        case QVBoxTypeToday:
            m_sortDescriptor = shared(byStartTime ? QVTodaySortDescriptor::groupbyStartTimeSortDescriptor()
                                                  : QVTodaySortDescriptor::groupbyOthersSortDescriptor());
            return;
        case QVBoxTypeTomorrow:
            m_sortDescriptor = shared(byStartTime ? QVTomorrowSortDescriptor::groupbyStartTimeSortDescriptor()
                                                  : QVTomorrowSortDescriptor::groupbyOthersSortDescriptor());
            return;
        case QVBoxTypeNext:
            m_sortDescriptor = shared(QVNextSortDescriptor::sortDescriptor());
            return;
        case QVBoxTypeScheduled:
            m_sortDescriptor = shared(QVScheduleSortDescriptor::sortDescriptor());
            return;
        case QVBoxTypeSomeday:
            m_sortDescriptor = shared(QVSomedaySortDescriptor::sortDescriptor());
            return;
        case QVBoxTypeWaiting:
            m_sortDescriptor = shared(QVWaitingSortDescriptor::sortDescriptor());
            return;
        case QVBoxTypeCompleted:
            m_sortDescriptor = shared(QVCompletedSortDescriptor::sortDescriptor());
            return;
        case QVBoxTypeTrash:
            m_sortDescriptor = shared(QVTrashedSortDescriptor::sortDescriptor());
            return;
        default:
            m_sortDescriptor = shared(QVTaskListDefaultSortDescriptor::sortDescriptor());
            return;
        }
    case OwnerFilter: {
        // The sort keys come from the filter itself, so this rule is built here and owned by the
        // model, unlike the shared ones. A filter without keys gets no rule and keeps the order
        // the source delivered.
        const QList<Filter::SortDescriptor> keys = m_currFilter ? m_currFilter->getSortDesctripters()
                                                                : QList<Filter::SortDescriptor>();
        m_sortDescriptor = keys.isEmpty() ? nullptr : std::make_shared<const QVKeySortDescriptor>(keys);
        return;
    }
    case OwnerProject:
        // The cast gives both branches of the conditional the same base type; without it the two
        // rule classes would have no common type to compile to.
        m_sortDescriptor = shared(m_forceGroupByNone ? static_cast<const QVSortDescriptor &>(
                                                           QVKeySortDescriptor::newestFirstSortDescriptor())
                                                     : QVSingleProjectSortDescriptor::sortDescriptor());
        return;
    case OwnerContext:
        m_sortDescriptor = shared(QVSingleContextSortDescriptor::sortDescriptor());
        return;
    case OwnerGoal:
        m_sortDescriptor = shared(QVSingleGoalSortDescriptor::sortDescriptor());
        return;
    case OwnerProjects:
        m_sortDescriptor = shared(QVProjectsSortDescriptor::sortDescriptor());
        return;
    case OwnerContexts:
        m_sortDescriptor = shared(QVContextsSortDescriptor::sortDescriptor());
        return;
    case OwnerGoals:
        m_sortDescriptor = shared(QVGoalsSortDescriptor::sortDescriptor());
        return;
    case OwnerStatusItem:
        // The list borrows the start-time rule of Today, although its box type is a different one.
        m_sortDescriptor = shared(QVTodaySortDescriptor::groupbyStartTimeSortDescriptor());
        return;
    case OwnerSearch:
        m_sortDescriptor = shared(QVKeySortDescriptor::defaultTaskListSortDescriptor());
        return;
    case OwnerPlanToday:
        m_sortDescriptor = shared(QVDailPlanSortDescriptor::todaySortDescriptor());
        return;
    case OwnerPlanNext:
        m_sortDescriptor = shared(QVDailPlanSortDescriptor::nextSortDescriptor());
        return;
    default:
        // A null rule means that sorting is skipped and the items stay in the order they came.
        m_sortDescriptor = nullptr;
        return;
    }
}

// Names the part of the day a task falls in. The order of the tests decides: with beforeToday set,
// an all-day task from yesterday counts as before today, while without it the same task counts as
// all-day. Projects are treated as all-day, and a timed task with no start gets an empty name.
QString QVTableData::timeOfDaySubgroup(const QVObjectPtr &item, bool beforeToday) const
{
    const QVDate start = startOf(item);
    const DayMarks marks = dayMarks();
    if (beforeToday && marks.isBeforeToday(start))
        return text(lskey_groupby_time_before_today);
    const Task *task = asTask(item);
    if (!task || task->allday())
        return text(lskey_groupby_all_day);
    if (start.isNull())
        return QString();
    return marks.isMorning(start) ? text(lskey_groupby_morning) : text(lskey_groupby_afternoon);
}

// Writes the group name, subgroup name and context position into the item ahead of sorting. The
// method is const, yet it changes the items, which other holders of the same pointers will see.
void QVTableData::buildSortKeysForItem(const QVObjectPtr &item) const
{
    Task *task = asTask(item);
    Project *project = asProject(item);
    // Where the item is not a task the lambda goes straight to the project pointer, so it may be
    // called only once the item is known to be one of the two.
    const auto setKeys = [&](const QString &group, const QString &subgroup, bool withContextPosition) {
        const QString contextId = task ? task->contextId() : project->contextId();
        if (task) {
            task->setComparableGroupName(group);
            task->setComparableSubgroupName(subgroup);
            if (withContextPosition)
                task->setContextPosition(QVBizManualSort::positionOfContext(contextId));
        } else {
            project->setComparableGroupName(group);
            project->setComparableSubgroupName(subgroup);
            if (withContextPosition)
                project->setContextPosition(QVBizManualSort::positionOfContext(contextId));
        }
    };
    const qint32 boxType = ownerBoxType();
    switch (boxType) {
    case QVBoxTypeToday:
        if (!task)
            return;
        if (m_groupType == QVGroupTypeStartAt)
            setKeys(groupNameForItemGroupByStartAt(item), task->comparableSubgroupName(), true);
        else   // a task taken out of do-it-now must not keep sorting as one
            task->setComparableGroupName(task->now() ? text(lskey_quorva_now) : QString());
        return;
    case QVBoxTypeTomorrow:
        // The subgroup name already in the item is passed back unchanged; only group name and
        // context position are new.
        if ((task || project) && m_groupType == QVGroupTypeStartAt)
            setKeys(groupNameForItemGroupByStartAt(item), task ? task->comparableSubgroupName()
                                                               : project->comparableSubgroupName(), true);
        return;
    case QVBoxTypeProjectList:
    case QVBoxTypeContextList:
    case QVBoxTypeGoalList: {
        // A project's own list holds no project rows, so projects get keys only in the lists of
        // contexts and goals.
        const bool withProjects = boxType != QVBoxTypeProjectList;
        if (m_groupType != QVGroupTypeBox || !(task || (withProjects && project)))
            return;
        // The name comes from the same function that later files the item, so the sort order
        // agrees with the groups. That function looks in m_groupKeys, which must be filled before
        // sorting.
        const QString group = groupNameForItemGroupByBox(item);
        QString subgroup;
        if (group == text(lskey_today))
            subgroup = timeOfDaySubgroup(item, true);
        else if (group == text(lskey_tomorrow))
            subgroup = timeOfDaySubgroup(item, false);
        setKeys(group, subgroup, true);
        return;
    }
    case QVBoxTypeDailyPlan:
        // Today's plan is one ungrouped list, so each task gets the same group name and the time
        // of day supplies the subgroup. The Next plan shares the box type and is excluded by its
        // owner type.
        if (task && m_ownerType == OwnerPlanToday)
            setKeys(text(lskey_today), timeOfDaySubgroup(item, true), true);
        return;
    default:
        return;
    }
}

// The rule is chosen again each time, as the grouping may have changed since the last sort, and
// the keys are written into the items before anything is compared.
void QVTableData::sortFilteredItems()
{
    resetSortDescriptors();
    for (const QVObjectPtr &item : std::as_const(m_filteredItems))
        buildSortKeysForItem(item);
    if (m_sortDescriptor)
        QVSortDescriptor::sort(m_filteredItems, *m_sortDescriptor);
}

bool QVTableData::isQuorvaNowTask(const QVObjectPtr &item)
{
    const Task *task = asTask(item);
    return task && task->now();
}

// ---- Day marks ----

QVTableData::DayMarks QVTableData::DayMarks::now()
{
    // All five marks are seconds since 1970, taken together, so that the day tests and the noon
    // tests speak of the same day.
    DayMarks marks;
    marks.today = QVDate::today().timeIntervalSince1970();
    marks.tomorrow = QVDate::tomorrow().timeIntervalSince1970();
    marks.afterTomorrow = QVDate::afterTomorrow().timeIntervalSince1970();
    marks.noonToday = QVDate::todayWithHour(12, 0).timeIntervalSince1970();
    marks.noonTomorrow = QVDate::tomorrowWithHour(12, 0).timeIntervalSince1970();
    return marks;
}

// An invalid date belongs to no day: this test and the two after it answer false for it.
bool QVTableData::DayMarks::isBeforeToday(const QVDate &date) const
{
    return date.isValid() && date.timeIntervalSince1970() < today;
}

// The range includes its start and excludes its end, so a date exactly on the mark for tomorrow
// belongs to tomorrow and never to both days.
bool QVTableData::DayMarks::isToday(const QVDate &date) const
{
    return date.isValid() && date.timeIntervalSince1970() >= today && date.timeIntervalSince1970() < tomorrow;
}

bool QVTableData::DayMarks::isTomorrow(const QVDate &date) const
{
    return date.isValid() && date.timeIntervalSince1970() >= tomorrow &&
           date.timeIntervalSince1970() < afterTomorrow;
}

// Noon itself is afternoon, since 12:00 today is not less than noonToday. Dates outside today and
// tomorrow have no mark here and are asked directly.
bool QVTableData::DayMarks::isMorning(const QVDate &date) const
{
    if (isToday(date))
        return date.timeIntervalSince1970() < noonToday;
    if (isTomorrow(date))
        return date.timeIntervalSince1970() < noonTomorrow;
    return date.isMorning();
}

// Holds one reading of the day marks while a grouping or an insertion runs.
class QVTableData::DayMarksScope
{
public:
    // Scopes may be nested: the outermost one takes the reading and an inner one finds it present
    // and uses it. Holding one reading keeps items from being judged by different days if midnight
    // passes while a list is being filed.
    explicit DayMarksScope(QVTableData &model) : m_model(model), m_outer(model.m_dayMarks.has_value())
    {
        if (!m_outer)
            m_model.m_dayMarks = DayMarks::now();
    }
    ~DayMarksScope()
    {
        // Dropping the reading matters as much as taking it: marks left in place would make the
        // next grouping use an old day.
        if (!m_outer)
            m_model.m_dayMarks.reset();
    }
    // A copy would run the destructor a second time and clear the marks while the first scope
    // still relies on them.
    DayMarksScope(const DayMarksScope &) = delete;
    DayMarksScope &operator=(const DayMarksScope &) = delete;

private:
    QVTableData &m_model;
    bool m_outer;
};

// The bands of a start date; no key for a date past all of them.
QString QVTableData::startBand(const QVDate &date) const
{
    // The bands overlap, so they are tested from the narrowest to the widest and the first hit
    // wins. A date next week that also lies in this month goes to next week; only a date beyond
    // both weeks reaches the month tests.
    const DayMarks marks = dayMarks();
    // The first day of the week comes from the settings, so a date near a week's edge can change
    // its band when that setting changes.
    const qint32 weekStart = QVSettings::getWeekStartsOn();
    if (date.isNull())
        return text(lskey_not_set);
    if (marks.isBeforeToday(date))
        return text(lskey_groupby_time_before_today);
    if (marks.isToday(date))
        return text(lskey_groupby_time_today);
    if (marks.isTomorrow(date))
        return text(lskey_groupby_time_tomorrow);
    if (date.isThisWeek(weekStart))
        return text(lskey_groupby_time_thisweek);
    if (date.isNextWeek(weekStart))
        return text(lskey_groupby_time_nextweek);
    if (date.isThisMonth())
        return text(lskey_groupby_time_thismonth);
    if (date.isAfterThisMonth())
        return text(lskey_groupby_time_nextmonth);
    // An empty name makes fileItem log and use the key for no group.
    return QString();
}

// Uses the same order of tests as startBand, with names for deadlines: a null date means no
// deadline, and a date before today is overdue.
QString QVTableData::dueBand(const QVDate &date) const
{
    const DayMarks marks = dayMarks();
    const qint32 weekStart = QVSettings::getWeekStartsOn();
    if (date.isNull())
        return text(lskey_groupby_no_deadline);
    if (marks.isBeforeToday(date))
        return text(lskey_groupby_overdue);
    if (marks.isToday(date))
        return text(lskey_groupby_due_today);
    if (marks.isTomorrow(date))
        return text(lskey_groupby_due_tomorrow);
    if (date.isThisWeek(weekStart))
        return text(lskey_groupby_due_this_week);
    if (date.isNextWeek(weekStart))
        return text(lskey_groupby_due_next_week);
    if (date.isThisMonth())
        return text(lskey_groupby_due_this_month);
    if (date.isAfterThisMonth())
        return text(lskey_groupby_due_next_month_and_later);
    return QString();
}

// ---- Grouping ----

qint64 QVTableData::defaultGroupType() const
{
    // The grouping for a list whose owner stores none, also handed to changeGroupMethodTo as the
    // fallback. It reads the current owner, so that must be set first.
    switch (ownerBoxType()) {
    case QVBoxTypeToday:
    case QVBoxTypeTomorrow:
    case QVBoxTypeScheduled:
        return QVGroupTypeStartAt;
    case QVBoxTypeNext:
        return QVGroupTypeProject;
    case QVBoxTypeSomeday:
        return QVGroupTypePriority;
    case QVBoxTypeWaiting:
        return QVGroupTypeContacts;
    case QVBoxTypeCompleted:
        return QVGroupTypeCompleteTime;
    case QVBoxTypeProjectList:
        // A trashed project is shown as one plain list, matching the choice in loadTasksInProject.
        return m_currProject && m_currProject->trashed().isValid() ? QVGroupTypeNone : QVGroupTypeBox;
    case QVBoxTypeGoalList:
        return m_currGoal && m_currGoal->trashed().isValid() ? QVGroupTypeNone : QVGroupTypeBox;
    case QVBoxTypeProjects:
        return QVGroupTypeProjectStatus;
    case QVBoxTypeContextList:
        return QVGroupTypeBox;
    default:
        return QVGroupTypeNone;
    }
}

// Offers the titles a user can choose from, in the order given here; changeGroupMethodTo takes one
// of them back. Lists without a case offer none.
QStringList QVTableData::groupbyOptions() const
{
    QList<qint64> types;
    switch (ownerBoxType()) {
    case QVBoxTypeToday:
    case QVBoxTypeTomorrow:
        if (m_ownerType != OwnerStatusItem)
            types = {QVGroupTypeStartAt, QVGroupTypeEndAt, QVGroupTypeContext, QVGroupTypeProject, QVGroupTypePriority};
        break;
    case QVBoxTypeNext:
        types = {QVGroupTypeProject, QVGroupTypeContext, QVGroupTypePriority, QVGroupTypeEndAt};
        break;
    case QVBoxTypeScheduled:
        types = {QVGroupTypeStartAt};
        break;
    case QVBoxTypeSomeday:
        types = {QVGroupTypeEndAt, QVGroupTypeContext, QVGroupTypeProject, QVGroupTypePriority};
        break;
    case QVBoxTypeWaiting:
        types = {QVGroupTypeContacts, QVGroupTypeEndAt, QVGroupTypeContext, QVGroupTypeProject, QVGroupTypePriority};
        break;
    case QVBoxTypeCompleted:
        types = {QVGroupTypeCompleteTime, QVGroupTypeContext, QVGroupTypeProject};
        break;
    case QVBoxTypeProjectList:
    case QVBoxTypeContextList:
    case QVBoxTypeGoalList:
        types = {QVGroupTypeBox};
        break;
    case QVBoxTypeProjects:
        types = {QVGroupTypeProjectStatus};
        break;
    default:
        break;
    }
    QStringList titles;
    for (const qint64 type : types)
        titles << QVTableGroups::groupTypeToMethodName(type);
    return titles;
}

// Translates the title to a group type, stores it with the owner and regroups the rows. The return
// value is the stored record, or null if the owner kind has none or the save failed.
QVObjectPtr QVTableData::changeGroupMethodTo(const QString &title)
{
    const qint64 type = QVTableGroups::methodNameToGroupType(title, defaultGroupType());
    const QString value = QVTableGroups::groupTypeToDBValue(type);
    QVObjectPtr stored;
    switch (m_ownerType) {
    case OwnerBox:
        stored = storeGroupBy(m_currBox, value, [](const BoxPtr &box) { return QVBizBox::sharedInstance().saveBox(box); });
        break;
    case OwnerFilter:
        stored = storeGroupBy(m_currFilter, value,
                              [](const FilterPtr &filter) { return QVBizFilter::sharedInstance().saveFilter(filter); });
        break;
    case OwnerProject:
        stored = storeGroupBy(m_currProject, value, [](const ProjectPtr &project) {
            return QVBizProject::sharedInstance().saveProject(project);
        });
        break;
    case OwnerContext:
        stored = storeGroupBy(m_currContext, value, [](const ContextPtr &context) {
            return QVBizContext::sharedInstance().saveContext(context);
        });
        break;
    case OwnerProjects:
        // The projects list has no current record of its own, so its grouping is kept in the box
        // record for projects.
        stored = storeGroupBy(QVGlobalData::sharedInstance().boxWithType(QVBoxTypeProjects), value,
                              [](const BoxPtr &box) { return QVBizBox::sharedInstance().saveBox(box); });
        break;
    default:
        break;
    }
    // The new grouping is shown whether or not it could be stored, so a null result means only
    // that it was not saved.
    m_groupType = type;
    groupTasks();
    return stored;
}

// Rebuilds all groups from m_filteredItems. Section states and the flags for showing one row live
// in other maps and survive, so regrouping does not reopen what the user closed.
void QVTableData::groupTasks()
{
    const DayMarksScope marks(*this);
    m_groupedItems.clear();
    // The keys must be listed before sorting, because the sort keys of project, context and goal
    // lists come from groupNameForItemGroupByBox, which files under "not set" what it cannot find
    // here.
    m_groupKeys = QVTableGroups::groupKeysForBox(ownerBoxType(), m_groupType);
    // Sorting comes before filing: fileItem only appends, so each group takes its row order from
    // the sorted list, and keys added on the way appear in that order too.
    sortFilteredItems();
    m_isGrouped = true;
    switch (m_groupType) {
    case QVGroupTypeProject:
    case QVGroupTypeContext:
    case QVGroupTypePriority:
    case QVGroupTypeStartAt:
    case QVGroupTypeEndAt:
    case QVGroupTypeCompleteTime:
    case QVGroupTypeProjectStatus:
    case QVGroupTypeBox:
    case QVGroupTypeContacts:
        for (const QVObjectPtr &item : std::as_const(m_filteredItems))
            fileItem(item);
        // Puts the archived and completed groups in order of their own dates. Groupings by
        // completion time and by contact keep the order of the sort rule.
        if (m_groupType != QVGroupTypeCompleteTime && m_groupType != QVGroupTypeContacts)
            sortGroups();
        break;
    default:
        // Any other group type gives a single group that holds the whole filtered list, and
        // sections then count as open.
        m_isGrouped = false;
        if (!m_groupKeys.contains(noGroupKey()))
            m_groupKeys.append(noGroupKey());
        addItems(m_filteredItems, noGroupKey());
        break;
    }
    // Has to follow the filing, as setShowOnlyOne sets the flag for the keys listed at that moment
    // and filing may have added some.
    if (ownerBoxType() == QVBoxTypeNext) {
        const std::shared_ptr<QVPropertyList> settings =
            QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        setShowOnlyOne(settings && settings->objectForKey(QVKeyShowOneOrAllItems).toString() == QLatin1String("one"));
    }
    initSectionStatusDict();
}

// Not const, because naming by completion time or by contact can add the new key to m_groupKeys
// itself, at the place it wants.
QString QVTableData::groupNameFor(const QVObjectPtr &item)
{
    switch (m_groupType) {
    case QVGroupTypeProject:
        return groupNameForItemGroupByProject(item);
    case QVGroupTypeContext:
        return groupNameForItemGroupByContext(item);
    case QVGroupTypePriority:
        return groupNameForItemGroupByPriority(item);
    case QVGroupTypeStartAt:
        return groupNameForItemGroupByStartAt(item);
    case QVGroupTypeEndAt:
        return groupNameForItemGroupByEndAt(item);
    case QVGroupTypeCompleteTime:
        return groupNameForItemGroupByCompleteTime(item);
    case QVGroupTypeProjectStatus:
        return groupNameForItemGroupByProjectStatus(item);
    case QVGroupTypeBox:
        return groupNameForItemGroupByBox(item);
    case QVGroupTypeContacts:
        return groupNameForItemGroupByContacts(item);
    default:
        return noGroupKey();
    }
}

void QVTableData::fileItem(const QVObjectPtr &item)
{
    QString key = groupNameFor(item);
    // An unnamed item is logged and still shown under the key for no group, so no item drops out
    // of the table.
    if (isEmptyString(key)) {
        QVLogAssert(QStringLiteral("unknown groupkey"));
        key = noGroupKey();
    }
    // A name not yet listed opens a new group at the end. With context grouping it does not: the
    // item goes to "not set" instead, so only listed contexts have sections.
    if (!m_groupKeys.contains(key)) {
        if (m_groupType == QVGroupTypeContext)
            key = text(lskey_not_set);
        else
            m_groupKeys.append(key);
    }
    addItem(item, key);
}

namespace {

// The do-it-now rule: a task marked do-it-now goes to its group.
QString nowGroup(const QVObjectPtr &item)
{
    // An empty result means the rule does not apply.
    return QVTableData::isQuorvaNowTask(item) ? text(lskey_quorva_now) : QString();
}

// In a project's list, archived tasks and completed ones (not trashed) have groups of their own.
QString projectListGroup(const QVObjectPtr &item, qint32 ownerType)
{
    // Archived is tested first, so a task both archived and completed is in the archived group. An
    // empty result, as in lists other than a project's, lets the caller go on with its usual
    // naming.
    const Task *task = asTask(item);
    if (ownerType != QVTableData::OwnerProject || !task)
        return QString();
    if (task->archived().isValid())
        return text(lskey_archived);
    if (task->trashed().isNull() && task->completed().isValid())
        return text(lskey_completed);
    return QString();
}

} // namespace

// The tests run by precedence: do-it-now in Today, then repeating tasks, then the time of day in
// Today and Tomorrow, then a project list's closed groups, and last the date bands.
QString QVTableData::groupNameForItemGroupByStartAt(const QVObjectPtr &item) const
{
    const qint32 boxType = ownerBoxType();
    if (boxType == QVBoxTypeToday && isQuorvaNowTask(item))
        return nowGroup(item);
    const Task *task = asTask(item);
    if (task && task->hasRepeater()) {
        // Outside the Scheduled box repeating tasks share one group whatever their start.
        // Scheduled divides them by the rule, with weekday rules counted as weekly, and what fits
        // none of the tests goes to yearly.
        if (boxType != QVBoxTypeScheduled)
            return text(lskey_repeat);
        const LegacyRepeaterPtr rule = task->legacyRepeater();
        if (rule && rule->isDaily())
            return text(lskey_groupby_time_daily);
        if (rule && (rule->isWeekly() || rule->isWeekday()))
            return text(lskey_groupby_time_weekly);
        if (rule && rule->isMonthly())
            return text(lskey_groupby_time_monthly);
        return text(lskey_groupby_time_yearly);
    }
    if (task) {
        const QVDate start = task->startAt();
        // Without a start there is no time of day to tell, so such a task passes on to startBand,
        // which answers "not set".
        if ((boxType == QVBoxTypeToday || boxType == QVBoxTypeTomorrow) && start.isValid()) {
            const DayMarks marks = dayMarks();
            // Tested ahead of the all-day flag, so an all-day task left from yesterday appears as
            // before today rather than among today's all-day tasks.
            if (boxType == QVBoxTypeToday && marks.isBeforeToday(start))
                return text(lskey_groupby_time_before_today);
            if (task->allday())
                return text(lskey_groupby_all_day);
            return marks.isMorning(start) ? text(lskey_groupby_morning) : text(lskey_groupby_afternoon);
        }
        if (boxType != QVBoxTypeToday && boxType != QVBoxTypeTomorrow) {
            const QString own = projectListGroup(item, m_ownerType);
            if (!own.isEmpty())
                return own;
        }
        return startBand(start);
    }
    // In Tomorrow a project joins the all-day group whatever its start; elsewhere its start date
    // picks the band.
    if (const Project *project = asProject(item))
        return boxType == QVBoxTypeTomorrow ? text(lskey_groupby_all_day) : startBand(project->startAt());
    return text(lskey_not_set);
}

// A repeating task is named before its state or deadline is looked at, so even a completed one in
// a project's list goes to the repeat group here. Projects go straight to the deadline bands.
QString QVTableData::groupNameForItemGroupByEndAt(const QVObjectPtr &item) const
{
    if (ownerBoxType() == QVBoxTypeToday && isQuorvaNowTask(item))
        return nowGroup(item);
    if (const Task *task = asTask(item)) {
        if (task->hasRepeater())
            return text(lskey_repeat);
        const QString own = projectListGroup(item, m_ownerType);
        if (!own.isEmpty())
            return own;
    }
    return dueBand(dueOf(item));
}

// Sorting calls this as well as filing, so a change here moves rows between groups and alters
// their order at once.
QString QVTableData::groupNameForItemGroupByBox(const QVObjectPtr &item) const
{
    if (const Project *project = asProject(item)) {
        // Only a goal's list divides projects by state, in the order archived, completed, active
        // or inactive. The other lists put them in one group.
        if (m_ownerType != OwnerGoal)
            return text(lskey_projects);
        if (project->archived().isValid())
            return text(lskey_archived);
        if (project->completed().isValid() && project->trashed().isNull())
            return text(lskey_completed);
        return project->isActive() ? text(lskey_active_projects) : text(lskey_inactive_projects);
    }
    // Cast to a shared pointer and not through asTask, as getTaskBoxType is given the shared
    // pointer.
    const TaskPtr task = std::dynamic_pointer_cast<Task>(item);
    if (!task)
        return QString();
    if (m_ownerType == OwnerContext && task->now())
        return text(lskey_quorva_now);
    // Only a repeating task still open goes to the repeat group; a completed one falls through to
    // the group of its box.
    if (isOneOf(m_ownerType, {OwnerProject, OwnerContext, OwnerGoal}) && task->hasRepeater() &&
        task->completed().isNull())
        return text(lskey_repeat);
    if (m_ownerType == OwnerSearch && task->archived().isValid())
        return text(lskey_archived);
    const QString boxKey = boxTypeEnumToStr(QVBizTask::getTaskBoxType(task));
    if (boxKey.isEmpty()) {
        QVLogAssert(QVStringWithFormat(QStringLiteral("can not find a proper box group for task:%@ with attr:%@"),
                                       {task->title(), QString::number(task->attribute())}));
        return text(lskey_not_set);
    }
    const QString key = QVLocalizedString(boxKey);
    // A box that the current list has no group for is filed under "not set" and does not open a
    // section of its own.
    return m_groupKeys.contains(key) ? key : text(lskey_not_set);
}

// The title serves as the key, so tasks of two projects with the same title share a group.
QString QVTableData::groupNameForItemGroupByProject(const QVObjectPtr &item) const
{
    const qint32 boxType = ownerBoxType();
    if ((boxType == QVBoxTypeToday || boxType == QVBoxTypeContextList) && isQuorvaNowTask(item))
        return nowGroup(item);
    if (const Task *task = asTask(item)) {
        const QString title = task->projectTitle();
        return isEmptyString(title) ? text(lskey_not_set) : title;
    }
    if (const Project *project = asProject(item)) {
        // Tomorrow can list projects that are not active, and only there do they get a separate
        // group.
        if (boxType == QVBoxTypeTomorrow && !project->isActive())
            return text(lskey_inactive_projects);
        return text(lskey_projects);
    }
    return text(lskey_not_set);
}

QString QVTableData::groupNameForItemGroupByContext(const QVObjectPtr &item) const
{
    if (ownerBoxType() == QVBoxTypeToday && isQuorvaNowTask(item))
        return nowGroup(item);
    const QString own = projectListGroup(item, m_ownerType);
    if (!own.isEmpty())
        return own;
    QString contextId;
    QString contextTitle;
    if (const Task *task = asTask(item)) {
        contextId = task->contextId();
        contextTitle = task->contextTitle();
    } else if (const Project *project = asProject(item)) {
        contextId = project->contextId();
        contextTitle = project->contextTitle();
    }
    // Both id and title are needed: a title left in an item with no context id does not count. As
    // with projects, contexts of the same title share a group.
    if (isEmptyString(contextId) || isEmptyString(contextTitle))
        return text(lskey_not_set);
    return contextTitle;
}

// Projects have no priority group and go to "not set". In a project's list the archived and
// completed groups come before the priority.
QString QVTableData::groupNameForItemGroupByPriority(const QVObjectPtr &item) const
{
    if (ownerBoxType() == QVBoxTypeToday && isQuorvaNowTask(item))
        return nowGroup(item);
    const Task *task = asTask(item);
    if (!task)
        return text(lskey_not_set);
    const QString own = projectListGroup(item, m_ownerType);
    if (!own.isEmpty())
        return own;
    return QVDefines::priorityTitle(task->priority());
}

// An item without a completion date gets an empty name, which fileItem turns into the key for no
// group.
QString QVTableData::groupNameForItemGroupByCompleteTime(const QVObjectPtr &item)
{
    if (!item || !(item->isTask() || item->isProject() || item->isGoal()) || item->completed().isNull())
        return QString();
    if (dayMarks().isToday(item->completed()))
        return text(lskey_groupby_time_today);
    // Dates that format to the same text share a group. Keys are added as the items are met, and
    // since the items are sorted beforehand, the sections follow the sort order.
    const QString key = item->completed().stringWithFormat(QVSettings::getDateFormatWeekYearMonthDay());
    if (!m_groupKeys.contains(key))
        m_groupKeys.append(key);
    return key;
}

QString QVTableData::groupNameForItemGroupByProjectStatus(const QVObjectPtr &item) const
{
    // The grouping is meant for lists of projects, so another kind of item is logged and left
    // unnamed.
    const Project *project = asProject(item);
    if (!project) {
        QVLogAssert(QStringLiteral("groupProjectsByProjectStatus only apply to Project list"));
        return QString();
    }
    return project->isActive() ? text(lskey_active_projects) : text(lskey_inactive_projects);
}

// Names a task by whom it waits for: one assignee by contact name or else by e-mail address, two
// or more by a common group, and a waiting task without an assignment by the group for one's own.
// Tasks that fit none of these go to "unknown contact".
QString QVTableData::groupNameForItemGroupByContacts(const QVObjectPtr &item)
{
    const Task *task = asTask(item);
    if (!task)
        return QString();
    QString name;
    if (task->hasAssignment()) {
        const QList<AssignmentItemPtr> assignees = task->assignment()->items();
        if (assignees.size() == 1 && assignees.first()) {
            const AssignmentItemPtr &assignee = assignees.first();
            const QString format = text(lskey_groupby_sent_to_formatter);
            if (const ContactPtr contact = QVBizTask::contactOfUserUUID(assignee->userId(), assignee->email()))
                name = QVStringWithFormat(format, {contact->representedName()});
            else if (!isEmptyString(assignee->email()))
                name = QVStringWithFormat(format, {assignee->email()});
        } else if (assignees.size() >= 2) {
            name = text(lskey_groupby_waiting_sent_to_others);
        }
    } else if (task->attribute() == QVTaskAttributeWaiting) {
        name = text(lskey_groupby_waiting_mine);
    }
    // Also reached by an assignment with no assignees, or with one that has neither a known
    // contact nor an address. The key is added at the end of the list.
    if (name.isEmpty()) {
        name = text(lskey_unknown_contact);
        if (!m_groupKeys.contains(name))
            m_groupKeys.append(name);
        return name;
    }
    if (!m_groupKeys.contains(name)) {
        // Among the contacts, before the fixed keys that end the list.
        const qsizetype others = m_groupKeys.indexOf(text(lskey_groupby_waiting_sent_to_others));
        // If the group for several assignees is at index 1, the first new name takes index 1 and
        // pushes it to 2; the next new name takes 2. Names thus stay in the order they were met,
        // ahead of that group.
        if (others >= 0)
            m_groupKeys.insert(others, name);
        else
            m_groupKeys.append(name);
    }
    return name;
}

// An index equal to the number of keys is allowed and appends. The new group stays out of the
// sections until a row is added to it.
bool QVTableData::insertGroup(const QString &key, qsizetype index)
{
    if (index < 0 || index > m_groupKeys.size())
        return false;
    m_groupKeys.insert(index, key);
    return true;
}

// The first item for a key creates its list. The key itself is not added to m_groupKeys, and rows
// under an unlisted key are not shown.
void QVTableData::addItem(const QVObjectPtr &item, const QString &group)
{
    m_groupedItems[group].append(item);
}

void QVTableData::addItems(const QList<QVObjectPtr> &items, const QString &group)
{
    m_groupedItems[group].append(items);
}

void QVTableData::sortGroups()
{
    // Takes the date as a pointer to a member function, so one routine serves both groups. It
    // looks the key up with find, so a list without such a group does not gain an empty one.
    const auto newestFirst = [this](const QString &key, QVDate (QVObject::*date)() const) {
        const auto rows = m_groupedItems.find(key);
        if (rows == m_groupedItems.end())
            return;
        // The sort is stable, so rows with equal dates keep the order of the list's own rule. A
        // null row counts as 0 and sinks below later dates.
        std::stable_sort(rows->begin(), rows->end(), [date](const QVObjectPtr &a, const QVObjectPtr &b) {
            const double first = a ? ((*a).*date)().timeIntervalSince1970() : 0.0;
            const double second = b ? ((*b).*date)().timeIntervalSince1970() : 0.0;
            return first > second;
        });
    };
    newestFirst(text(lskey_archived), &QVObject::archived);
    newestFirst(text(lskey_completed), &QVObject::completed);
}

// ---- Sections ----

namespace {

// Groups that can show only their first row: the Next box's and the daily plan's Next list's.
bool canShowOnlyOne(const QVTableData &data)
{
    // The plan's Next list reports the common box type of the daily plan, so it can be recognised
    // only by its owner type.
    return data.ownerBoxType() == QVBoxTypeNext || data.ownerType() == QVTableData::OwnerPlanNext;
}

} // namespace

// Returns the stored state of a group and creates an open one at the first request. A null key is
// refused, while an empty one that is not null is accepted.
std::shared_ptr<QVTableSectionInfo> QVTableData::sectionInfoForGroup(const QString &key)
{
    if (key.isNull()) {
        QVLogAssert(QStringLiteral("got it: groupKey is nil"));
        return nullptr;
    }
    // Bound by reference to the entry in the map, so assigning the new object below also stores
    // it.
    std::shared_ptr<QVTableSectionInfo> &info = m_sectionInfoDict[key];
    if (!info)
        info = QVTableSectionInfo::sectionInfoWithStatus(true);
    return info;
}

// May create the state of a group as a side effect, which is why it is not const; isSectionOpen
// answers by section number without storing.
bool QVTableData::isGroupOpen(const QString &key)
{
    if (!m_isGrouped)
        return true;
    const std::shared_ptr<QVTableSectionInfo> info = sectionInfoForGroup(key);
    return info && info->open();
}

void QVTableData::initSectionStatusDict()
{
    // Defaults are filled in only while the map is empty. groupTasks calls this on each
    // regrouping, and without the test the sections a user opened or closed would fall back to
    // their defaults.
    if (!m_sectionInfoDict.isEmpty())
        return;
    const qint32 boxType = ownerBoxType();
    m_sectionInfoDict.insert(text(lskey_active_projects), QVTableSectionInfo::sectionInfoWithStatus(true));
    // Inactive projects start closed, except in goal lists and search results.
    const bool inactiveOpen = boxType == QVBoxTypeGoalList || boxType == QVBoxTypeSearchResults;
    m_sectionInfoDict.insert(text(lskey_inactive_projects), QVTableSectionInfo::sectionInfoWithStatus(inactiveOpen));
    if (boxType == QVBoxTypeProjectList || boxType == QVBoxTypeGoalList)
        m_sectionInfoDict.insert(text(lskey_completed), QVTableSectionInfo::sectionInfoWithStatus(false));
}

void QVTableData::setShowOnlyOne(bool flag)
{
    if (!canShowOnlyOne(*this))
        return;
    // Only keys listed now get the flag; a group that appears later shows all its rows until it is
    // set again.
    for (const QString &key : std::as_const(m_groupKeys))
        m_groupInfoDict.insert(key, flag);
}

// False for lists that do not support it, even if a flag for the key is still stored from an
// earlier list.
bool QVTableData::showOnlyOneInGroup(const QString &key) const
{
    return canShowOnlyOne(*this) && !key.isNull() && m_groupInfoDict.value(key, false);
}

void QVTableData::setOnlyOneFlag(bool flag, const QString &key)
{
    if (canShowOnlyOne(*this) && !key.isNull())
        m_groupInfoDict.insert(key, flag);
}

// ---- Membership ----

bool QVTableData::isItemCompatible(const QVObjectPtr &item) const
{
    // Answers for one changed item what loading would answer for the whole list; updateItem relies
    // on it to decide whether the item stays. The rules here must therefore change together with
    // those of the source.
    if (!item)
        return false;
    switch (m_ownerType) {
    case OwnerBox:
        return m_currBox && isItemCompatibleWithBox(item, *m_currBox);
    case OwnerFilter:
        // As the filter's query: tasks of an inactive project are shown only in the project itself.
        return m_currFilter && m_currFilter->isItemCompatibleWithFilter(item.get()) && !isOfInactiveProject(item);
    case OwnerProject:
        return m_currProject && isItemCompatibleWithProject(item, *m_currProject);
    case OwnerProjects:
        return item->isProject() && item->archived().isNull() && item->trashed().isNull() &&
               item->completed().isNull();
    case OwnerContext:
        return m_currContext && isItemCompatibleWithContext(item, *m_currContext);
    case OwnerGoal:
        return m_currGoal && isItemCompatibleWithGoal(item, *m_currGoal);
    case OwnerContexts:
        return item->isContext() && item->deleted().isNull();
    case OwnerGoals:
        return item->isGoal() && item->deleted().isNull() && item->completed().isNull() &&
               item->archived().isNull() && item->trashed().isNull();
    case OwnerSearch:
        return isItemCompatibleWithSearchKey(item, m_searchKey);
    case OwnerPlanToday:
        // The plan lists pass a fixed false, where projectBoxType passes the current tomorrow
        // setting.
        return item->isTask() && asTask(item)->getBoxType(false) == QVBoxTypeToday;
    case OwnerPlanNext:
        return item->isTask() && asTask(item)->getBoxType(false) == QVBoxTypeNext;
    default:
        return false;
    }
}

namespace {

// The boxes that list projects, where a task also listed under its project's entry is left out.
bool isProjectBox(qint64 type)
{
    return isOneOf(type, {QVBoxTypeTomorrow, QVBoxTypeScheduled, QVBoxTypeSomeday, QVBoxTypeCompleted, QVBoxTypeTrash});
}

// Whether the Completed or Trash box lists the goal itself, as loading the box finds it.
bool isGoalListedIn(const Goal &goal, QVBoxType type)
{
    if (goal.deleted().isValid() || goal.archived().isValid())
        return false;
    // A goal both completed and trashed belongs to the Trash alone, as the Completed case below
    // asks for no trash date.
    if (type == QVBoxTypeTrash)
        return goal.trashed().isValid();
    return type == QVBoxTypeCompleted && goal.completed().isValid() && goal.trashed().isNull();
}

} // namespace

// A task whose project is stored and not active; a task of no project or of a project no longer
// stored is not.
bool QVTableData::isOfInactiveProject(const QVObjectPtr &item) const
{
    const Task *task = asTask(item);
    if (!task || isEmptyString(task->projectId()))
        return false;
    // Each question is a lookup in the source, so the cheap tests on the task come first.
    const ProjectPtr project = m_source->projectById(task->projectId());
    return project && !project->isActive();
}

// In Completed and the Trash a task or project of a goal listed there is shown only through
// that goal's row, as loading the box leaves it out.
bool QVTableData::isBehindListedGoal(const QString &goalId, QVBoxType type) const
{
    // Box type and goal id are tested before the goal is looked up, so most box types cost no
    // access to the source.
    if ((type != QVBoxTypeCompleted && type != QVBoxTypeTrash) || isEmptyString(goalId))
        return false;
    const GoalPtr goal = m_source->goalById(goalId);
    return goal && isGoalListedIn(*goal, type);
}

// Tasks are judged by their own box first, then by what their goal and project say. Projects and
// goals are accepted only in boxes that list them.
bool QVTableData::isItemCompatibleWithBox(const QVObjectPtr &item, const Box &box) const
{
    const QVBoxType type = box.type();
    if (const TaskPtr task = std::dynamic_pointer_cast<Task>(item)) {
        const QVBoxType taskBox = QVBizTask::getTaskBoxType(task);
        if (task->hidden().isValid() || taskBox != type)
            return false;
        if (isBehindListedGoal(task->goalId(), type))
            return false;
        if (isEmptyString(task->projectId()))
            return true;
        const ProjectPtr project = m_source->projectById(task->projectId());
        // A task whose project is not stored stands on its own, as if it had none.
        if (!project)
            return true;
        // Where projects are listed, a task shows only if its project is in another box: with both
        // in Tomorrow the project's row stands for the two, while a Someday task of a project in
        // Tomorrow has its own row. In the remaining boxes the project must be active.
        return isProjectBox(type) ? projectBoxType(*project) != taskBox : project->isActive();
    }
    if (const Project *project = asProject(item))
        return isProjectBox(type) && projectBoxType(*project) == type && !isBehindListedGoal(project->goalId(), type);
    if (item && item->isGoal()) {
        // The trash date is tested first, so a completed goal that was trashed is accepted only by
        // the Trash.
        if (item->trashed().isValid())
            return type == QVBoxTypeTrash;
        if (item->completed().isValid() && item->archived().isNull())
            return type == QVBoxTypeCompleted;
    }
    return false;
}

bool QVTableData::isItemCompatibleWithProject(const QVObjectPtr &item, const Project &project) const
{
    const TaskPtr task = std::dynamic_pointer_cast<Task>(item);
    if (!task || isEmptyString(task->projectId()) || task->hidden().isValid() || task->projectId() != project.uuid())
        return false;
    const QVBoxType projectBox = projectBoxType(project);
    const QVBoxType taskBox = QVBizTask::getTaskBoxType(task);
    // A completed or trashed project shows only the tasks that share its state. Any other project
    // shows all but trashed tasks, so its completed ones remain in the list.
    if (projectBox == QVBoxTypeCompleted || projectBox == QVBoxTypeTrash)
        return taskBox == projectBox;
    return taskBox != QVBoxTypeTrash;
}

bool QVTableData::isItemCompatibleWithContext(const QVObjectPtr &item, const Context &context) const
{
    if (!item || item->completed().isValid() || item->trashed().isValid() || item->deleted().isValid())
        return false;
    if (const Task *task = asTask(item)) {
        if (task->hidden().isValid() || task->contextId() != context.uuid())
            return false;
        if (isEmptyString(task->projectId()))
            return true;
        // Stricter than for a box: a task that names a project which is not stored is left out
        // here.
        const ProjectPtr project = m_source->projectById(task->projectId());
        return project && project->isActive();
    }
    if (const Project *project = asProject(item))
        return project->contextId() == context.uuid();
    return false;
}

// Tasks and projects are first reduced to a goal id and a box, so both pass through the same tests
// below.
bool QVTableData::isItemCompatibleWithGoal(const QVObjectPtr &item, const Goal &goal) const
{
    QString goalId;
    QVBoxType itemBox = QVBoxTypeNone;
    if (const TaskPtr task = std::dynamic_pointer_cast<Task>(item)) {
        goalId = task->goalId();
        itemBox = QVBizTask::getTaskBoxType(task);
    } else if (const Project *project = asProject(item)) {
        goalId = project->goalId();
        itemBox = projectBoxType(*project);
    } else {
        return false;
    }
    // An archived goal accepts no items, and the empty id is refused first so that an item without
    // a goal cannot match.
    if (isEmptyString(goalId) || goalId != goal.uuid() || goal.archived().isValid())
        return false;
    // As for projects, the goal's state decides: trashed shows trashed items, completed shows
    // completed ones, and an open goal shows all but trashed.
    if (goal.trashed().isValid())
        return itemBox == QVBoxTypeTrash;
    if (goal.completed().isValid())
        return itemBox == QVBoxTypeCompleted;
    return itemBox != QVBoxTypeTrash;
}

bool QVTableData::isItemCompatibleWithSearchKey(const QVObjectPtr &item, const QString &key)
{
    if (!item || !(item->isTask() || item->isProject()))
        return false;
    // An item without a title is refused before its notes are looked at.
    const QString title = titleOf(item);
    if (title.isEmpty())
        return false;
    // The text stands for itself; the match starts at the first character and, as "." stops at
    // a line end, only reaches into the first line.
    const QRegularExpression pattern(QStringLiteral("\\A.*") + QRegularExpression::escape(key),
                                     QRegularExpression::CaseInsensitiveOption);
    if (pattern.match(title).hasMatch())
        return true;
    // The same pattern is used on the notes: in notes whose first line is "call" and second line
    // "buy milk", the key "call" is found and "milk" is not.
    const QString notes = notesOf(item);
    return !notes.isEmpty() && pattern.match(notes).hasMatch();
}

// No filter and an empty list mean the same; filterTasks reduces the second to the first.
bool QVTableData::isNothingFilter() const
{
    return !m_filters || m_filters->isEmpty();
}

bool QVTableData::isUntaggedFilter() const
{
    // An empty tag in the list asks for items without tags and outweighs the other tags beside it.
    return m_filters && m_filters->contains(QString());
}

// Tells updateItem whether a changed item may be shown under the current tag filter. Hidden tasks
// are refused even when no filter is set.
bool QVTableData::isCompatibleWithFiltered(const QVObjectPtr &item) const
{
    const Task *task = asTask(item);
    if (!task)
        return true;
    if (task->hidden().isValid())
        return false;
    if (isNothingFilter())
        return true;
    if (isUntaggedFilter())
        return task->tags().isEmpty();
    const QStringList tags = task->tags();
    // The task must carry each tag of the filter: for the filter a, b a task tagged a, b, c passes
    // and one tagged only a does not.
    return !tags.isEmpty() && std::all_of(m_filters->cbegin(), m_filters->cend(),
                                          [&tags](const QString &tag) { return tags.contains(tag); });
}

// ---- Filtering and search ----

void QVTableData::filterTasks(const std::optional<QStringList> &filters)
{
    // Changes the filtered list only. The table keeps its old rows until groupTasks runs, through
    // reformData for instance.
    filterTasks(filters, false);
}

void QVTableData::filterTasks(const std::optional<QStringList> &filters, bool reload)
{
    // On a reload the argument is ignored and the stored filter is applied again.
    if (!reload)
        m_filters = filters;
    m_filteredItems.clear();
    if (isNothingFilter()) {
        m_filters.reset();
        // Without a filter the whole loaded list is taken over, in the order the source gave.
        m_filteredItems = m_items;
        return;
    }
    const bool untagged = isUntaggedFilter();
    for (const QVObjectPtr &item : std::as_const(m_items)) {
        const Task *task = asTask(item);
        if (untagged) {
            if (!task || task->tags().isEmpty())
                m_filteredItems.append(item);
            continue;
        }
        // Only tasks are asked for tags, so a filter by named tags leaves out rows of other kinds.
        if (!task)
            continue;
        const QStringList tags = task->tags();
        if (!tags.isEmpty() && std::all_of(m_filters->cbegin(), m_filters->cend(),
                                           [&tags](const QString &tag) { return tags.contains(tag); }))
            m_filteredItems.append(item);
    }
}

// The parameter hides the localization helper of the same name within this method.
void QVTableData::searchTasks(const QString &text)
{
    if (text.isEmpty()) {
        // Clearing the search brings back the list as the stored tag filter selects it.
        filterTasks(m_filters);
    } else {
        m_filteredItems.clear();
        // Looks through the loaded items and not the filtered ones, so a search also finds what
        // the tag filter hides. The text is found anywhere in title or notes, unlike the
        // first-line match of isItemCompatibleWithSearchKey.
        for (const QVObjectPtr &item : std::as_const(m_items)) {
            if (!item || !(item->isTask() || item->isProject()))
                continue;
            if (titleOf(item).contains(text, Qt::CaseInsensitive) || notesOf(item).contains(text, Qt::CaseInsensitive))
                m_filteredItems.append(item);
        }
    }
    groupTasks();
}

// ---- Insertion and removal ----

QString QVTableData::insertItem(const QVObjectPtr &item)
{
    // Naming and sorting both ask for the day, and one reading keeps the group of the new row and
    // its sort keys in agreement.
    const DayMarksScope marks(*this);
    QString key;
    // For these values, and for those outside the range, the item goes to the one group of an
    // ungrouped list.
    if (isOneOf(m_groupType, {QVGroupTypeNone, 1, QVGroupTypeContact}) || m_groupType < 0 ||
        m_groupType > QVGroupTypeContacts) {
        m_isGrouped = false;
        if (!m_groupKeys.contains(noGroupKey()))
            m_groupKeys.append(noGroupKey());
        key = noGroupKey();
    } else {
        key = groupNameFor(item);
    }
    if (isEmptyString(key)) {
        QVLogAssert(QStringLiteral("unknown groupkey"));
        key = noGroupKey();
    }
    // Naming by completion time or by contact may have listed the key already, and its place is
    // then kept.
    if (!m_groupKeys.contains(key)) {
        const QString now = text(lskey_quorva_now);
        // A new group goes to the front, but behind do-it-now if that is listed: with the keys
        // now, A, a new B gives now, B, A. Do-it-now itself goes to index 0.
        m_groupKeys.insert(key == now || !m_groupKeys.contains(now) ? 0 : 1, key);
    }
    // Nothing here looks for an equal item or applies the filter, so the caller must have removed
    // the former entry, as updateItem does.
    m_items.append(item);
    m_filteredItems.append(item);
    // Besides sorting the list this writes the sort keys into the new item and selects the rule,
    // both of which the sort of the group's rows below depends on.
    sortFilteredItems();
    QList<QVObjectPtr> &rows = m_groupedItems[key];
    rows.append(item);
    if (m_sortDescriptor)
        QVSortDescriptor::sort(rows, *m_sortDescriptor);
    sortGroups();
    return key;
}

std::optional<QString> QVTableData::removeItem(const QVObjectPtr &item)
{
    // Clears the loaded and filtered lists even when no group shows the item, so a row hidden by a
    // filter does not return at the next regrouping.
    removeEqualItems(item);
    for (const QString &key : nonEmptyKeys()) {
        QList<QVObjectPtr> &rows = m_groupedItems[key];
        for (const QVObjectPtr &row : std::as_const(rows)) {
            if (isMatch(row, item)) {
                // Keeps its own pointer to the row, because the loop variable refers into the list
                // that is about to be compacted.
                const QVObjectPtr matched = row;
                rows.removeIf([&matched](const QVObjectPtr &other) { return isEqualItem(other, matched); });
                // Stops at the first group with a match and returns its key. The group may now be
                // empty, and the sections after it then move up by one.
                return key;
            }
        }
    }
    return std::nullopt;
}

void QVTableData::removeEqualItems(const QVObjectPtr &item)
{
    const auto equal = [&item](const QVObjectPtr &other) { return isEqualItem(other, item); };
    m_items.removeIf(equal);
    m_filteredItems.removeIf(equal);
}

// Brings a changed item to its right place: an item that no longer belongs is removed, otherwise
// the old row goes and the item is filed anew, as its group or order may differ. The result is the
// new path, or no value if it is not shown.
std::optional<QVIndexPath> QVTableData::updateItem(const QVObjectPtr &item)
{
    if (!isItemCompatible(item)) {
        removeItem(item);
        return std::nullopt;
    }
    // The row is found by kind and uuid, so it is replaced even when the changed item is another
    // object than the one shown.
    if (const std::optional<QVIndexPath> path = indexPathOfItem(item))
        removeItemAtIndex(*path);
    // Also when no row showed it (a tag filter hid it), so that the list never holds it twice.
    const bool passes = isCompatibleWithFiltered(item);
    // An item the tag filter hides stays among the loaded ones, so it appears once the filter is
    // lifted. For one that passes, insertItem does the adding.
    removeFromItemLists(item, !passes);
    if (!passes)
        return std::nullopt;
    insertItem(item);
    return indexPathOfItem(item);
}

void QVTableData::removeFromItemLists(const QVObjectPtr &item, bool keepLoaded)
{
    // Removing before appending also swaps an older object of the same item for the current one.
    removeEqualItems(item);
    if (keepLoaded && item)
        m_items.append(item);
}

// Touches only the group's rows. The loaded and filtered lists still hold the item, so the caller
// must clear them too or the row returns at the next grouping.
void QVTableData::removeItemAtIndex(const QVIndexPath &path)
{
    const std::optional<QString> key = groupKeyAtIndex(path.section());
    if (!key)
        return;
    QList<QVObjectPtr> &rows = m_groupedItems[*key];
    if (path.row() >= 0 && path.row() < rows.size())
        rows.removeAt(path.row());
}

namespace {

// The id and name of an owner of the given kind (context, project or goal) that an item keeps
// copies of; none for an item that keeps none.
std::pair<QString, QString> ownerCopiedBy(const QVObjectPtr &item, const QVObject &owner)
{
    if (const Task *task = asTask(item)) {
        if (owner.isContext())
            return {task->contextId(), task->contextTitle()};
        if (owner.isProject())
            return {task->projectId(), task->projectTitle()};
        if (owner.isGoal())
            return {task->goalId(), task->goalTitle()};
    } else if (const Project *project = asProject(item)) {
        if (owner.isContext())
            return {project->contextId(), project->contextTitle()};
        if (owner.isGoal())
            return {project->goalId(), project->goalTitle()};
    }
    // The empty id cannot be taken for an owner, since isOutdatedByChangeOf turns away owners
    // without a uuid.
    return {};
}

} // namespace

// Tells whether loaded rows still carry the old name of a changed owner, which means they need
// loading again.
bool QVTableData::isOutdatedByChangeOf(const QVObjectPtr &owner) const
{
    if (!owner || isEmptyString(owner->uuid()))
        return false;
    QString name;
    if (owner->isContext())
        name = static_cast<const Context &>(*owner).title();
    else if (owner->isProject())
        name = static_cast<const Project &>(*owner).title();
    else if (owner->isGoal())
        name = static_cast<const Goal &>(*owner).title();
    else
        return false;
    // Only for contexts does a deletion count by itself; for projects and goals a difference in
    // name is needed.
    const bool deleted = owner->isContext() && owner->deleted().isValid();
    return std::any_of(m_items.cbegin(), m_items.cend(), [&](const QVObjectPtr &item) {
        const auto [id, copiedName] = ownerCopiedBy(item, *owner);
        // For a context renamed from "Home" to "House", an item with its id and the copied title
        // "Home" makes the answer true. Once the copies read "House" it is false.
        return id == owner->uuid() && (deleted || copiedName != name);
    });
}

// ---- Manual order ----

bool QVTableData::canMoveItem(const QVObjectPtr &item, qsizetype toIndex) const
{
    QString key;
    // Writes the key of the item's group as well, and the tests below need that key. An item not
    // shown in a group cannot be moved.
    if (!indexPathIn(item, &key))
        return false;
    const qsizetype countOfItems = m_groupedItems.value(key).size();
    const qsizetype newIndex = toIndex;
    // The target must be an existing row of the same group: with 3 rows the indexes 0 to 2 are
    // allowed, and 3 is refused rather than taken as the end.
    if (!QVLogProcessError(countOfItems > newIndex) || newIndex < 0)
        return false;
    const bool byBox = m_groupType == QVGroupTypeBox;
    const auto inGroup = [&key](std::initializer_list<const char *> localizationKeys) {
        // Keys are localized, so the names of the groups are translated before they are compared.
        return std::any_of(localizationKeys.begin(), localizationKeys.end(),
                           [&key](const char *localizationKey) { return key == text(localizationKey); });
    };
    // Manual order is allowed only where listed here: whole lists for Next, projects, contexts and
    // goals, and single groups elsewhere. In project, context and goal lists the grouping must
    // also be by box.
    switch (ownerBoxType()) {
    case QVBoxTypeToday:
        return inGroup({lskey_quorva_now});
    case QVBoxTypeNext:
    case QVBoxTypeProjects:
    case QVBoxTypeContexts:
    case QVBoxTypeGoals:
        return true;
    case QVBoxTypeProjectList:
        return byBox && inGroup({lskey_next});
    case QVBoxTypeContextList:
        return byBox && inGroup({lskey_next, lskey_quorva_now});
    case QVBoxTypeGoalList:
        return byBox && inGroup({lskey_next, lskey_active_projects, lskey_inactive_projects});
    default:
        return false;
    }
}

// Checks only that the item and the target row exist. Whether the group may be ordered by hand is
// for canMoveItem to say, and callers have to ask it first.
bool QVTableData::moveItem(const QVObjectPtr &item, qsizetype toIndex)
{
    QString key;
    if (!indexPathIn(item, &key))
        return false;
    // A reference, so the move takes effect in the group itself. The loaded and filtered lists
    // keep their order until the next sort reads the new positions.
    QList<QVObjectPtr> &itemsList = m_groupedItems[key];
    if (!QVLogProcessError(itemsList.count() > toIndex) || toIndex < 0)
        return false;
    return moveItemInItemList(item, itemsList, toIndex);
}

bool QVTableData::moveItemInItemList(const QVObjectPtr &item, QList<QVObjectPtr> &rows, qsizetype toIndex)
{
    const auto found = std::find_if(rows.cbegin(), rows.cend(),
                                    [&item](const QVObjectPtr &row) { return isEqualItem(row, item); });
    const qsizetype from = found == rows.cend() ? -1 : qsizetype(found - rows.cbegin());
    if (from < 0 || toIndex < 0 || toIndex >= rows.size())
        return false;
    // Dropping a row on its own place succeeds without computing or storing a position.
    if (from == toIndex)
        return true;
    // The target is the index after the move: taking A from 0 to 2 in A, B, C gives B, C, A.
    rows.move(from, toIndex);
    bool resetItemsInDB = false;
    // The rows must already be in their new order, as the position is worked out for the item
    // where it now stands among them. The flag reports whether others had to change as well.
    QVBizManualSort::resetPositionOfItem(rows.at(toIndex), rows, &resetItemsInDB);
    if (resetItemsInDB) {
        // Neighbours were re-spaced in the store: every loaded item takes its stored position.
        for (const QVObjectPtr &loaded : std::as_const(m_items)) {
            // Goes through all loaded items and not just this group, since items hidden by a
            // filter would otherwise keep old positions and sort wrongly once shown.
            if (Task *task = asTask(loaded))
                task->reloadPosition();
            else if (Project *project = asProject(loaded))
                project->reloadPosition();
            else if (loaded && loaded->isContext())
                static_cast<Context &>(*loaded).reloadPosition();
            else if (loaded && loaded->isGoal())
                static_cast<Goal &>(*loaded).reloadPosition();
        }
    }
    return true;
}
