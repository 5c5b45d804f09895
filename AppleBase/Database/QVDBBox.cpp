/*
 * Stores and loads the rows of zbox as Box objects. save checks its input, builds the column
 * values and lets m_table.upsert decide between an update and an insert; destroy runs a single
 * delete. The finders read through queryBoxes, where boxFromRow builds each box. The type passes
 * through boxTypeEnumToStr when written and boxTypeStrToEnum when read, so the two conversions
 * have to stay inverse to each other.
 */
#include "QVDBBox.h"

#include "QVLog.h"
#include "QVReportLog.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Same text as the last argument of m_table in the class; change both together.
const QString kCategory = QStringLiteral("box");

BoxPtr boxFromRow(const QVResultSet &row)
{
    auto box = std::make_shared<Box>();
    box->setUuid(row.stringForColumn("ZUUID"));
    box->setGroupBy(row.stringForColumn("ZGROUPBY"));
    box->setHidden(row.boolForColumn("ZHIDDEN"));
    box->setPosition(row.longLongIntForColumn("ZPOS"));
    box->setType(boxTypeStrToEnum(row.stringForColumn("ZTYPE")));
    box->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    return box;
}

} // namespace

json QVDBBox::sqlParametersDictionaryOfBox(const BoxPtr &box, bool fromServer) const
{
    json parameters = json::object();
    if (fromServer)
        setSQLValue(parameters, "ZUSN", box->serialNo());
    setSQLValue(parameters, "ZUUID", box->uuid());
    setSQLValue(parameters, "ZHIDDEN", box->hidden());
    setSQLValue(parameters, "ZPOS", box->position());
    setSQLValue(parameters, "ZTYPE", boxTypeEnumToStr(box->type()));   // NULL for a type without a wire string
    setSQLValue(parameters, "ZGROUPBY", box->groupBy());
    return parameters;
}

bool QVDBBox::save(const BoxPtr &box, bool fromServer) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    // Has to come before the uuid test, which dereferences the box.
    if (!QVLogProcessError(box != nullptr))
        return false;
    if (!QVLogProcessError(!isEmptyString(box->uuid())))
        return false;
    const json parameters = sqlParametersDictionaryOfBox(box, fromServer);
    const QVDBReport report{kCategory,
                            [&box](const QVSQLError &error) {
                                // All four texts go into one arg() call, which fills the places in
                                // a single pass. Chained calls would also replace a "%3" that
                                // happens to stand in the box's description.
                                return QStringLiteral("%1, %2, Err %3: %4")
                                    .arg(QStringLiteral("-[QVDBBox save:fromServer:]"), box->description(),
                                         QString::number(error.code), error.message);
                            },
                            QString()};
    return m_table.upsert([&] { return m_table.existence(box->uuid()); },
                          [&](bool existed, QVSQLError &error) {
                              // The update needs the key column to pick its row, the insert does
                              // not. The choice rests on the existence test passed in just before.
                              const QString sql = existed ? SQLiteManager::sqlForUpdateOfTable(
                                                                m_table.table(), parameters, m_table.keyColumn())
                                                          : SQLiteManager::sqlForInsertOfTable(m_table.table(), parameters);
                              // A null SQL text means there is no statement to run: the && then
                              // answers false without calling the database.
                              return !sql.isNull() && m_table.runWithParameterDictionary(sql, parameters, error);
                          },
                          report);
}

bool QVDBBox::destroy(const BoxPtr &box) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    // db serves only for this check; the delete itself goes through m_table.
    if (!QVLogProcessError(db != nil))
        return false;
    if (!QVLogProcessError(box != nullptr))
        return false;
    return m_table.run(QStringLiteral("delete from zbox where zuuid=?"), {box->uuid()},
                       QVDBReport{kCategory,
                                  [&box](const QVSQLError &error) {
                                      return QStringLiteral("QVDBBox::destroyBox(%1),Err %2: %3")
                                          .arg(box->description(), QString::number(error.code), error.message);
                                  },
                                  QString()});
}

bool QVDBBox::isExist(const QString &uuid) const
{
    return m_table.exists(uuid);
}

QList<BoxPtr> QVDBBox::findAll() const
{
    return queryBoxes(QStringLiteral("select * from zbox where zhidden = 0 order by zpos asc"));
}

BoxPtr QVDBBox::findById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return nullptr;
    const QList<BoxPtr> boxes = queryBoxes(QStringLiteral("select * from zbox where zuuid = ? "), {uuid});
    // The query has no order, so if several rows shared the uuid, SQLite would decide which one
    // comes first.
    return boxes.isEmpty() ? nullptr : boxes.first();
}

QList<BoxPtr> QVDBBox::queryBoxes(const QString &sql, const QList<QVSQLValue> &args) const
{
    // A failed query ends as an empty list, which findById in turn reports as null.
    return m_table.queryObjects<Box>(sql, args, boxFromRow).value_or(QList<BoxPtr>());
}
