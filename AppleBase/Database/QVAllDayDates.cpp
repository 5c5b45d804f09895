#include "QVAllDayDates.h"

#include "QVDBTableAccess.h"
#include "QVDBTransaction.h"
#include "QVLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <QDateTime>
#include <SQLiteCpp/Database.h>

namespace {

// The local midnight of the day an all-day date was set for. The date reads here as h seconds
// into a day X. As the midnight of X it was set in a zone whose offset is ours minus h; as the
// midnight of the day after X, in one whose offset is ours plus 24 hours minus h. Only offsets
// that zones have (-12 to +14 hours) count; where both do, the nearer midnight is taken. A date
// already at midnight, off the quarter hours every zone's offset keeps to, or fitting no zone,
// stays as it is.
QVDate localAllDayDate(const QVDate &date)
{
    constexpr qint64 kHour = 3600;
    const QDateTime local = date.toDateTime();
    if (!local.isValid())
        return date;
    const qint64 intoDay = local.time().msecsSinceStartOfDay();
    if (intoDay == 0 || intoDay % (15 * 60 * 1000) != 0)
        return date;
    const qint64 h = intoDay / 1000;
    const qint64 ours = local.offsetFromUtc();
    const auto isZoneOffset = [](qint64 offset) { return offset >= -12 * kHour && offset <= 14 * kHour; };
    const bool sameDay = isZoneOffset(ours - h);
    const bool nextDay = isZoneOffset(ours - h + 24 * kHour);
    if (!sameDay && !nextDay)
        return date;
    const bool takeNextDay = nextDay && (!sameDay || h >= 12 * kHour);
    const QDate day = local.date().addDays(takeNextDay ? 1 : 0);
    return QVDate::dateInitWithYear(day.year(), day.month(), day.day());
}

const QVDBTableAccess &taskTable()
{
    static const QVDBTableAccess table(QStringLiteral("QVAllDayDates"), QStringLiteral("ztask"), QStringLiteral("ZUUID"),
                                       QStringLiteral("task"), QStringLiteral("database"));
    return table;
}

} // namespace

bool QVReanchorAllDayDates()
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    struct Row
    {
        qint64 rowId;
        QVDate startAt;
        QVDate endAt;
    };
    QList<Row> moved;
    bool bRetCode = taskTable().query(
        QStringLiteral("select rowid as ZROWID, ZSTARTAT, ZENDAT from ztask where zallday=1 "
                       "and (zstartat is not null or zendat is not null)"),
        {}, [&](const QVResultSet &row) {
            const QVDate startAt = row.dateForColumn("ZSTARTAT");
            const QVDate endAt = row.dateForColumn("ZENDAT");
            const Row anchored{row.longLongIntForColumn("ZROWID"), localAllDayDate(startAt), localAllDayDate(endAt)};
            if (anchored.startAt != startAt || anchored.endAt != endAt)
                moved << anchored;
        });
    if (!bRetCode || moved.isEmpty())
        return bRetCode;

    QVDBTransaction transaction(*db);
    if (!QVLogProcessError(transaction.isActive()))
        return false;
    for (const Row &row : std::as_const(moved)) {
        bRetCode = taskTable().executeUpdate(QStringLiteral("update ztask set zstartat=?, zendat=? where rowid=?"),
                                             {row.startAt, row.endAt, row.rowId},
                                             QStringLiteral("-[QVAllDayDates reanchor]"), QString::number(row.rowId));
        if (!bRetCode)
            break;
    }
    if (!bRetCode) {
        transaction.rollback();
        return false;
    }
    bRetCode = transaction.commit();
    return QVLogProcessError(bRetCode);
}
