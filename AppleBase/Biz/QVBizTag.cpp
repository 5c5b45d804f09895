/*
 * Checks and shortens a tag, stamps it, and stores its row together with the matching operation. A
 * failed store puts the new-item stamps back, so a retry is treated as a new tag again.
 */
#include "QVBizTag.h"

#include "QVDBTag.h"
#include "QVDatabase.h"
#include "QVGlobalData.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"

bool QVBizTag::saveTag(const TagPtr &tag) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(tag && db, "tag"))
        return false;
    if (!QVRuleCheck(tag->title().size() > 0, "[tag.title length] > 0"))
        return false;
    // A title of 30 units stays as it is; one of 31 is cut and logged, and the save goes on.
    if (tag->title().size() > MaxTitleLength) {
        QVLogAssert(QStringLiteral("Saving a tag title too long, truncating"));
        tag->setTitle(stringByCuttingToLength(tag->title(), MaxTitleLength));
    }
    const QVNewItemStamps stamps(*tag);
    qint32 opType = OpTypeUpdate;
    if (isBlank(tag->uuid())) {
        tag->setUuid(createUUID());
        tag->setCreated(now);
        opType = OpTypeCreate;
    }
    tag->setUpdated(now);
    const bool bRetCode = QVStoreWithOperation([&] { return db->dbTag().save(tag, false); },
                                               [&] { return QVOperation::appendOpOfTag(*tag, opType); });
    if (!QVLogProcessError(bRetCode)) {
        stamps.restore();
        return false;
    }
    // Reached only after the row is stored, so the reloaded names can include the new tag.
    if (opType == OpTypeCreate)
        QVGlobalData::sharedInstance().reloadTagsName();
    return true;
}
