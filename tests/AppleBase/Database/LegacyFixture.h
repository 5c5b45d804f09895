#pragma once

// A small older single-user database, laid out as the previous versions left it at a given
// schema version, with a few pending changes in its older pending-change table.

#include "DatabaseTestFixture.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace LegacyFixture {

// The pending changes the older table holds: an update recorded before the creations.
struct PendingChange
{
    int opType;
    int itemType;
    const char *itemId;
    const char *extraId;   // nullptr for NULL
    const char *data;      // nullptr for NULL
};
inline constexpr PendingChange kPendingChanges[] = {
    {100, 50, "TASK-1", nullptr, nullptr},
    {1, 40, "PROJECT-1", nullptr, nullptr},
    {730, 50, "TASK-1", "", "{\"objects\":[\"TASK-1\"]}"},
    {1, 50, "TASK-1", nullptr, nullptr},
    {600, 50, "TASK-1", "20240105", "done"},
};

inline void bindText(SQLite::Statement &statement, int index, const char *text)
{
    if (text)
        statement.bind(index, text);
    else
        statement.bind(index);
}

// The rows the operation-log table should hold once they are carried over (creations first),
// as "ZOPTYPE|ZITEMTYPE|ZITEMID|ZEXTRAID|zdata" with NULL as "<null>"; the payloads only when the
// older table had them.
inline QStringList convertedChanges(bool withPayload)
{
    return {
        QStringLiteral("1|40|PROJECT-1|<null>|<null>"),
        QStringLiteral("1|50|TASK-1|<null>|<null>"),
        QStringLiteral("100|50|TASK-1|<null>|<null>"),
        withPayload ? QStringLiteral("730|50|TASK-1||{\"objects\":[\"TASK-1\"]}") : QStringLiteral("730|50|TASK-1||<null>"),
        withPayload ? QStringLiteral("600|50|TASK-1|20240105|done") : QStringLiteral("600|50|TASK-1|20240105|<null>"),
    };
}

// Writes the file at `path` as it stood at `version`. Version 0 stands for a file whose
// metadata table has no row at all. Without `payloadColumn` the older pending-change table
// has no ZDATA column.
inline void create(const QString &path, int version, bool payloadColumn = true)
{
    QFile::remove(path);
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER)");
    db.exec("INSERT INTO Z_PRIMARYKEY VALUES (1, 'Task', 0, 1), (2, 'Project', 0, 1), (3, 'Box', 0, 1)");
    db.exec("CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, ZUUID VARCHAR(255), Z_PLIST BLOB)");
    if (version > 0) {
        SQLite::Statement row(db, "INSERT INTO Z_METADATA (Z_VERSION, ZUUID) VALUES (?, 'QUORVA')");
        row.bind(1, version);
        row.exec();
    }
    db.exec("CREATE TABLE ZTASK (Z_PK INTEGER PRIMARY KEY, ZREMOTEID VARCHAR, ZTITLE VARCHAR, ZREPEATNO VARCHAR,"
            " ZCREATED TIMESTAMP)");
    db.exec("INSERT INTO ZTASK (ZREMOTEID, ZTITLE, ZCREATED) VALUES ('TASK-1', 'Call the bank', 103.0)");
    db.exec("CREATE TABLE ZPROJECT (Z_PK INTEGER PRIMARY KEY, ZREMOTEID VARCHAR, ZNAME VARCHAR)");
    db.exec("INSERT INTO ZPROJECT (ZREMOTEID, ZNAME) VALUES ('PROJECT-1', 'House')");
    db.exec("CREATE TABLE ZBOX (Z_PK INTEGER PRIMARY KEY, ZREMOTEID VARCHAR, ZTYPE VARCHAR, ZNAME VARCHAR)");
    db.exec("INSERT INTO ZBOX (ZREMOTEID, ZTYPE, ZNAME) VALUES ('BOX-1', 'inbox', 'Inbox')");
    db.exec(std::string("CREATE TABLE zoperations (Z_PK INTEGER PRIMARY KEY, ZOPTYPE INTEGER, ZITEMTYPE INTEGER,"
                        " ZITEMID VARCHAR, ZEXTRAID VARCHAR, ZCREATED TIMESTAMP")
            + (payloadColumn ? ", ZDATA VARCHAR)" : ")"));
    for (const PendingChange &change : kPendingChanges) {
        SQLite::Statement insert(db, payloadColumn ? "INSERT INTO zoperations (ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID,"
                                                     " ZCREATED, ZDATA) VALUES (?, ?, ?, ?, 100.0, ?)"
                                                   : "INSERT INTO zoperations (ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID,"
                                                     " ZCREATED) VALUES (?, ?, ?, ?, 100.0)");
        insert.bind(1, change.opType);
        insert.bind(2, change.itemType);
        bindText(insert, 3, change.itemId);
        bindText(insert, 4, change.extraId);
        if (payloadColumn)
            bindText(insert, 5, change.data);
        insert.exec();
    }

    if (version >= 323) {
        db.exec("CREATE TABLE ZTASKCOMMENT (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZREMOTEID VARCHAR, ZTASK_ID VARCHAR,"
                " ZCONTENT VARCHAR)");
        db.exec("INSERT INTO Z_PRIMARYKEY VALUES (17, 'TaskComment', 0, 0)");
    }
    if (version >= 328) {
        db.exec("CREATE TABLE ZOperationLogs (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZOpType INTEGER,"
                " ZItemType INTEGER, ZItemId VARCHAR, ZExtraId VARCHAR, ZCreated timestamp)");
        db.exec("INSERT INTO ZOperationLogs (ZOpType, ZItemType, ZItemId, ZCreated) VALUES (100, 40, 'PROJECT-1', 200.0)");
    }
    if (version >= 331) {
        db.exec("CREATE TABLE ZGoal (z_pk INTEGER PRIMARY KEY AUTOINCREMENT, ztitle varchar, zremoteId varchar)");
        db.exec("ALTER TABLE ZTASK ADD COLUMN ZGOAL_ID VARCHAR");
        db.exec("ALTER TABLE ZTASK ADD COLUMN ZGOAL VARCHAR");
        db.exec("ALTER TABLE ZPROJECT ADD COLUMN ZGOAL_ID VARCHAR");
        db.exec("ALTER TABLE ZPROJECT ADD COLUMN ZGOAL VARCHAR");
        db.exec("CREATE TABLE ZSubTask (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZREMOTEID VARCHAR, ZTITLE VARCHAR)");
    }
    if (version >= 332)
        db.exec("ALTER TABLE ZBOX ADD COLUMN ZDELETED TIMESTAMP");
}

// Everything the file holds: each schema entry and each table's rows, in name order, one line
// each (columns joined by "|", NULL as "<null>").
inline QStringList dump(const QString &path)
{
    QStringList lines =
        DatabaseTest::queryPlain(path, QStringLiteral("select type, name, sql from sqlite_master order by name"));
    const QStringList tables = DatabaseTest::queryPlain(
        path, QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
    for (const QString &table : tables) {
        const QStringList rows =
            DatabaseTest::queryPlain(path, QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        for (const QString &row : rows)
            lines << table + QLatin1Char('|') + row;
    }
    return lines;
}

} // namespace LegacyFixture
