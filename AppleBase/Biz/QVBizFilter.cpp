/*
 * Saves and deletes saved filters and collects the items a filter selects. Both writers change the
 * caller's object first and then store row and operation together; cached data is reloaded once
 * that has succeeded. Listing reads projects and tasks through separate queries and merges them in
 * memory, which is why a common order has to be applied here.
 */
#include "QVBizFilter.h"

#include "Project.h"
#include "QVDBFilter.h"
#include "QVDBProject.h"
#include "QVDBTaskFilterQuery.h"
#include "QVDatabase.h"
#include "QVGlobalData.h"
#include "QVKeySortDescriptor.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"
#include "Task.h"

QVBizFilter &QVBizFilter::sharedInstance()
{
    static QVBizFilter instance;
    return instance;
}

bool QVBizFilter::saveFilter(const FilterPtr &filter) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(filter && db, "filter"))
        return false;
    if (!QVRuleCheck(filter->title().size() > 0, "[filter.title length] > 0"))
        return false;
    // Captured before uuid and dates change, for the restore() after a failed store.
    const QVNewItemStamps stamps(*filter);
    qint32 opType = OpTypeUpdate;
    // The operation type follows from the uuid as the caller passed it, so this test must run
    // before a new one is assigned.
    if (isBlank(filter->uuid())) {
        filter->setUuid(createUUID());
        filter->setCreated(now);
        opType = OpTypeCreate;
    }
    filter->setUpdated(now);
    const bool bRetCode = QVStoreWithOperation([&] { return db->dbFilter().save(filter, false); },
                                               [&] { return QVOperation::appendOpOfFilter(*filter, opType); });
    if (!QVLogProcessError(bRetCode)) {
        stamps.restore();
        return false;
    }
    QVGlobalData::sharedInstance().reloadFilters();
    return true;
}

bool QVBizFilter::deleteFilter(const FilterPtr &filter) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(filter && db, "filter"))
        return false;
    // A filter that was never saved has no uuid and no row to mark, so it is refused here.
    if (!QVRuleCheck(!filter->uuid().isNull(), "filter.uuid != nil"))
        return false;
    // Deletion is a date on the record, written by the same save() as any other change. The same
    // `now` is used for updated, so both dates agree.
    filter->setDeleted(now);
    filter->setUpdated(now);
    const bool bRetCode = QVStoreWithOperation([&] { return db->dbFilter().save(filter, false); },
                                               [&] { return QVOperation::appendOpOfFilter(*filter, OpTypeDelete); });
    if (!QVLogProcessError(bRetCode))
        return false;
    QVGlobalData::sharedInstance().reloadData();
    return true;
}

QList<QVObjectPtr> QVBizFilter::itemsInFilter(const FilterPtr &filter) const
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!filter || !db)
        return {};
    const QList<ProjectPtr> projects = db->dbProject().findInFilter(*filter);
    const QList<TaskPtr> tasks = QVDBTaskFilterQuery::findInFilter(*filter);
    // Projects go in first and tasks are appended. When there are no sort keys, this order is what
    // the caller gets.
    QList<QVObjectPtr> items(projects.cbegin(), projects.cend());
    items.append(QList<QVObjectPtr>(tasks.cbegin(), tasks.cend()));
    // With an order, projects and tasks are sorted together by it.
    const QList<Filter::SortDescriptor> keys = filter->getSortDesctripters();
    // Each query can order only its own rows, so the merged list is sorted again across both
    // types.
    if (!keys.isEmpty())
        QVSortDescriptor::sort(items, QVKeySortDescriptor(keys));
    return items;
}
