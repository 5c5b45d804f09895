/*
 * Stores and finds guide tips in the zguidetip table, converting rows with guideTipFromRow and
 * tips with sqlParametersDictionaryOfGuideTip. save and the finders hand their SQL or column map
 * to the shared table-access object, which does the work. destroy manages its transaction itself,
 * so that it can note the error at the point of failure and report it once the transaction has
 * ended.
 */
#include "QVDBGuideTip.h"

#include "QVDBTransaction.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

namespace {

const QString kCategory = QStringLiteral("guideTip");

GuideTipPtr guideTipFromRow(const QVResultSet &row)
{
    auto tip = std::make_shared<GuideTip>();
    tip->setUuid(row.stringForColumn("ZUUID"));
    tip->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    tip->setPosition(row.longLongIntForColumn("ZPOS"));
    tip->setCreated(row.dateForColumn("ZCREATED"));
    tip->setUpdated(row.dateForColumn("ZUPDATED"));
    tip->setDeleted(row.dateForColumn("ZDELETED"));
    tip->setContent(row.stringForColumn("ZCONTENT"));
    return tip;
}

} // namespace

bool QVDBGuideTip::save(const GuideTipPtr &tip, bool fromServer) const
{
    // Has to come first, since the next statement dereferences the tip for its uuid, its columns
    // and its description.
    if (!QVLogProcessError(tip != nil))
        return false;
    return m_table.save(tip->uuid(), sqlParametersDictionaryOfGuideTip(*tip, fromServer),
                        QStringLiteral("-[QVDBGuideTip save:fromServer:]"), tip->description());
}

bool QVDBGuideTip::destroy(const GuideTipPtr &tip) const
{
    if (!tip || isJsonStringBlank(tip->uuid()))
        return true;   // nothing that could have a row
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;

    // Lives outside the block below, so that an error noted inside is still at hand after the
    // transaction object is gone. The closing brace ends that object before the report is written.
    QVSQLError error;
    bool bRetCode = false;
    {
        QVDBTransaction transaction(*db);
        bRetCode = transaction.isActive();
        if (!QVLogProcessError(bRetCode)) {
            // Fetched at once, because SQLite keeps the last error per connection and a later call
            // on it can overwrite the value.
            error = SQLiteManager::connectionError(*db);
        } else {
            bRetCode = m_table.run(QStringLiteral("delete from zguidetip where zuuid=?"), {tip->uuid()}, error);
            if (!QVLogProcessError(bRetCode)) {
                // An own transaction is undone; a joined one is left to its owner to decide.
                transaction.rollback();
            } else {
                // A failed commit is logged by the transaction and rolled back there.
                bRetCode = transaction.commit();
                // The delete itself worked here, so error holds nothing from it; the reason for
                // the failed commit has to be taken from the connection.
                if (!bRetCode)
                    error = SQLiteManager::connectionError(*db);
            }
        }
    }
    // Failures without a SQLite error get the process log but no report. With code 5, for example,
    // the text reads "-[QVDBGuideTip destroy:], 5: database is locked".
    if (!bRetCode && error.isSQLiteError())
        QVReportLog(kCategory,
                    QStringLiteral("%1, %2: %3")
                        .arg(QStringLiteral("-[QVDBGuideTip destroy:]"), QString::number(error.code), error.message),
                    QString());
    return bRetCode;
}

bool QVDBGuideTip::isIdExisted(const QString &uuid) const
{
    return m_table.exists(uuid);
}

QList<GuideTipPtr> QVDBGuideTip::findAll() const
{
    // Sorted by the primary key, not by ZPOS, so a changed position does not move a tip in this
    // list.
    return queryGuideTips(QStringLiteral("select * from zguidetip where zdeleted is null order by Z_PK"), {});
}

GuideTipPtr QVDBGuideTip::findById(const QString &uuid) const
{
    if (uuid.isEmpty())
        return nullptr;
    // Takes the first row if several share the uuid, where QVDBGoal::findById would answer null.
    const QList<GuideTipPtr> tips = queryGuideTips(QStringLiteral("select * from zguidetip where zuuid=?"), {uuid});
    return tips.isEmpty() ? nullptr : tips.first();
}

QStringList QVDBGuideTip::findAllTitles() const
{
    QStringList titles;
    for (const GuideTipPtr &tip : findAll()) {
        // Null content is skipped, but an empty text is kept, so an index here need not match the
        // one in findAll.
        if (!tip->content().isNull())
            titles << tip->content();
    }
    return titles;
}

// The keys must match the columns read in guideTipFromRow; a column added to one but not the other
// is lost on saving or on loading.
nlohmann::json QVDBGuideTip::sqlParametersDictionaryOfGuideTip(const GuideTip &tip, bool fromServer) const
{
    nlohmann::json parameters = nlohmann::json::object();
    setSQLValue(parameters, "ZUUID", tip.uuid());
    if (fromServer)
        setSQLValue(parameters, "ZUSN", tip.serialNo());
    setSQLValue(parameters, "ZPOS", tip.position());
    setSQLValue(parameters, "ZCREATED", tip.created());
    setSQLValue(parameters, "ZUPDATED", tip.updated());
    setSQLValue(parameters, "ZDELETED", tip.deleted());
    setSQLValue(parameters, "ZCONTENT", tip.content());
    return parameters;
}

QList<GuideTipPtr> QVDBGuideTip::queryGuideTips(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryObjects<GuideTip>(sql, args, guideTipFromRow).value_or(QList<GuideTipPtr>());
}
