#include "QVBizDailyReview.h"

#include "QVDBDailyReview.h"
#include "QVDatabase.h"
#include "QVOperation.h"
#include "QVRuleStore.h"

QVBizDailyReview &QVBizDailyReview::sharedInstance()
{
    static QVBizDailyReview instance;
    return instance;
}

bool QVBizDailyReview::save(const DailyReviewPtr &review) const
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(review && db, "review"))
        return false;
    // The row is written first and its operation appended after it, in one transaction, so a
    // failed append never leaves the change without its pending operation (nor the reverse).
    const qint32 opType = db->dbDailyReview().findByDateString(review->date()) ? OpTypeUpdate : OpTypeCreate;
    const bool retCode = QVStoreWithOperation([&] { return db->dbDailyReview().save(review, false); },
                                              [&] { return QVOperation::appendOpOfDailyReview(*review, opType); });
    return QVLogProcessError(retCode);
}
