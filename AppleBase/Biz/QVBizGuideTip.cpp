/*
 * Stores and deletes guide tips through one helper that pairs the row's save with the matching
 * operation entry. Both methods check the tip and the open database first, stamp the tip in
 * memory, then store it; the operation type tells a create, an update and a delete apart.
 */
#include "QVBizGuideTip.h"

#include "QVDBGuideTip.h"
#include "QVDatabase.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"

namespace {

bool store(const std::shared_ptr<QVDatabase> &db, const GuideTipPtr &guideTip, qint32 opType)
{
    const bool bRetCode = QVStoreWithOperation([&] { return db->dbGuideTip().save(guideTip, false); },
                                               [&] { return QVOperation::appendOpOfGuideTip(*guideTip, opType); });
    return QVLogProcessError(bRetCode);
}

} // namespace

QVBizGuideTip &QVBizGuideTip::sharedInstance()
{
    static QVBizGuideTip instance;
    return instance;
}

bool QVBizGuideTip::saveGuideTip(const GuideTipPtr &guideTip) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    // The pointer is tested before content() or uuid() reads through it.
    if (!QVRuleCheck(guideTip && db, "guideTip"))
        return false;
    if (!QVRuleCheck(guideTip->content().size() > 0, "[guideTip.content length] > 0"))
        return false;
    // Must be built before the uuid and dates are set below, because a failed store calls
    // restore() on it.
    const QVNewItemStamps stamps(*guideTip);
    qint32 opType = OpTypeUpdate;
    // Read before createUUID() fills it: afterwards a new tip would look like an update.
    if (isBlank(guideTip->uuid())) {
        guideTip->setUuid(createUUID());
        guideTip->setCreated(now);
        opType = OpTypeCreate;
    }
    guideTip->setUpdated(now);
    if (store(db, guideTip, opType))
        return true;
    stamps.restore();
    return false;
}

bool QVBizGuideTip::deleteGuideTip(const GuideTipPtr &guideTip) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(guideTip && db, "guideTip"))
        return false;
    if (!QVRuleCheck(guideTip->uuid().size() > 0, "[guideTip.uuid length] > 0"))
        return false;
    guideTip->setDeleted(now);
    guideTip->setUpdated(now);
    return store(db, guideTip, OpTypeDelete);
}
