/*
 * Changes one notice object in memory and hands it to a narrow table update, which store() joins
 * with the appended operation. Accepting and rejecting share answerInvite and differ only in
 * result text and operation type; reading and deleting follow the same steps with their own
 * stamps. The guard on notice and database comes before the first setter, so a refused call leaves
 * the object untouched. A false answer from the store does not put the old field values back.
 */
#include "QVBizNotice.h"

#include "QVDBNotice.h"
#include "QVDatabase.h"
#include "QVOperation.h"
#include "QVRuleStore.h"

#include <functional>

namespace {

// The notice's own columns written by `write`, with its operation.
bool store(const NoticePtr &notice, qint32 opType, const std::function<bool()> &write)
{
    const bool bRetCode = QVStoreWithOperation(write, [&] { return QVOperation::appendOpOfNotice(*notice, opType); });
    return QVLogProcessError(bRetCode);
}

} // namespace

QVBizNotice &QVBizNotice::sharedInstance()
{
    static QVBizNotice instance;
    return instance;
}

bool QVBizNotice::answerInvite(const NoticePtr &notice, const QString &result, qint32 opType) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(notice && db, "notice"))
        return false;
    notice->setResult(result);
    notice->setUpdated(now);
    return store(notice, opType, [&] { return db->dbNotice().updateContactApplicationResult(notice); });
}

bool QVBizNotice::passInvite(const NoticePtr &notice) const
{
    return answerInvite(notice, QStringLiteral("PASS"), OpTypeAccept);
}

bool QVBizNotice::rejectInvite(const NoticePtr &notice) const
{
    return answerInvite(notice, QStringLiteral("REJECT"), OpTypeReject);
}

bool QVBizNotice::readNotice(const NoticePtr &notice) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(notice && db, "notice"))
        return false;
    // Both stamps come from one `now`, so the read time and the change time are identical.
    notice->setRead(now);
    notice->setUpdated(now);
    return store(notice, OpTypeRead, [&] { return db->dbNotice().updateReadStatus(notice); });
}

bool QVBizNotice::deleteNotice(const NoticePtr &notice) const
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(notice && db, "notice"))
        return false;
    notice->setDeleted(now);
    notice->setUpdated(now);
    return store(notice, OpTypeDelete, [&] { return db->dbNotice().deleteNotice(notice); });
}
