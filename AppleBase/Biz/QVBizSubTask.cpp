/*
 * Each operation takes one `now`, runs the shared refusals, changes the caller's object in memory
 * and passes it to store, which stamps it updated and writes row and operation together. Only
 * saving can make a new row; the other three set or clear a date on the subtask and differ in the
 * operation type they queue.
 */
#include "QVBizSubTask.h"

#include "QVDBSubtask.h"
#include "QVDatabase.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"

namespace {

constexpr qsizetype kTitleLength = 255;

// The refusals shared by every operation, in their order.
bool isStorable(const SubTaskPtr &subtask)
{
    // The null check has to stay first: && stops there, and the later checks dereference the
    // subtask.
    return QVRuleCheck(subtask, "subTask")
           && QVRuleCheck(!isBlank(subtask->title()), "![NSString isBlank:subTask.title]")
           && QVRuleCheck(!isBlank(subtask->taskId()), "![NSString isBlank:subTask.taskId]");
}

} // namespace

QVBizSubTask &QVBizSubTask::sharedInstance()
{
    // Made on first use and never destroyed, so no exit-time destructor can end it.
    static QVBizSubTask *const instance = new QVBizSubTask;
    return *instance;
}

bool QVBizSubTask::store(const SubTaskPtr &subtask, qint32 opType, const QVDate &now)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(db, "db != nil"))
        return false;
    // Set before either lambda runs, so the row and the operation are both made from a subtask
    // with the new time.
    subtask->setUpdated(now);
    bool bRetCode = QVStoreWithOperation([&] { return db->dbSubTask().save(subtask, false); },
                                         [&] { return QVOperation::appendOpOfSubTask(*subtask, opType); });
    return QVLogProcessError(bRetCode);
}

bool QVBizSubTask::saveSubTask(const SubTaskPtr &subtask)
{
    const QVDate now = QVDate::now();
    // Trimming comes before the refusals and so before their null check, which is why it has its
    // own guard.
    if (subtask)
        subtask->setTitle(stringByTrimWhiteSpaceAndNewLine(subtask->title()));
    if (!isStorable(subtask))
        return false;
    if (subtask->title().size() > kTitleLength) {
        QVLogAssert(QStringLiteral("Saving a subtask title too long, truncating"));
        subtask->setTitle(stringByCuttingToLength(subtask->title(), kTitleLength));
    }
    // Taken before the uuid is filled in: a failed save must not leave a made-up uuid behind, or
    // the next try would be queued as an update.
    const QVNewItemStamps stamps(*subtask);
    qint32 opType = OpTypeUpdate;
    if (subtask->uuid().isNull()) {
        subtask->setUuid(createUUID());
        subtask->setCreated(now);
        if (subtask->completed().isValid())
            subtask->setCompleted(now);
        opType = OpTypeCreate;
    }
    if (store(subtask, opType, now))
        return true;
    stamps.restore();
    return false;
}

bool QVBizSubTask::completeSubTask(const SubTaskPtr &subtask)
{
    const QVDate now = QVDate::now();
    if (!isStorable(subtask))
        return false;
    subtask->setCompleted(now);
    return store(subtask, OpTypeComplete, now);
}

bool QVBizSubTask::uncompleteSubTask(const SubTaskPtr &subtask)
{
    const QVDate now = QVDate::now();
    if (!isStorable(subtask))
        return false;
    // An invalid date is what marks the subtask as open again.
    subtask->setCompleted(QVDate());
    return store(subtask, OpTypeUncomplete, now);
}

bool QVBizSubTask::deleteSubTask(const SubTaskPtr &subtask)
{
    const QVDate now = QVDate::now();
    if (!isStorable(subtask))
        return false;
    subtask->setDeleted(now);
    return store(subtask, OpTypeDelete, now);
}
