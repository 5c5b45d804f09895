/*
 * Drives QVV2LocalDataMigrate with an older SQLite file and a fresh user database, and checks what
 * a migration carries over, when it is due and what a failure leaves behind. A typical test builds
 * the older file at db1_0Path(), sets the previous user's defaults, runs the migration and
 * compares the user's operation log or a dump of the user's tables with what it expects. The tests
 * share process-wide state: the user defaults, the property list instance, the current database,
 * the migrator's open connection and the clock. init() and cleanup() reset that state around the
 * tests, so the tests do not depend on their order.
 */
#include "../Database/OlderDatabaseFixture.h"
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"
#include "UserFolderTestHelpers.h"

#include "QVKeys.h"
#include "QVPropertyList.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"
#include "QVV2LocalDataMigrate.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// User defaults keys from which the migration learns who was signed in before and that user's sync
// choice. They are written out as literals here, so the tests set them without going through the
// migrator.
const QString kPreviousUserId = QStringLiteral("quorva_userinfo_userid");
const QString kPreviousUserEmail = QStringLiteral("quorva_userinfo_username");
const QString kPreviousAutoSync = QStringLiteral("quorva_auto_sync_takes_place");

QVUserDefaults &defaults()
{
    return QVUserDefaults::standardUserDefaults();
}

// Sets the key to the value, or removes it for an invalid value.
void setDefault(const QString &key, const QVariant &value)
{
    defaults().setObject(value, key);
}

using OlderDatabase::run;

// The pending changes of the older file used below: "optype|itemtype|itemid|extraid|created".
struct Pending
{
    // In the tests below 1 marks a creation, and 600 comes with an extraId that selects one
    // instance of a repeating task.
    int opType;
    int itemType;
    // May be nullptr too: replaysPageAfterPage() adds the row that way and sets the id afterwards.
    const char *itemId;
    const char *extraId;   // nullptr for NULL
    // Seconds since 1970. A task without dates of its own gets this time, as T-1 does with
    // 1600000002.
    double created;
};

// One object of every kind the migration carries over, with its pending changes: creations,
// a change of a task instance, a kind that is never carried over (a contact) and an object that
// is gone from the file.
constexpr Pending kEveryKind[] = {
    {1, 40, "P-1", nullptr, 1600000001},  {1, 50, "T-1", nullptr, 1600000002},
    {600, 50, "T-1", "20240105", 1600000003}, {1, 1, "F-1", nullptr, 1600000004},
    {1, 10, "TAG-1", nullptr, 1600000005}, {1, 20, "C-1", nullptr, 1600000006},
    {1, 25, "G-1", nullptr, 1600000007},  {1, 27, "S-1", nullptr, 1600000008},
    {1, 70, "CM-1", nullptr, 1600000009}, {1, 30, "CONTACT-1", nullptr, 1600000010},
    {100, 50, "T-GONE", nullptr, 1600000011}, {100, 40, "P-1", nullptr, 1600000012},
};

// The user's operation log the replay of kEveryKind leaves: "optype|itemtype|itemid|extraid".
const QStringList kEveryKindReplayed{
    "1|40|P-1|<null>",        "1|50|T-1|<null>",  "600|50|T-1|20240105", "1|2|F-1|<null>",
    "1|10|TAG-1|<null>",      "1|20|C-1|<null>",  "1|25|G-1|<null>",     "1|27|S-1|<null>",
    "1|70|CM-1|<null>",       "100|40|P-1|<null>",
};

// Names no Z_PK, so SQLite numbers the rows in the order they are added. The tests rely on that
// order for the replay, and replaysPageAfterPage() also relies on the numbers starting at 1.
void addPending(SQLite::Database &db, const Pending &change)
{
    // A nullptr extraId becomes an invalid QVariant and so NULL, which the log dumps show as
    // <null>.
    run(db, "INSERT INTO ZOperationLogs (ZOpType, ZItemType, ZItemId, ZExtraId, ZCreated) VALUES (?, ?, ?, ?, ?)",
        {change.opType, change.itemType, QString::fromUtf8(change.itemId),
         change.extraId ? QVariant(QString::fromUtf8(change.extraId)) : QVariant(), change.created});
}

// The older file with one object of every kind and the pending changes of kEveryKind.
void fillEveryKind(const QString &path)
{
    // The file has to be created first, because OPEN_READWRITE without OPEN_CREATE does not make
    // one.
    OlderDatabase::create(path);
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
    // The creation date differs on purpose from the time of the change, 1600000001, so that a test
    // can tell which of the two the migrated project received.
    run(db, "INSERT INTO ZPROJECT (ZREMOTEID, ZNAME, ZCREATED) VALUES ('P-1', 'House', 1500000000)");
    // Without dates of its own: it takes those of its change. Monthly on the 31st from April.
    run(db, "INSERT INTO ZTASK (Z_PK, ZREMOTEID, ZTITLE, ZATTRIBUTE, ZSTARTAT, ZREPEATER, ZPROJECT_ID, ZTAGS)"
            " VALUES (1, 'T-1', 'Pay rent', 'plan', ?, 1, 'P-1', ?)",
        {QuorvaTest::localSeconds(2024, 4, 2), OlderDatabase::archive({QStringLiteral("bills")})});
    // Inserted without a column list, so the number and order of the values must match the table.
    // The key 1 is the one that ZREPEATER of T-1 refers to.
    run(db, "INSERT INTO ZREPEATER VALUES (1, 'monthly', 1, NULL, NULL, NULL, '31', NULL)");
    // A second row with the same remote id but a ZREPEATNO is one instance of the repeating task.
    // The pending change with extraId 20240105 has to find this row and not the task itself.
    run(db, "INSERT INTO ZTASK (ZREMOTEID, ZTITLE, ZREPEATNO, ZCREATED, ZUPDATED, ZCOMPLETED) VALUES"
            " ('T-1', 'Pay rent', '20240105', 1600000000, 1600000000, 1600000003)");
    // Reminders refer to the task's Z_PK and not to its remote id, which is why the first task row
    // sets Z_PK to 1 explicitly.
    run(db, "INSERT INTO ZREMINDER (ZTASK, ZID, ZMODE, ZTIME, ZVIEW, ZSENT) VALUES (1, 'R-1', 'popup', 60,"
            " 'relative', 0)");
    // The filter keeps its criteria in a row of their own, tied to it by zboxcondition = 1.
    // Dropping this table is one of the damages tested below.
    run(db, "INSERT INTO ZBOXCONDITION (Z_PK, ZSTATUS, ZTAGS) VALUES (1, 'uncompleted', ?)",
        {OlderDatabase::archive({QStringLiteral("bills")})});
    run(db, "INSERT INTO ZBOX (ZREMOTEID, ZTYPE, ZNAME, zboxcondition) VALUES ('F-1', 'user', 'Bills', 1)");
    run(db, "INSERT INTO ZTAG (ZREMOTEID, ZNAME, ZCREATED) VALUES ('TAG-1', 'bills', 1400000000)");
    run(db, "INSERT INTO ZCONTEXT (ZREMOTEID, ZNAME, ZCREATED) VALUES ('C-1', 'Home', 1400000000)");
    run(db, "INSERT INTO ZGoal (zremoteId, ztitle, zcreated) VALUES ('G-1', 'Move out', 1400000000)");
    // Unlike the reminder, the subtask and the comment point to their task by remote id.
    run(db, "INSERT INTO ZSubTask (ZREMOTEID, ZTASK_ID, ZTITLE, ZCREATED) VALUES ('S-1', 'T-1', 'Find the IBAN',"
            " 1400000000)");
    run(db, "INSERT INTO ZTASKCOMMENT (ZREMOTEID, ZTASK_ID, ZCONTENT, ZCREATED) VALUES ('CM-1', 'T-1', 'paid twice?',"
            " 1400000000)");
    // Added last and in array order. Of the 12 changes 10 reach the user's log: CONTACT-1 and
    // T-GONE drop out, and F-1 changes its item type from 1 to 2.
    for (const Pending &change : kEveryKind)
        addPending(db, change);
}

// Sorted by Z_PK, so comparing the result with a list checks the order of the replay as well as
// its content.
QStringList userOperationLog(const QString &userPath)
{
    return DatabaseTest::queryPlain(
        userPath, QStringLiteral("select ZOPTYPE, ZITEMTYPE, ZITEMID, ZEXTRAID from ZOperationLogs order by Z_PK"));
}

// Every row of every table of the user's database but its local error reports.
QStringList userStore(const QString &userPath)
{
    QStringList lines;
    // The table names come from the database itself, so a table added later is compared too.
    // ZEXCEPTION is left out because a failed migration adds a row there, which
    // damagedFileChangesNothing() checks separately; sqlite_sequence holds SQLite's own counters
    // and no user data.
    const QStringList tables = DatabaseTest::queryPlain(
        userPath, QStringLiteral("select name from sqlite_master where type = 'table' and name not in "
                                 "('ZEXCEPTION', 'sqlite_sequence') order by name"));
    for (const QString &table : tables) {
        // Sorting by rowid gives two dumps of unchanged data the same order, and the table name in
        // front keeps equal rows of different tables apart.
        for (const QString &row :
             DatabaseTest::queryPlain(userPath, QStringLiteral("select * from \"%1\" order by rowid").arg(table)))
            lines << table + QLatin1Char('|') + row;
    }
    return lines;
}

} // namespace

// Qt Test calls the private slots as tests, with init() before and cleanup() after each run. A
// slot ending in _data fills the table for the test of the same name, which then runs once per
// row.
class tst_QVV2LocalDataMigrate : public QObject
{
    Q_OBJECT

    QString m_userPath;   // the signed-in user's database, its folder the current directory

    // Writes only the defaults. A migration is then due for the id 42 alone, so tests that expect
    // one must sign in with that id; the sync choice 1 should arrive as "wifi".
    void signInPreviousUser()
    {
        setDefault(kPreviousUserId, QStringLiteral("42"));
        setDefault(kPreviousUserEmail, QStringLiteral("ann@example.com"));
        setDefault(kPreviousAutoSync, 1);
    }

private Q_SLOTS:
    // If a check fails here, Qt Test does not run the test that follows.
    void init()
    {
        m_userPath = DatabaseTest::openFreshDatabase();
        QVERIFY(!m_userPath.isEmpty());
        // Drops the settings held in memory, so that a test does not see values of the one before.
        QVPropertyList::sharedInstanceReset();
        // The result is ignored, as there is usually no file to remove.
        QFile::remove(QVV2LocalDataMigrate::db1_0Path());
        // A mark left by an earlier successful migration would make the next one NotDue and hide
        // the previous user.
        for (const QString &key : {QVKeyUpgradeMarkV40, kPreviousUserId, kPreviousUserEmail, kPreviousAutoSync})
            defaults().removeObjectForKey(key);
        // db1_0() hands out the same connection until it is closed, so one left open would still
        // belong to an earlier test's file.
        QVV2LocalDataMigrate::closeDB1_0();
        // Some tests count log lines, so lines of earlier tests must not be among them.
        QuorvaTest::restartLog();
    }
    void cleanup()
    {
        // The connection is closed before its file is removed.
        QVV2LocalDataMigrate::closeDB1_0();
        QFile::remove(QVV2LocalDataMigrate::db1_0Path());
        QVDatabase::replaceCurrent(nullptr);
        // replaysChangesOfTheOldestFiles() fixes the time. Undoing it here also covers a test that
        // returns early at a failed check.
        QVDate::setFixedNow(QVDate());
    }

    // The inputs are QVariants so that an absent key, given as an invalid value, stays distinct
    // from an empty string or false. The id decides: without one the e-mail is not reported
    // either, while an id without e-mail still counts. A true mark hides both.
    void previousUser_data()
    {
        QTest::addColumn<QVariant>("mark");
        QTest::addColumn<QVariant>("userId");
        QTest::addColumn<QVariant>("email");
        QTest::addColumn<QString>("expectedId");      // null: none
        QTest::addColumn<QString>("expectedEmail");   // null: none
        const QVariant none;
        QTest::newRow("not yet migrated") << none << QVariant("42") << QVariant("ann@example.com") << "42"
                                          << "ann@example.com";
        QTest::newRow("mark false") << QVariant(false) << QVariant("42") << QVariant("ann@example.com") << "42"
                                    << "ann@example.com";
        QTest::newRow("an e-mail without id") << none << none << QVariant("ann@example.com") << QString() << QString();
        QTest::newRow("an empty id") << none << QVariant("") << QVariant("ann@example.com") << QString() << QString();
        QTest::newRow("an id without e-mail") << none << QVariant("42") << QVariant("") << "42" << QString();
        QTest::newRow("migrated already") << QVariant(true) << QVariant("42") << QVariant("ann@example.com")
                                          << QString() << QString();
    }
    void previousUser()
    {
        QFETCH(QVariant, mark);
        QFETCH(QVariant, userId);
        QFETCH(QVariant, email);
        QFETCH(QString, expectedId);
        QFETCH(QString, expectedEmail);
        setDefault(QVKeyUpgradeMarkV40, mark);
        setDefault(kPreviousUserId, userId);
        setDefault(kPreviousUserEmail, email);
        QCOMPARE(QVV2LocalDataMigrate::upgradingUserId(), expectedId);
        QCOMPARE(QVV2LocalDataMigrate::upgradingUserEmail(), expectedEmail);
        // An invalid mark converts to false, so an absent mark counts as not upgraded.
        QCOMPARE(QVV2LocalDataMigrate::isUpgraded(), mark.toBool());
    }

    void markIsStored()
    {
        QVERIFY(!QVV2LocalDataMigrate::isUpgraded());
        QVERIFY(QVV2LocalDataMigrate::setUpgraded());
        QVERIFY(QVV2LocalDataMigrate::isUpgraded());
        // Looks the mark up by path through a separate QSettings, which also pins down where it is
        // kept: Quorva/Quorva.conf below XDG_CONFIG_HOME, in INI format.
        QSettings stored(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Quorva/Quorva.conf")),
                         QSettings::IniFormat);
        QVERIFY(stored.value(QVKeyUpgradeMarkV40).toBool());
    }

    // Only the value 1 becomes "wifi"; an absent value, 0 and 2 become "any".
    void autoSyncChoiceMoves_data()
    {
        QTest::addColumn<QVariant>("previous");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QVariant() << "any";
        QTest::newRow("0") << QVariant(0) << "any";
        QTest::newRow("1, Wi-Fi only") << QVariant(1) << "wifi";
        QTest::newRow("2") << QVariant(2) << "any";
    }
    void autoSyncChoiceMoves()
    {
        QFETCH(QVariant, previous);
        QFETCH(QString, expected);
        setDefault(kPreviousAutoSync, previous);
        // Called directly, so it needs neither a previous user nor an older file.
        QVERIFY(QVV2LocalDataMigrate::migrateSettings());
        QVPropertyList::sharedInstanceReset();   // read back from the file
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)
                     ->stringForKey(QVKeyAutoSyncNetWorkCondition),
                 expected);
    }

    void olderDatabaseFile()
    {
        const QString path = QVV2LocalDataMigrate::db1_0Path();
        QCOMPARE(path, QDir(QVStandardPaths::quorvaDirectory()).filePath(QStringLiteral("Quorva.sqlite")));
        QVERIFY(!QVV2LocalDataMigrate::isDB1_0Validate());

        // A folder where the file should be cannot be opened; nothing is kept.
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!QVV2LocalDataMigrate::db1_0());
        QVERIFY(!QuorvaTest::logLines(QStringLiteral("QVLogProcessError(bRetCode)")).isEmpty());
        // The folder has to go before db1_0() can put a file at the same path.
        QVERIFY(QDir(path).removeRecursively());

        // With nothing at the path, db1_0() creates the file; the removal at the end of the test
        // succeeds only because of that.
        SQLite::Database *db = QVV2LocalDataMigrate::db1_0();
        QVERIFY(db);
        QCOMPARE(QVV2LocalDataMigrate::db1_0(), db);   // one connection
        QVERIFY(QVV2LocalDataMigrate::isDB1_0Validate());
        QVV2LocalDataMigrate::closeDB1_0();
        QVERIFY(QFile::remove(path));
    }

    void replaysPendingChangesOfEveryKindOnce()
    {
        fillEveryKind(QVV2LocalDataMigrate::db1_0Path());
        signInPreviousUser();
        // Starting from an empty log, the entries compared below can only come from the replay.
        QVERIFY(userOperationLog(m_userPath).isEmpty());

        QCOMPARE(QVV2LocalDataMigrate::migrateForSignedInUser(QStringLiteral("42")),
                 QVV2LocalDataMigrate::Outcome::Migrated);
        QVERIFY(QVV2LocalDataMigrate::isUpgraded());
        // The mark is set now, so the previous user is no longer reported although the defaults
        // still hold the e-mail.
        QVERIFY(QVV2LocalDataMigrate::upgradingUserEmail().isNull());
        QCOMPARE(userOperationLog(m_userPath), kEveryKindReplayed);
        QCOMPARE(QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings)
                     ->stringForKey(QVKeyAutoSyncNetWorkCondition),
                 QStringLiteral("wifi"));
        // The one line is for T-GONE. The contact is left out without such a message.
        QCOMPARE(QuorvaTest::logLines(QStringLiteral("can not find object with op:")).size(), 1);

        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        const TaskPtr task = database->dbTask().findById(QStringLiteral("T-1"), QString());
        QVERIFY(task);
        // The task row has no dates, so both come from its creation change at 1600000002.
        QCOMPARE(task->created(), QVDate::fromTimeIntervalSince1970(1600000002));
        QCOMPARE(task->updated(), task->created());
        QCOMPARE(task->tags(), QStringList{"bills"});
        QCOMPARE(task->reminders().size(), 1);
        QVERIFY(task->repeater());
        // The 31st of a month that has 30 days counts from the month's end.
        QCOMPARE(task->repeater()->toLegacyRepater()->date(), QStringLiteral("-1"));
        // The task and its instance share the id T-1; the second argument tells them apart.
        const TaskPtr instance = database->dbTask().findById(QStringLiteral("T-1"), QStringLiteral("20240105"));
        QVERIFY(instance && instance->completed().isValid());
        const ProjectPtr project = database->dbProject().findById(QStringLiteral("P-1"));
        QVERIFY(project);
        // Neither the project's creation change at 1600000001 nor its later change at 1600000012
        // replaces the date from its own row.
        QCOMPARE(project->updated(), QVDate::fromTimeIntervalSince1970(1500000000));   // its own creation
        QVERIFY(database->dbFilter().findById(QStringLiteral("F-1")));
        QVERIFY(database->dbTag().findById(QStringLiteral("TAG-1")));
        QVERIFY(database->dbContext().findById(QStringLiteral("C-1")));
        QVERIFY(database->dbGoal().findById(QStringLiteral("G-1")));
        QVERIFY(database->dbSubTask().findById(QStringLiteral("S-1")));
        QVERIFY(database->dbComment().findById(QStringLiteral("CM-1")));

        // Once migrated, a later sign-in changes nothing.
        const QStringList store = userStore(m_userPath);
        // The id still matches, so it is the mark that makes this call NotDue.
        QCOMPARE(QVV2LocalDataMigrate::migrateForSignedInUser(QStringLiteral("42")),
                 QVV2LocalDataMigrate::Outcome::NotDue);
        QCOMPARE(userStore(m_userPath), store);
    }

    // A sign-in with another id must leave the mark unset and the previous user in place, so that
    // user 42 can still be migrated later.
    void otherUsersAreNotMigrated()
    {
        fillEveryKind(QVV2LocalDataMigrate::db1_0Path());
        signInPreviousUser();
        const QStringList store = userStore(m_userPath);
        QCOMPARE(QVV2LocalDataMigrate::migrateForSignedInUser(QStringLiteral("7")),
                 QVV2LocalDataMigrate::Outcome::NotDue);
        QCOMPARE(userStore(m_userPath), store);
        QVERIFY(!QVV2LocalDataMigrate::isUpgraded());
        QCOMPARE(QVV2LocalDataMigrate::upgradingUserEmail(), QStringLiteral("ann@example.com"));
    }

    void nothingToReplay_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("no older file") << false;
        QTest::newRow("no pending changes") << true;
    }
    // Having nothing to carry over counts as success: the outcome is Migrated and the mark is set
    // in both rows.
    void nothingToReplay()
    {
        QFETCH(bool, withFile);
        if (withFile)
            OlderDatabase::create(QVV2LocalDataMigrate::db1_0Path());
        signInPreviousUser();
        QCOMPARE(QVV2LocalDataMigrate::migrateForSignedInUser(QStringLiteral("42")),
                 QVV2LocalDataMigrate::Outcome::Migrated);
        QVERIFY(QVV2LocalDataMigrate::isUpgraded());
        QVERIFY(userOperationLog(m_userPath).isEmpty());
        // db1_0() would have created the file, so its absence shows that the migration did not
        // open the older database that way.
        QCOMPARE(QFileInfo::exists(QVV2LocalDataMigrate::db1_0Path()), withFile);   // never made
    }

    // The replay works in pages of fifty changes, as the second page case further down shows. 120
    // changes make two full pages and one of twenty, so a change skipped or repeated at a page
    // border would show in the log.
    void replaysPageAfterPage()
    {
        const QString path = QVV2LocalDataMigrate::db1_0Path();
        OlderDatabase::create(path);
        QStringList expected;
        {
            SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
            // One transaction spares a commit per statement. Without the commit() at the end its
            // destructor would roll the rows back, and the enclosing block closes the connection
            // before the migration reads the file.
            SQLite::Transaction fill(db);
            for (int i = 1; i <= 120; ++i) {
                const QString uuid = QStringLiteral("TAG-%1").arg(i);
                run(db, "INSERT INTO ZTAG (ZREMOTEID, ZNAME) VALUES (?, ?)", {uuid, QStringLiteral("t%1").arg(i)});
                addPending(db, {100, 10, nullptr, nullptr, 1600000000.0 + i});
                // The i-th change has Z_PK i because the table was empty at the start.
                run(db, "UPDATE ZOperationLogs SET ZItemId = ? WHERE Z_PK = ?", {uuid, i});
                // The expected order is that of the changes and not of the ids as text: TAG-10
                // comes after TAG-9, not after TAG-1.
                expected << QStringLiteral("100|10|%1|<null>").arg(uuid);
            }
            fill.commit();
        }
        QVERIFY(QVV2LocalDataMigrate::migrateModifiedDataToV4());
        QCOMPARE(userOperationLog(m_userPath), expected);
    }

    void replaysChangesOfTheOldestFiles()
    {
        // Such a file kept its pending changes in another table, without their times: they are
        // carried over first, creations ahead of the rest, stamped with the time of the upgrade.
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(1700000000));
        const QString path = QVV2LocalDataMigrate::db1_0Path();
        // Called with 327, the fixture builds a file that has the ZOPERATIONS table used below.
        OlderDatabase::create(path, 327);
        run(path, "INSERT INTO ZTASK (ZREMOTEID, ZTITLE) VALUES ('T-1', 'Pay rent')");
        run(path, "INSERT INTO ZPROJECT (ZREMOTEID, ZNAME) VALUES ('P-1', 'House')");
        // The change of T-1 is listed ahead of its creation on purpose. The replay has to move
        // both creations to the front and keep their order: P-1, T-1, then the change.
        run(path, "INSERT INTO ZOPERATIONS (ZOPTYPE, ZITEMTYPE, ZITEMID) VALUES (100, 50, 'T-1'), (1, 40, 'P-1'),"
                  " (1, 50, 'T-1')");
        QVERIFY(QVV2LocalDataMigrate::migrateModifiedDataToV4());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(userOperationLog(m_userPath), (QStringList{"1|40|P-1|<null>", "1|50|T-1|<null>", "100|50|T-1|<null>"}));
        const TaskPtr task = QVDatabase::current()->dbTask().findById(QStringLiteral("T-1"), QString());
        QVERIFY(task);
        // Neither the task row nor its change has a time, so the fixed time of the upgrade is
        // used.
        QCOMPARE(task->created(), QVDate::fromTimeIntervalSince1970(1700000000));
    }

    // A damaged or partial older file: the migration fails, the mark stays unset and the user's
    // database is as it was, whatever of the replay had been stored before the failure.
    void damagedFileChangesNothing_data()
    {
        // The text is either one of three keywords the test handles itself or an SQL statement it
        // runs on the older file.
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("cut off") << "truncate";
        QTest::newRow("no task table") << "DROP TABLE ZTASK";
        QTest::newRow("no reminder table") << "DROP TABLE ZREMINDER";
        QTest::newRow("no filter condition table") << "DROP TABLE ZBOXCONDITION";
        QTest::newRow("no operation log") << "DROP TABLE ZOperationLogs";
        QTest::newRow("a second page that fails") << "second page";
    }
    void damagedFileChangesNothing()
    {
        QFETCH(QString, damage);
        const QString path = QVV2LocalDataMigrate::db1_0Path();
        fillEveryKind(path);
        if (damage == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Without the SQLite header at its start the content is not taken for a database.
            file.write(QByteArray(8192, 'x'));
        } else if (damage == QLatin1String("truncate")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The first half stays as it was, so the header still names a database while later
            // pages are gone.
            QVERIFY(file.resize(file.size() / 2));
        } else if (damage == QLatin1String("second page")) {
            // Fifty tags replay first, then the task table is missing.
            SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
            // Removes the changes of fillEveryKind(), so that exactly fifty tag changes come
            // before the one for T-1.
            run(db, "DELETE FROM ZOperationLogs");
            for (int i = 0; i < 50; ++i)
                addPending(db, {100, 10, "TAG-1", nullptr, 1600000000});
            addPending(db, {100, 50, "T-1", nullptr, 1600000000});
            run(db, "DROP TABLE ZTASK");
        } else {
            run(path, damage.toUtf8().constData());
        }
        signInPreviousUser();
        // Taken after the damage and just before the migration, so a difference later can only
        // come from the migration.
        const QStringList store = userStore(m_userPath);

        QCOMPARE(QVV2LocalDataMigrate::migrateForSignedInUser(QStringLiteral("42")),
                 QVV2LocalDataMigrate::Outcome::Failed);
        QVERIFY(!QVV2LocalDataMigrate::isUpgraded());
        // The previous user is still reported after the failure, so the migration remains due for
        // a later sign-in.
        QCOMPARE(QVV2LocalDataMigrate::upgradingUserId(), QStringLiteral("42"));
        // In the second page case this shows that the fifty changes already replayed were undone.
        QCOMPARE(userStore(m_userPath), store);
        // The failure leaves one trace in the user's database, an error report in the table that
        // userStore() skips.
        QVERIFY(DatabaseTest::queryPlain(m_userPath, QStringLiteral("select zrestype, zexception from zexception"))
                    .contains(QStringLiteral("app|Upgrade exist user data from v2 failed")));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it is included
// below, after the class.
QUORVA_TEST_MAIN(tst_QVV2LocalDataMigrate)
#include "tst_QVV2LocalDataMigrate.moc"
