#include "QVStoreTemplate.h"

#include "QVDBSyncCursor.h"
#include "QVDBTransaction.h"
#include "QVLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <QFile>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

const QString QVStoreTemplatePath = QStringLiteral(":/database/Quorva.sqlite");

namespace {

// The schema name the template is attached under while an older file is brought up to it.
constexpr char kTemplateSchema[] = "quorva_template";

// Puts a copy of the template in place of the (in-memory) schema `schema` of `handle`.
bool loadTemplate(sqlite3 *handle, const char *schema)
{
    QFile file(QVStoreTemplatePath);
    if (!file.open(QIODevice::ReadOnly)) {
        QVLogError(QStringLiteral("cannot read the template database %1").arg(QVStoreTemplatePath));
        return false;
    }
    const QByteArray bytes = file.readAll();
    auto *buffer = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(bytes.size())));
    if (!buffer)
        return false;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    // SQLite owns the buffer from here, whatever the outcome.
    const int resultCode = sqlite3_deserialize(handle, schema, buffer, bytes.size(), bytes.size(),
                                               SQLITE_DESERIALIZE_FREEONCLOSE);
    if (resultCode != SQLITE_OK) {
        QVLogError(QStringLiteral("cannot load the template database: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle))));
        return false;
    }
    return true;
}

struct SchemaItem
{
    QString name;
    QString table;
    QString sql;
};

// The template's tables or indexes ("table", "index") with the statements that made them.
QList<SchemaItem> templateItems(SQLite::Database &db, const QString &type)
{
    QList<SchemaItem> items;
    std::unique_ptr<QVResultSet> rows = SQLiteManager::executeQuery(
        db,
        QStringLiteral("select name, tbl_name, sql from %1.sqlite_master where type = ? and sql is not null "
                       "and name not like 'sqlite~_%' escape '~' order by rowid")
            .arg(QLatin1String(kTemplateSchema)),
        {type});
    while (rows && rows->next())
        items.append({rows->stringForColumnIndex(0), rows->stringForColumnIndex(1), rows->stringForColumnIndex(2)});
    return items;
}

QSet<QString> mainNames(SQLite::Database &db, const QString &type)
{
    QSet<QString> names;
    std::unique_ptr<QVResultSet> rows =
        SQLiteManager::executeQuery(db, QStringLiteral("select upper(name) from main.sqlite_master where type = ?"), {type});
    while (rows && rows->next())
        names.insert(rows->stringForColumnIndex(0));
    return names;
}

// The columns (name, declared type) of a table of `schema`.
QList<QPair<QString, QString>> columnsOf(SQLite::Database &db, const QString &table, const QString &schema)
{
    QList<QPair<QString, QString>> columns;
    std::unique_ptr<QVResultSet> rows =
        SQLiteManager::executeQuery(db, QStringLiteral("select name, type from pragma_table_info(?, ?)"), {table, schema});
    while (rows && rows->next())
        columns.append({rows->stringForColumnIndex(0), rows->stringForColumnIndex(1)});
    return columns;
}

// Whether a table of the template holds the service's objects: its rows carry their sequence
// number (the store's copy of the cursor is no such table).
bool holdsSyncedObjects(SQLite::Database &db, const QString &table)
{
    if (table.compare(QStringLiteral("ZSYNCCURSOR"), Qt::CaseInsensitive) == 0)
        return false;
    const auto columns = columnsOf(db, table, QLatin1String(kTemplateSchema));
    return std::any_of(columns.cbegin(), columns.cend(), [](const QPair<QString, QString> &column) {
        return column.first.compare(QStringLiteral("ZUSN"), Qt::CaseInsensitive) == 0;
    });
}

// The statements that bring the file up to the template, and what they add, for the log. A table
// of synced objects made here is empty while the cursor is past its objects: the store's copy of
// the cursor goes to 0, so that the next pass pulls everything again (a copy the store holds
// already changes nothing).
bool addMissing(SQLite::Database &db, QStringList &added, bool &pullAgain)
{
    const QSet<QString> tables = mainNames(db, QStringLiteral("table"));
    const QSet<QString> indexes = mainNames(db, QStringLiteral("index"));
    QSet<QString> made;
    const QList<SchemaItem> templateTables = templateItems(db, QStringLiteral("table"));
    if (templateTables.isEmpty())
        return false;
    for (const SchemaItem &table : templateTables) {
        if (tables.contains(table.name.toUpper())) {
            QSet<QString> present;
            for (const auto &column : columnsOf(db, table.name, QStringLiteral("main")))
                present.insert(column.first.toUpper());
            for (const auto &column : columnsOf(db, table.name, QLatin1String(kTemplateSchema))) {
                if (present.contains(column.first.toUpper()))
                    continue;
                // Names and types come from the template compiled into the program.
                if (!SQLiteManager::executeUpdate(db, QStringLiteral("alter table main.%1 add column %2 %3")
                                                          .arg(table.name, column.first, column.second)))
                    return false;
                added << QStringLiteral("%1.%2").arg(table.name, column.first);
            }
            continue;
        }
        // Unqualified, the template's statement makes the table in the file.
        if (!SQLiteManager::executeUpdate(db, table.sql))
            return false;
        made.insert(table.name.toUpper());
        added << table.name;
        pullAgain = pullAgain || holdsSyncedObjects(db, table.name);
    }
    for (const SchemaItem &index : templateItems(db, QStringLiteral("index"))) {
        if (made.contains(index.table.toUpper()) && !indexes.contains(index.name.toUpper())
            && !SQLiteManager::executeUpdate(db, index.sql))
            return false;
    }
    return !pullAgain || QVDBSyncCursor().setStoredUsn(0);
}

} // namespace

bool QVAddMissingTemplateSchema(SQLite::Database &db)
{
    if (!SQLiteManager::executeUpdate(db, QStringLiteral("attach database ':memory:' as %1").arg(QLatin1String(kTemplateSchema))))
        return false;
    QStringList added;
    bool pullAgain = false;
    bool bRetCode = loadTemplate(db.getHandle(), kTemplateSchema);
    if (bRetCode) {
        QVDBTransaction transaction(db);
        bRetCode = transaction.isActive() && addMissing(db, added, pullAgain);
        bRetCode = bRetCode ? transaction.commit() : (transaction.rollback(), false);
    }
    // Kept statements may name the template's tables: they go before it does.
    SQLiteManager::sharedInstance().clearStatementCache();
    SQLiteManager::executeUpdate(db, QStringLiteral("detach database %1").arg(QLatin1String(kTemplateSchema)));
    if (!bRetCode) {
        QVLogError(QStringLiteral("The store could not be brought up to the template: it is used as it is"));
        return false;
    }
    if (!added.isEmpty())
        QVLogInfo(QStringLiteral("The store was brought up to the template: added %1%2")
                      .arg(added.join(QStringLiteral(", ")),
                           pullAgain ? QStringLiteral("; the next pass pulls everything again") : QString()));
    return true;
}
