/*
 * Turns daily reviews into rows of zdailyreview and back. Every save builds one column dictionary
 * and then takes one of two paths: the whole row goes through the table's plain save, or only the
 * columns of changed fields are written, with a reread of the day's row through findByDateString
 * at hand. Reads run through queryDailyReviewes, which makes one object per row with
 * dailyReviewFromRow. The date text serves as key throughout.
 */
#include "QVDBDailyReview.h"

#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Writer and reader share this key, so a new value would leave the snapshots in rows already
// written unfound.
const char kTasksReviewInfoKey[] = "task_review_info";

DailyReviewPtr dailyReviewFromRow(const QVResultSet &row)
{
    auto review = std::make_shared<DailyReview>();
    review->setCreated(row.dateForColumn("ZCREATED"));
    review->setUpdated(row.dateForColumn("ZUPDATED"));
    review->setDate(row.stringForColumn("ZDATE"));
    review->setRate(row.longLongIntForColumn("ZRATE"));
    review->setNotes(row.stringForColumn("ZNOTES"));
    review->setTasksReviewInfo(DailyReview::tasksReviewInfoFromDict(
        parseJsonText(row.stringForColumn("ZTASKS_REVIEW_INFO"), kTasksReviewInfoKey)));
    review->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    // Comes after the setters, so that the mark covers a completely filled review.
    review->markReadFromStore();
    return review;
}

// Names the columns each changed field is stored in. FieldDate has no entry because a changed date
// takes the whole-row path in save.
const QVFieldColumns kDailyReviewFields[] = {{DailyReview::FieldRate, {"ZRATE"}},
                                             {DailyReview::FieldNotes, {"ZNOTES"}},
                                             {DailyReview::FieldTasksReviewInfo, {"ZTASKS_REVIEW_INFO"}}};

} // namespace

bool QVDBDailyReview::save(const DailyReviewPtr &dailyReview, bool fromServer) const
{
    if (!QVLogProcessError(dailyReview != nil))
        return false;
    if (!QVLogCheck(!dailyReview->date().isEmpty(), QVLogCheckForm::ProcessError, "dailyReview.date", __FILE__,
                    __LINE__, Q_FUNC_INFO))
        return false;
    const QString operation = QStringLiteral("-[QVDBDailyReview save:fromServer:]");
    const json parameters = sqlParametersDictionaryOfDailyReview(*dailyReview, fromServer);
    // A review is keyed by its day: one moved to another day is written whole.
    if (!QVWritesChangedFields(*dailyReview, fromServer, 1u << DailyReview::FieldDate)) {
        if (!m_table.save(dailyReview->date(), parameters, operation, dailyReview->description()))
            return false;
        // Reached only after a successful write; a failed one returns above and leaves the review
        // without this mark.
        QVHoldsStoredRow(dailyReview);
        return true;
    }
    // The reread lambda captures this local by reference, so it may run only while save is still
    // active.
    const QString date = dailyReview->date();
    // The :ZDATE in the condition is also a key of the parameters, so the row is selected by the
    // same date that was put there.
    return m_table.saveChangedColumns(
        parameters, QVChangedColumns(*dailyReview, kDailyReviewFields), QStringLiteral("ZDATE=:ZDATE"), false,
        QVDBTableAccess::rereadInto<DailyReview>(dailyReview, [&] { return findByDateString(date); }),
        QVDBReport::ofOperation(QStringLiteral("dailyreview"), operation, dailyReview->description()));
}

DailyReviewPtr QVDBDailyReview::findByDateString(const QString &date) const
{
    // A failed query also gives an empty list, so null means either no review of that day or an
    // error already reported.
    const QList<DailyReviewPtr> reviews =
        queryDailyReviewes(QStringLiteral("select * from zdailyreview where zdate = ?"), {date});
    return reviews.isEmpty() ? nullptr : reviews.first();
}

bool QVDBDailyReview::updateUSNColumn(quint64 usn, const QString &identifier) const
{
    // The identifier is the day's date text, not a uuid. Only the sequence number changes; the
    // other columns stay as stored.
    return m_table.executeUpdate(QStringLiteral("update zdailyreview set zusn=? where zdate=?"), {usn, identifier},
                                 QStringLiteral("-[QVDBDailyReview updateUSNColumn:withIdentifier:]"));
}

bool QVDBDailyReview::isExist(const QString &date) const
{
    return m_table.exists(date);
}

json QVDBDailyReview::sqlParametersDictionaryOfDailyReview(const DailyReview &dailyReview, bool fromServer) const
{
    json parameters = json::object();
    // A local save leaves the column out altogether, so it does not overwrite the sequence number
    // with the object's own.
    if (fromServer)
        setSQLValue(parameters, "ZUSN", dailyReview.serialNo());
    setSQLValue(parameters, "ZCREATED", dailyReview.created());
    setSQLValue(parameters, "ZUPDATED", dailyReview.updated());
    setSQLValue(parameters, "ZDATE", dailyReview.date());
    setSQLValue(parameters, "ZRATE", dailyReview.rate());
    setSQLValue(parameters, "ZNOTES", dailyReview.notes());
    json holder = json::object();
    // A review without a list is written exactly like one with an empty list; the difference is
    // lost once stored.
    holder[kTasksReviewInfoKey] = DailyReview::tasksReviewInfoDictValue(dailyReview.tasksReviewInfo().value_or(
        QList<TaskReviewInfoPtr>()));
    setSQLValue(parameters, "ZTASKS_REVIEW_INFO", jsonText(holder));
    return parameters;
}

QList<DailyReviewPtr> QVDBDailyReview::queryDailyReviewes(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryObjects<DailyReview>(sql, args, dailyReviewFromRow).value_or(QList<DailyReviewPtr>());
}
