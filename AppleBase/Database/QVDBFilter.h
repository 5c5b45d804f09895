#pragma once

#include "Filter.h"
#include "QVDBTableAccess.h"
#include "QVSQLValue.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace SQLite {
class Database;
}

// The filter table (zfilter): one row per saved filter, keyed by ZUUID; the condition is kept as
// the JSON text of its dictionary form in ZCondition. Holds no state; every operation takes the
// shared connection anew, runs on the caller's thread and opens no transaction of its own (each
// write is one statement, inside the caller's transaction when one is open).
//
// Failures answer false, null or an empty list after a process error naming the failed condition
// ("db != nil", "bRetCode", "resultSet", "[filters count] == 1"); when SQLite reported the error a
// local error report follows under the category "filter". Every outside value is bound.
class QVDBFilter
{
public:
    // Updates the row of the filter's uuid when there is one, inserts it otherwise. ZUSN is
    // written only from the server, so a local save keeps the stored sequence number. Refreshes
    // the filter's conditionJsonString with the text it stores. A filter without uuid is refused.
    bool save(const FilterPtr &filter, bool fromServer) const;
    // Deletes the row of the filter's uuid for good.
    bool destroy(const FilterPtr &filter) const;

    // The filters that are not deleted, by position, then oldest first.
    QList<FilterPtr> findAll() const;
    // The first row with that name, deleted rows included; null when there is none.
    FilterPtr findByName(const QString &name) const;
    // The filter of that uuid; null for an empty uuid (without a query) and, after the failed
    // check "[filters count] == 1", unless exactly one row has it.
    FilterPtr findById(const QString &uuid) const;
    // The same without the check: for callers to whom a filter removed meanwhile (deleted on
    // another computer and gone with a sync) is an answer, not a failure to report.
    FilterPtr findIfStored(const QString &uuid) const;
    // Whether a row has that uuid; false, after the "[Assert]" line "Empty UUID", for an empty one.
    bool isIdExisted(const QString &uuid) const;

    // The JSON text of the condition's dictionary form; null for no condition.
    static QString conditionToJsonString(const FilterConditionPtr &condition);
    // Column name → value of the filter's row. Stores the condition text into the filter's
    // conditionJsonString on the way.
    nlohmann::json sqlParametersDictionaryOfFilter(const FilterPtr &filter, bool fromServer) const;
    // One filter per row; an empty list on failure.
    QList<FilterPtr> queryFilters(const QString &sql, const QList<QVSQLValue> &args) const;

    // The saved filter of that uuid in the older single-user database, where it is a user box
    // (zbox, ZTYPE "user") with a condition row (zboxcondition); of several rows, the last. Null
    // entries of the condition's tag list read as "<null>"; an empty project list is no list.
    // Never touches the user's database; none when nothing matches or the statement fails, which
    // also sets `*failed` when given.
    static FilterPtr findFilter(const QString &uuid, SQLite::Database &db1_0, bool *failed = nullptr);

private:
    QVDBTableAccess m_table{QStringLiteral("QVDBFilter"), QStringLiteral("zfilter"), QStringLiteral("ZUUID"),
                            QStringLiteral("filter")};
};
