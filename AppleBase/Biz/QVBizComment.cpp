/*
 * Stores task comments, either as new ones or as hidden ones. Both public methods check the
 * comment and stamp it, then pass it to storeComment with the operation type that tells the two
 * cases apart.
 */
#include "QVBizComment.h"

#include "QVDBTaskComment.h"
#include "QVDatabase.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"

namespace {

// The operation is built from the comment's current fields, so callers must finish stamping it
// before they call this.
bool storeComment(const TaskCommentPtr &comment, qint32 opType)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(db, "db != nil"))
        return false;
    bool bRetCode = QVStoreWithOperation([&] { return db->dbComment().save(comment, false); },
                                         [&] { return QVOperation::appendOpOfComment(*comment, opType); });
    return QVLogProcessError(bRetCode);
}

} // namespace

QVBizComment &QVBizComment::sharedInstance()
{
    static QVBizComment *const instance = new QVBizComment;
    return *instance;
}

bool QVBizComment::saveTaskComment(const TaskCommentPtr &comment)
{
    const QVDate now = QVDate::now();
    // The null check has to stay first, as the later checks read through the pointer.
    if (!QVRuleCheck(comment, "taskComment")
        || !QVRuleCheck(comment->content().size() > 0, "[taskComment.content length] > 0")
        || !QVRuleCheck(isBlank(comment->uuid()), "[NSString isBlank:taskComment.uuid]"))
        return false;
    const QVNewItemStamps stamps(*comment);
    comment->setUuid(createUUID());
    comment->setCreated(now);
    comment->setUpdated(now);
    if (!storeComment(comment, OpTypeCreate)) {
        stamps.restore();
        return false;
    }
    return true;
}

bool QVBizComment::hideComment(const TaskCommentPtr &comment)
{
    const QVDate now = QVDate::now();
    if (!QVRuleCheck(comment, "taskComment")
        || !QVRuleCheck(!isEmptyString(comment->uuid()), "!isEmptyString(taskComment.uuid)")
        || !QVRuleCheck(comment->content().size() > 0, "[taskComment.content length] > 0"))
        return false;
    // One `now` goes into both fields, so the hide time and the update time are identical.
    comment->setHidden(now);
    comment->setUpdated(now);
    // The row is saved with its hidden date rather than removed; the operation type marks the
    // change as a hide.
    return storeComment(comment, OpTypeHide);
}
