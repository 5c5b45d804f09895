/*
 * Runs the schema upgrade on database files made for each test and checks the result from outside,
 * through fresh connections, dumps and log text. Older files must reach version 332 with their
 * pending changes carried over, and current or newer ones must stay as they are. Failed or
 * malformed upgrades must answer false and leave the file unchanged. The last test calls the
 * conversion of pending changes directly. Throughout, the upgrading connection is closed before
 * the file is examined, and the clock is fixed so that recorded times can be compared.
 */
#include "DatabaseTestFixture.h"
#include "LegacyFixture.h"
#include "QVDate.h"
#include "QVOperationLegacyUpgrade.h"
#include "QVV2DBSchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr double kNow = 1700000000.5;

QString newFilePath()
{
    // Only a name is made here, not a file. The random part keeps data rows and tests from meeting
    // each other's files.
    return QDir(QuorvaTest::homeDirectory())
        .filePath(QStringLiteral("legacy-%1.sqlite").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

std::unique_ptr<SQLite::Database> openFile(const QString &path)
{
    // Without OPEN_CREATE a missing file raises an exception instead of quietly becoming a new,
    // empty database.
    return std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
}

QStringList query(const QString &path, const char *sql)
{
    return DatabaseTest::queryPlain(path, QString::fromUtf8(sql));
}

QStringList columnsOf(const QString &path, const QString &table)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, "select name from pragma_table_info(?)");
    statement.bind(1, table.toStdString());
    QStringList names;
    while (statement.executeStep())
        names << QString::fromUtf8(statement.getColumn(0).getText()).toUpper();
    return names;
}

// An authorizer that refuses one kind of access to one table, as a locked-down or damaged file
// would refuse it.
struct Refusal
{
    // An SQLite authorizer action code, such as SQLITE_INSERT or SQLITE_READ; for these two the
    // callback's next argument is the table name.
    int action;
    QByteArray table;
};

int refuseAccess(void *userData, int action, const char *table, const char *, const char *, const char *)
{
    const auto *refusal = static_cast<const Refusal *>(userData);
    // SQLite passes a null table argument for some actions, so it is tested before the comparison.
    // Case is ignored because SQLite table names ignore it too. The answer SQLITE_DENY makes
    // preparing the statement fail, so the refused access never starts to run.
    if (action == refusal->action && table && qstricmp(table, refusal->table.constData()) == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

class tst_QVV2DBSchemaUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QuorvaTest::restartLog();
        // The conversion stamps its rows with the current time, which upgradesOlderFile compares
        // with kNow.
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(kNow));
    }

    void upgradesOlderFile_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("payloadColumn");
        QTest::addColumn<bool>("converts");

        // Version 0 stands for a file without a version row, which is treated as old enough to
        // convert. The pending changes are converted for 322 and 327, while files at 330 and 331
        // already hold an operation log that must survive.
        QTest::newRow("no metadata row") << 0 << false << true;
        QTest::newRow("322") << 322 << true << true;
        QTest::newRow("327") << 327 << true << true;
        QTest::newRow("330") << 330 << true << false;
        QTest::newRow("331") << 331 << true << false;
    }

    // Every due step and the conversion, and a second run that changes nothing.
    void upgradesOlderFile()
    {
        QFETCH(int, version);
        QFETCH(bool, payloadColumn);
        QFETCH(bool, converts);

        const QString path = newFilePath();
        LegacyFixture::create(path, version, payloadColumn);
        // Older versions skip this query and leave the list empty. That does no harm, because the
        // list is compared only for rows that don't convert, and those start at 330.
        const QStringList operationLogBefore =
            version >= 328 ? query(path, "select * from ZOperationLogs order by z_pk") : QStringList();

        QuorvaTest::LogMark mark;
        {
            // The inner block closes this connection before the checks below open their own on the
            // same file.
            auto db = openFile(path);
            QVERIFY(QVV2DBSchemaUpgrade::upgradeDatabaseSchema(*db));
        }
        const QString logged = mark.newText();
        QVERIFY(logged.contains(QLatin1String("[INFO]")));
        QVERIFY(logged.contains(QLatin1String("Try upgrade local database to schema version 332")));
        // Expected for 330 and 331 as well, where there are no older changes to carry over.
        QVERIFY(logged.contains(QLatin1String("Local data successfully migrated")));
        QVERIFY(logged.contains(QLatin1String("Successfully upgraded local database to schema version 332")));

        // The version is recorded in the marked row; a file without one keeps having none.
        QCOMPARE(query(path, "select Z_VERSION from Z_METADATA"),
                 version == 0 ? QStringList() : QStringList{QStringLiteral("332")});

        // The tables and columns of version 332.
        for (const char *table : {"ZTASKCOMMENT", "ZOPERATIONLOGS", "ZGOAL", "ZSUBTASK"})
            QCOMPARE(query(path, QStringLiteral("select count(*) from sqlite_master where type = 'table' and upper(name) = '%1'")
                                     .arg(QLatin1String(table)).toUtf8().constData()),
                     QStringList{QStringLiteral("1")});
        QVERIFY(columnsOf(path, QStringLiteral("ZTASK")).contains(QStringLiteral("ZGOAL_ID")));
        QVERIFY(columnsOf(path, QStringLiteral("ZTASK")).contains(QStringLiteral("ZGOAL")));
        QVERIFY(columnsOf(path, QStringLiteral("ZPROJECT")).contains(QStringLiteral("ZGOAL_ID")));
        QVERIFY(columnsOf(path, QStringLiteral("ZPROJECT")).contains(QStringLiteral("ZGOAL")));
        QVERIFY(columnsOf(path, QStringLiteral("ZBOX")).contains(QStringLiteral("ZDELETED")));
        // The comparison is with the whole result, so a second row for entity 17 would fail it
        // too.
        QCOMPARE(query(path, "select z_name, z_super, z_max from z_primarykey where z_ent = 17"),
                 QStringList{QStringLiteral("TaskComment|0|0")});

        if (converts) {
            // Creations first, payloads kept where the older table had them, recorded now.
            QCOMPARE(query(path, "select ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID, zdata from ZOperationLogs order by z_pk"),
                     LegacyFixture::convertedChanges(payloadColumn));
            // With distinct, a single value proves that all converted rows carry the same fixed
            // time.
            QCOMPARE(query(path, "select distinct ZCREATED from ZOperationLogs"),
                     QStringList{QString::number(kNow, 'f', 1)});
        } else {
            QCOMPARE(query(path, "select * from ZOperationLogs order by z_pk"), operationLogBefore);
            QVERIFY(!columnsOf(path, QStringLiteral("ZOperationLogs")).contains(QStringLiteral("ZDATA")));
        }

        // A file without a version row still has none after the first run, so nothing recorded
        // there tells the second run that the work is done. The steps themselves must therefore
        // bear being repeated.
        const QStringList afterFirstRun = LegacyFixture::dump(path);
        {
            auto db = openFile(path);
            QVERIFY(QVV2DBSchemaUpgrade::upgradeDatabaseSchema(*db));
        }
        QCOMPARE(LegacyFixture::dump(path), afterFirstRun);
    }

    void leavesCurrentFileAlone_data()
    {
        QTest::addColumn<int>("version");
        // A version above 332 must not be lowered. Both rows expect the answer true, no log text
        // and an identical dump.
        QTest::newRow("332") << 332;
        QTest::newRow("above") << 400;
    }

    void leavesCurrentFileAlone()
    {
        QFETCH(int, version);
        const QString path = newFilePath();
        LegacyFixture::create(path, version);
        const QStringList before = LegacyFixture::dump(path);

        QuorvaTest::LogMark mark;
        {
            auto db = openFile(path);
            QVERIFY(QVV2DBSchemaUpgrade::upgradeDatabaseSchema(*db));
        }
        QCOMPARE(mark.newText(), QString());
        QCOMPARE(LegacyFixture::dump(path), before);
    }

    // A conversion that cannot store a pending change fails the upgrade: nothing of it stays,
    // the version is not recorded, and the next attempt carries everything over.
    void failedConversionKeepsFileAsItWas()
    {
        const QString path = newFilePath();
        LegacyFixture::create(path, 322);
        const QStringList before = LegacyFixture::dump(path);

        QuorvaTest::LogMark mark;
        {
            auto db = openFile(path);
            // SQLite keeps just the address of this object, so it must live as long as the
            // authorizer is set. The authorizer is removed before the block ends, because the
            // object is destroyed before the connection.
            Refusal refusal{SQLITE_INSERT, "ZOperationLogs"};
            sqlite3_set_authorizer(db->getHandle(), refuseAccess, &refusal);
            QVERIFY(!QVV2DBSchemaUpgrade::upgradeDatabaseSchema(*db));
            sqlite3_set_authorizer(db->getHandle(), nullptr, nullptr);
        }
        const QString logged = mark.newText();
        QVERIFY(logged.contains(QLatin1String("[ERROR]")));
        QVERIFY(logged.contains(QLatin1String("Migrate local data failed.")));
        QVERIFY(!logged.contains(QLatin1String("Successfully upgraded")));
        QCOMPARE(LegacyFixture::dump(path), before);

        {
            // The new connection has no authorizer. That the payloads arrive now shows that the
            // failed attempt left the older table in place.
            auto db = openFile(path);
            QVERIFY(QVV2DBSchemaUpgrade::upgradeDatabaseSchema(*db));
        }
        QCOMPARE(query(path, "select Z_VERSION from Z_METADATA"), QStringList{QStringLiteral("332")});
        QCOMPARE(query(path, "select ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID, zdata from ZOperationLogs order by z_pk"),
                 LegacyFixture::convertedChanges(true));
    }

    void malformedFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("statements");

        // SQLite doesn't read the content when it opens a file, so openFile succeeds and the error
        // appears inside the upgrade, at its first statement.
        QTest::newRow("not a database") << QByteArray("This is not an SQLite file at all.\n").repeated(200)
                                         << QStringList();
        // To SQLite a file of zero bytes is a valid database without tables, so what fails here is
        // the missing schema, not the file format.
        QTest::newRow("empty file") << QByteArray() << QStringList();
        // This file and the next hold the same single table. What differs is the recorded version,
        // 300 or 331, and with it the steps that are still due.
        QTest::newRow("no key table")
            << QByteArray()
            << QStringList{QStringLiteral("CREATE TABLE Z_METADATA (Z_VERSION INTEGER, ZUUID VARCHAR)"),
                           QStringLiteral("INSERT INTO Z_METADATA VALUES (300, 'QUORVA')")};
        QTest::newRow("no box table")
            << QByteArray()
            << QStringList{QStringLiteral("CREATE TABLE Z_METADATA (Z_VERSION INTEGER, ZUUID VARCHAR)"),
                           QStringLiteral("INSERT INTO Z_METADATA VALUES (331, 'QUORVA')")};
        // A column type in SQLite is only a preference, so an INTEGER column keeps this text as
        // text. Read as an integer it would give 0, the number this test class uses for a file
        // without a version row.
        QTest::newRow("version is text")
            << QByteArray()
            << QStringList{QStringLiteral("CREATE TABLE Z_METADATA (Z_VERSION INTEGER, ZUUID VARCHAR)"),
                           QStringLiteral("INSERT INTO Z_METADATA VALUES ('three hundred', 'QUORVA')")};
    }

    // Nothing crashes and nothing is written: the answer is false.
    void malformedFileIsRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, statements);

        const QString path = newFilePath();
        {
            // The file has to exist even when the content is empty, because the connections below
            // open without OPEN_CREATE. Leaving the block closes it, so its content is on disk
            // before SQLite looks at it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        if (!statements.isEmpty()) {
            SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
            for (const QString &statement : std::as_const(statements))
                db.exec(statement.toStdString());
        }
        // The raw bytes are compared, since a file that is no database can't be dumped through
        // SQL. It is closed during the upgrade and opened again afterwards, which starts reading
        // from the beginning.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        QuorvaTest::LogMark mark;
        {
            auto db = openFile(path);
            QVERIFY(!QVV2DBSchemaUpgrade::upgradeDatabaseSchema(*db));
        }
        QVERIFY(mark.newText().contains(QLatin1String("Err ")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void conversion_data()
    {
        // The statements in setUp run in order on a new file. When refuseReading is set, an
        // authorizer blocks the older table, and rows is what the operation log must hold at the
        // end.
        QTest::addColumn<QStringList>("setUp");
        QTest::addColumn<bool>("refuseReading");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QStringList>("rows");

        const QString operationLog = QStringLiteral(
            "CREATE TABLE ZOperationLogs (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZOpType INTEGER,"
            " ZItemType INTEGER, ZItemId VARCHAR, ZExtraId VARCHAR, ZCreated timestamp)");
        const QString oldTable = QStringLiteral(
            "CREATE TABLE zoperations (Z_PK INTEGER PRIMARY KEY, ZOPTYPE INTEGER, ZITEMTYPE INTEGER,"
            " ZITEMID VARCHAR, ZEXTRAID VARCHAR)");
        // The order is deliberately not the expected one: types 100, 1, 200 go in and 1, 100, 200
        // come out, so the creation of CONTEXT-1 precedes its other change.
        const QString changes = QStringLiteral(
            "INSERT INTO zoperations (ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID) VALUES"
            " (100, 20, 'CONTEXT-1', NULL), (1, 20, 'CONTEXT-1', NULL), (200, 10, 'TAG-1', NULL)");

        // Having no older table means there is nothing to convert, which counts as success.
        QTest::newRow("no older table") << QStringList{operationLog} << false << true << QStringList();
        // The added change has an empty item id. It is dropped without failing the conversion, so
        // three of the four changes arrive.
        QTest::newRow("change without item id is left out")
            << QStringList{operationLog, oldTable, changes,
                           QStringLiteral("INSERT INTO zoperations (ZOPTYPE, ZITEMTYPE, ZITEMID) VALUES (100, 50, '')")}
            << false << true
            << QStringList{QStringLiteral("1|20|CONTEXT-1|<null>"), QStringLiteral("100|20|CONTEXT-1|<null>"),
                           QStringLiteral("200|10|TAG-1|<null>")};
        // TAG-1 comes last in the converted order, so the two CONTEXT-1 rows go before it.
        // RAISE(ABORT) undoes just the statement that set it off; rows from earlier statements
        // disappear only if the conversion rolls back.
        QTest::newRow("refused insert undoes the copy")
            << QStringList{operationLog, oldTable, changes,
                           QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ZOperationLogs WHEN NEW.ZItemId = 'TAG-1'"
                                          " BEGIN SELECT RAISE(ABORT, 'refused'); END")}
            << false << false << QStringList();
        // A table that exists but can't be read must give false, unlike a missing one, or the
        // pending changes would be taken for none.
        QTest::newRow("unreadable older table")
            << QStringList{operationLog, oldTable, changes} << true << false << QStringList();
        QTest::newRow("no operation-log table") << QStringList{oldTable, changes} << false << false << QStringList();
    }

    void conversion()
    {
        QFETCH(QStringList, setUp);
        QFETCH(bool, refuseReading);
        QFETCH(bool, expected);
        QFETCH(QStringList, rows);

        const QString path = newFilePath();
        // The file doesn't exist yet, hence OPEN_CREATE. The pointer allows the connection to be
        // closed before the rows are queried.
        auto db = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const QString &statement : std::as_const(setUp))
            db->exec(statement.toStdString());

        Refusal refusal{SQLITE_READ, "zoperations"};
        if (refuseReading)
            sqlite3_set_authorizer(db->getHandle(), refuseAccess, &refusal);
        QCOMPARE(QVOperationLegacyUpgrade::onUpgradeOperationsDBBefore327(*db), expected);
        sqlite3_set_authorizer(db->getHandle(), nullptr, nullptr);
        // SQLite turns autocommit off between BEGIN and the end of the transaction, so a non-zero
        // value shows that the failing cases ended theirs as well.
        QVERIFY(sqlite3_get_autocommit(db->getHandle()) != 0);   // no transaction left open
        db.reset();

        // The case without an operation log creates the older table first, so this test skips a
        // query that would have no table to read.
        if (setUp.first().startsWith(QLatin1String("CREATE TABLE ZOperationLogs")))
            QCOMPARE(query(path, "select ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID from ZOperationLogs order by z_pk"), rows);
    }
};

QUORVA_TEST_MAIN(tst_QVV2DBSchemaUpgrade)
#include "tst_QVV2DBSchemaUpgrade.moc"
