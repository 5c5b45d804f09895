#pragma once

#include "DailyReview.h"
#include "QVDBTableAccess.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The daily review table (zdailyreview): one row per reviewed day, keyed by its date text
// ("yyyymmdd", ZDATE) rather than a uuid. No operation removes a row. Holds no state; every write
// is one statement and joins a transaction the caller has open.
//
// The task snapshots are kept in ZTASKS_REVIEW_INFO as {"task_review_info": [...]}, an empty or
// missing list as {"task_review_info":[null]}, which reads back as an empty list.
//
// Failures answer false, null or an empty list after a process error; when SQLite reported the
// error, a local error report follows under "dailyreview". Every outside value is bound.
class QVDBDailyReview
{
public:
    // Inserts the row of the review's day or updates it; ZUSN is written only for a copy from the
    // server. A review without date is refused after the process error "dailyReview.date".
    bool save(const DailyReviewPtr &dailyReview, bool fromServer) const;
    // The review of that day; null when there is none.
    DailyReviewPtr findByDateString(const QString &date) const;
    // Sets ZUSN of that day's row: true when the statement ran, whether or not a row matched.
    bool updateUSNColumn(quint64 usn, const QString &identifier) const;
    // Whether a row has that date; an empty date logs "Empty UUID" and counts as absent.
    bool isExist(const QString &date) const;

    // Column name → value of the review's row (ZUSN only when fromServer).
    nlohmann::json sqlParametersDictionaryOfDailyReview(const DailyReview &dailyReview, bool fromServer) const;
    // One review per row, in the statement's order; empty on failure.
    QList<DailyReviewPtr> queryDailyReviewes(const QString &sql, const QList<QVSQLValue> &args = {}) const;

private:
    QVDBTableAccess m_table{QStringLiteral("QVDBDailyReview"), QStringLiteral("zdailyreview"), QStringLiteral("ZDATE"),
                            QStringLiteral("dailyreview")};
};
