/*
 * Removes surplus rows that share an identity, table by table, and keeps one row of each. It
 * counts the copies first, and only when there are some does it rank them and delete all but the
 * first inside a transaction. A failure in one table does not stop the others, but the final
 * answer is then false.
 */
#include "QVDuplicateRows.h"

#include "QVDBTransaction.h"
#include "QVLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

namespace {

// The tables that hold objects, with what makes a row's identity.
struct KeyedTable
{
    const char *table;
    // SQL text placed in both the group by and the partition by, so counting and deleting agree on
    // what a copy is. For tasks a null and an empty repeat number are the same identity, while one
    // uuid with repeat numbers 1 and 2 is two tasks.
    const char *key;
};

constexpr KeyedTable kKeyedTables[] = {
    {"ZTASK", "ZUUID, ifnull(ZREPEATNO, '')"},
    {"ZPROJECT", "ZUUID"},
    {"ZCONTEXT", "ZUUID"},
    {"ZGOAL", "ZUUID"},
    {"ZTAG", "ZUUID"},
    {"ZFILTER", "ZUUID"},
    {"ZBOX", "ZUUID"},
    {"ZSUBTASK", "ZUUID"},
    {"ZTASKCOMMENT", "ZUUID"},
    {"ZCONTACT", "ZUUID"},
    {"ZNOTICE", "ZUUID"},
    {"ZAUDIO", "ZUUID"},
    {"ZGUIDETIP", "ZUUID"},
};

bool hasColumn(SQLite::Database &db, const QString &table, const char *column)
{
    std::unique_ptr<QVResultSet> rows = SQLiteManager::executeQuery(
        db, QStringLiteral("select 1 from pragma_table_info(?) where upper(name) = ?"),
        {table, QString::fromLatin1(column)});
    return rows && rows->next();
}

// How many rows the table holds beyond one per identity; none when that cannot be told.
std::optional<qint64> surplusRows(SQLite::Database &db, const QString &table, const QString &key)
{
    // Each group counts one less than its size: groups of 3 and 2 rows give 2 + 1 = 3. Without
    // such groups the sum is null and ifnull makes it 0.
    std::unique_ptr<QVResultSet> rows = SQLiteManager::executeQuery(
        db, QStringLiteral("select ifnull(sum(n - 1), 0) from (select count(*) as n from %1 where ZUUID is not null "
                           "group by %2 having count(*) > 1)")
                .arg(table, key));
    if (!rows || !rows->next())
        return std::nullopt;
    return rows->longLongIntForColumnIndex(0);
}

bool repairTable(SQLite::Database &db, const KeyedTable &keyed)
{
    const QString table = QString::fromLatin1(keyed.table);
    const QString key = QString::fromLatin1(keyed.key);
    if (!hasColumn(db, table, "ZUUID"))
        return true;   // a table an older template lacks
    const std::optional<qint64> surplus = surplusRows(db, table, key);
    if (!surplus) {
        QVLogError(QStringLiteral("store repair: %1 could not be checked for copies").arg(table));
        return false;
    }
    if (*surplus == 0)
        return true;

    // The row ranked first stays. Sequence numbers null, 7 and 7 rank as -1, 7 and 7, so the later
    // ZUPDATED decides between the two sevens, and Z_PK settles a remaining tie.
    QStringList order;
    if (hasColumn(db, table, "ZUSN"))
        order << QStringLiteral("ifnull(ZUSN, -1) desc");
    if (hasColumn(db, table, "ZUPDATED"))
        order << QStringLiteral("ifnull(ZUPDATED, 0) desc");
    order << QStringLiteral("Z_PK desc");
    const QString sql =
        QStringLiteral("delete from %1 where Z_PK in (select Z_PK from (select Z_PK, row_number() over "
                       "(partition by %2 order by %3) as n from %1 where ZUUID is not null) where n > 1)")
            .arg(table, key, order.join(QStringLiteral(", ")));
    QVDBTransaction transaction(db);
    bool bRetCode = transaction.isActive() && SQLiteManager::executeUpdate(db, sql);
    // Read before commit(), because another write on this connection would replace the count.
    const int removed = bRetCode ? sqlite3_changes(db.getHandle()) : 0;
    bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
    if (!bRetCode) {
        QVLogError(QStringLiteral("store repair: the copies in %1 could not be removed").arg(table));
        return false;
    }
    QVLogWarning(QStringLiteral("store repair: %1 rows of %2 held a uuid another row holds; the newest of each kept")
                     .arg(removed)
                     .arg(table));
    return true;
}

} // namespace

bool QVRemoveDuplicateRows(SQLite::Database &db)
{
    // repairTable stands left of the &&, so it runs for each table even after one has failed.
    bool allRepaired = true;
    for (const KeyedTable &keyed : kKeyedTables)
        allRepaired = repairTable(db, keyed) && allRepaired;
    return allRepaired;
}
