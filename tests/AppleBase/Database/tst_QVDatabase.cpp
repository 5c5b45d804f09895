/*
 * Tests the user database from the file up: how it is created from the built-in template, checked
 * before use, brought up to date and opened, and how sequence numbers and failures are recorded.
 * Files are prepared with plain connections, then handed to the code through InitDB,
 * initDBFileInDirectory or the manager's db(), and the result is read back with plain queries, log
 * lines and notices. The current database, the manager's path and connection, the report store,
 * the working directory and the time zone are shared by the whole process, so each test sets up
 * what it depends on. init() and cleanup() reset the log, the recorded lists and the report store
 * around each test.
 */
#include "DatabaseTestFixture.h"
#include "QuorvaTestFiles.h"
#include "QVEntityListConversion.h"
#include "QVNotificationCenter.h"
#include "QVStoreFileCheck.h"
#include "QVUserAccount.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <limits>
#include <memory>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace DatabaseTest;

namespace {

// Each table of the user database with its columns and declared types.
const QList<QPair<QString, QString>> kExpectedSchema = {
    {QStringLiteral("ZTASK"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZREPEATNO TEXT, ZUSN INTEGER, ZPOS INTEGER, ZPRIORITY INTEGER, "
                    "ZALLDAY INTEGER, ZATTRIBUTE TEXT, ZNOW INTEGER, ZTITLE TEXT, ZNOTES TEXT, ZCREATED REAL, "
                    "ZUPDATED REAL, ZCOMPLETED REAL, ZARCHIVED REAL, ZTRASHED REAL, ZDELETED REAL, ZHIDDEN REAL, "
                    "ZSTARTAT REAL, ZENDAT REAL, ZSENDER TEXT, ZSENDER_EMAIL TEXT, ZSENTAT REAL, ZSENT_ORIGIN TEXT, "
                    "zsource TEXT, zfrom_subtask TEXT, ZPROJECT_ID TEXT, ZPROJECT_NAME TEXT, ZPROJECT_ACTIVE INTEGER, "
                    "ZCONTEXT_ID TEXT, ZCONTEXT_NAME TEXT, ZGOAL_ID TEXT, ZGOAL_NAME TEXT, ZREPEATER TEXT, "
                    "ZASSIGNMENT TEXT, ZREMINDER TEXT, zmax_reminder_time REAL, ZTAGS TEXT, ZLOCAL_ATTACHMENTS TEXT, "
                    "zmedias TEXT, ZESTIMATED_TIME INTEGER, ZSPENT_TIME INTEGER, zmedias_unreceived INTEGER")},
    {QStringLiteral("ZPROJECT"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZPOS INTEGER, ZREPEATNO TEXT, ZNAME TEXT, ZNOTES TEXT, "
                    "ZCREATED REAL, ZUPDATED REAL, ZCOMPLETED REAL, ZARCHIVED REAL, ZTRASHED REAL, ZDELETED REAL, "
                    "ZHIDDEN REAL, ZSTARTAT REAL, ZENDAT REAL, ZSTATUS TEXT, ZFROM_TASK TEXT, ZCONTEXT_ID TEXT, "
                    "ZCONTEXT_NAME TEXT, ZGOAL_ID TEXT, ZGOAL_NAME TEXT, ZGROUPBY TEXT, ZACTIVE_NOTICE INTEGER, "
                    "ZLOCAL_ATTACHMENTS TEXT, zmedias TEXT, zmedias_unreceived INTEGER")},
    {QStringLiteral("ZCONTEXT"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZPOS INTEGER, ZCREATED REAL, ZUPDATED REAL, "
                    "ZDELETED REAL, ZNAME TEXT, ZGROUPBY TEXT")},
    {QStringLiteral("ZGOAL"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZPOS INTEGER, ZCREATED REAL, ZUPDATED REAL, "
                    "ZDELETED REAL, ZCOMPLETED REAL, ZTRASHED REAL, ZARCHIVED REAL, ZTITLE TEXT, ZNOTES TEXT, "
                    "ZGROUPBY TEXT")},
    {QStringLiteral("ZTAG"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZPOS INTEGER, ZUSN INTEGER, ZNAME TEXT, ZRANK INTEGER, ZCREATED REAL, "
                    "ZUPDATED REAL, ZDELETED REAL")},
    {QStringLiteral("ZBOX"),
     QStringLiteral("Z_PK INTEGER, ZUSN INTEGER, ZUUID TEXT, ZHIDDEN INTEGER, ZPOS INTEGER, ZTYPE TEXT, "
                    "ZGROUPBY TEXT")},
    {QStringLiteral("ZFILTER"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZPOS INTEGER, ZCREATED REAL, ZUPDATED REAL, "
                    "ZDELETED REAL, ZNAME TEXT, ZORDERBY TEXT, ZGROUPBY TEXT, ZCondition TEXT")},
    {QStringLiteral("ZSUBTASK"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZPOS INTEGER, ZCREATED REAL, ZUPDATED REAL, "
                    "ZDELETED REAL, ZCOMPLETED REAL, ZARCHIVED REAL, ZHIDDEN REAL, ZTITLE TEXT, ZTASK_ID TEXT, "
                    "ZREPEATNO TEXT")},
    {QStringLiteral("ZTASKCOMMENT"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZCREATED REAL, ZUPDATED REAL, ZDELETED REAL, "
                    "ZARCHIVED REAL, ZHIDDEN REAL, ZCONTENT TEXT, ZTASK_ID TEXT, ZREPEATNO TEXT, ZAUTHOR TEXT, "
                    "ZAUTHOR_EMAIL TEXT")},
    {QStringLiteral("ZNOTICE"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZCREATED REAL, ZUPDATED REAL, ZDELETED REAL, ZTYPE TEXT, "
                    "ZTARGET_ID TEXT, ZREPEATNO TEXT, ZREAD REAL, ZFORCE_POPUP INTEGER, ZTITLE TEXT, ZBODY TEXT, "
                    "ZRESULT TEXT, ZSENDER TEXT, ZSENDER_EMAIL TEXT, ZSENDER_NICKNAME TEXT, ZHASPOPPED INTEGER, "
                    "ZBODY_TITLE TEXT, ZBODY_SECTION TEXT, ZBODY_CONTENTS TEXT")},
    {QStringLiteral("ZCONTACT"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZPOS INTEGER, ZCREATED REAL, ZUPDATED REAL, "
                    "ZDELETED REAL, ZEMAIL TEXT, ZNAME TEXT, ZBIRTHDAY REAL, ZGROUPS TEXT, ZNOTES TEXT, ZPHONE TEXT, "
                    "ZSTATUS TEXT, ZUSER_ID TEXT, zavatar_id TEXT, ZGROUPBY TEXT")},
    {QStringLiteral("ZAUDIO"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZTASK_ID TEXT, ZREPEATNO TEXT, zurl TEXT, "
                    "zduration REAL, zaudio BLOB, ZCREATED REAL")},
    {QStringLiteral("ZGUIDETIP"),
     QStringLiteral("Z_PK INTEGER, ZUUID TEXT, ZUSN INTEGER, ZPOS INTEGER, ZCREATED REAL, ZUPDATED REAL, "
                    "ZDELETED REAL, ZCONTENT TEXT")},
    {QStringLiteral("ZDAILYREVIEW"),
     QStringLiteral("Z_PK INTEGER, ZDATE TEXT, ZUSN INTEGER, ZCREATED REAL, ZUPDATED REAL, ZRATE INTEGER, ZNOTES TEXT, "
                    "ZTASKS_REVIEW_INFO TEXT")},
    {QStringLiteral("ZUSERAVATARS"),
     QStringLiteral("Z_PK INTEGER, ZUSER_ID TEXT, zimageid TEXT, zimagedata BLOB, ZCREATED REAL, ZUPDATED REAL, "
                    "zfilename TEXT")},
    {QStringLiteral("ZEXCEPTION"),
     QStringLiteral("Z_PK INTEGER, zresid TEXT, zrestype TEXT, zexception TEXT, ZNOTES TEXT")},
    {QStringLiteral("ZOperationLogs"),
     QStringLiteral("Z_PK INTEGER, ZOPTYPE INTEGER, ZITEMTYPE INTEGER, ZITEMID TEXT, ZEXTRAID TEXT, ZCREATED REAL, "
                    "zdata TEXT, ZTOKEN TEXT")},
    {QStringLiteral("zerror"),
     QStringLiteral("Z_PK INTEGER, ZItemType INTEGER, ZItemId TEXT, ZExtraId TEXT, ZErrorCode TEXT, ZCreated REAL")},
    {QStringLiteral("ZSYNCCURSOR"), QStringLiteral("Z_PK INTEGER, ZUSN INTEGER")},
};

// Every file of the folder (and what is in each folder's place) with its bytes.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    // Comparing two of these maps shows changed bytes as well as files that came or went, such as
    // a -journal, -wal or -shm left beside the database. A file that cannot be opened counts as
    // empty bytes.
    QMap<QString, QByteArray> files;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(entry.filePath());
        files.insert(entry.fileName(), entry.isDir() ? QByteArray("<folder>")
                                                     : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()));
    }
    return files;
}

// A database in write-ahead mode whose every table is in its -wal: made by a connection that never
// writes the -wal back, as a program killed before it did leaves it.
void makeWriteAheadOnly(const QString &path, const QStringList &statements)
{
    // The order matters: write-ahead mode comes first, then both ways of writing the log back are
    // turned off, the automatic one after a number of pages and the one on the last close. Without
    // the second, the connection's end at the close of this function would move the tables into
    // the main file and delete the -wal.
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("pragma journal_mode = wal");
    sqlite3_wal_autocheckpoint(db.getHandle(), 0);
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (const QString &statement : statements)
        db.exec(statement.toStdString());
}

// The soft limit of open files, lowered so that the next file opened fails with "too many open
// files" (root too), and put back.
class OpenFilesExhausted
{
public:
    // A process gets the lowest free descriptor, and the soft limit is one above the highest
    // number allowed. If /dev/null opens as 23, then 0 to 22 are taken; with the limit at 23 the
    // next open would need 23 and fails with EMFILE. Files already open keep working.
    OpenFilesExhausted()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_kept);
        const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);   // the lowest free descriptor
        ::close(next);
        struct rlimit lowered = m_kept;
        // Closing the probe first leaves its number free but out of reach. Closing another, lower
        // descriptor while this object lives would make room for one more open.
        lowered.rlim_cur = rlim_t(next);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // Raising the soft limit back needs no privilege, since the hard limit was left as it was.
    ~OpenFilesExhausted() { ::setrlimit(RLIMIT_NOFILE, &m_kept); }
    // A copy would put the limit back when it is destroyed, while the first object still counts on
    // the lowered one.
    OpenFilesExhausted(const OpenFilesExhausted &) = delete;
    OpenFilesExhausted &operator=(const OpenFilesExhausted &) = delete;

private:
    struct rlimit m_kept {};
};

// Turns a row such as "ZUUID|TEXT" into "ZUUID TEXT", the form that the entries of kExpectedSchema
// have once split at the commas.
QStringList columnsOf(const QString &path, const QString &table)
{
    QStringList columns;
    for (const QString &row : queryPlain(path, QStringLiteral("select name, type from pragma_table_info('%1')").arg(table)))
        columns << row.split(QLatin1Char('|')).join(QLatin1Char(' '));
    return columns;
}

// Holds "table.column" for each column notice posted during a test, in the order of posting;
// filled by the lambda connected in init().
QStringList s_notices;

// What a report store sees, and what it does first (release a lock, make the file writable).
QStringList s_reports;
// May capture locals of the test that sets it, so it must not be called after that test has
// returned; init() clears it.
std::function<void()> s_beforeStore;

// Records the report before running the hook and the real store, so an attempt counts even if the
// store then fails. The real store's result is handed on unchanged.
bool recordingStore(const QString &resid, const QString &resType, const QString &exception, const QString &notes)
{
    s_reports << resType + QLatin1Char('|') + exception;
    if (s_beforeStore)
        s_beforeStore();
    return QVReportLogStoreInDatabase(resid, resType, exception, notes);
}

} // namespace

class TestQVDatabase : public QObject
{
    Q_OBJECT
    QMetaObject::Connection m_noticeConnection;

private Q_SLOTS:
    void init()
    {
        restartLog();
        s_notices.clear();
        s_reports.clear();
        // Drops a lambda that may refer to locals of the test before.
        s_beforeStore = nullptr;
        // The test object outlives the single tests, so the connection is kept for cleanup() to
        // cut. Otherwise the connections would pile up and one notice would be recorded several
        // times.
        m_noticeConnection = connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, this,
                                     [](const QString &name, const QVariantMap &userInfo) {
                                         if (name == QVDatabaseColumnDidChangedNotification)
                                             s_notices << userInfo.value(QVDatabaseKeyTable).toString() + QLatin1Char('.')
                                                              + userInfo.value(QVDatabaseKeyColumn).toString();
                                     });
    }

    // Runs after a failed test too, so the recording store does not stay installed for the next
    // one.
    void cleanup()
    {
        QVReportLogSetStore(&QVReportLogStoreInDatabase);
        disconnect(m_noticeConnection);
        UnInitQuorvaLog();
    }

    void templateDefinesEveryTableAndColumn()
    {
        const QString path = openFreshDatabase();
        QVERIFY(!path.isEmpty());
        // Names beginning with sqlite_ are left out because SQLite makes such tables itself, for
        // instance sqlite_sequence for AUTOINCREMENT keys.
        QStringList tables = queryPlain(path, QStringLiteral("select name from sqlite_master where type = 'table' "
                                                             "and name not like 'sqlite_%' order by name"));
        QStringList expectedTables;
        for (const auto &[table, columns] : kExpectedSchema) {
            expectedTables << table;
            QStringList actual = columnsOf(path, table);
            QStringList expected = columns.split(QStringLiteral(", "));
            // Both sides are sorted, so the order of the columns is free while a missing, extra or
            // differently typed column fails the test.
            actual.sort();
            expected.sort();
            QCOMPARE(actual, expected);
        }
        // The names mix upper and lower case, such as ZTASK, ZOperationLogs and zerror. Sorting
        // both lists the same way lines them up; the comparison itself still respects case.
        expectedTables.sort(Qt::CaseInsensitive);
        tables.sort(Qt::CaseInsensitive);
        QCOMPARE(tables, expectedTables);
        // The template holds no rows, and the report tables number their rows themselves.
        QCOMPARE(queryPlain(path, QStringLiteral("select count(*) from ZTASK")), QStringList{QStringLiteral("0")});
        QVERIFY(queryPlain(path, QStringLiteral("select sql from sqlite_master where name = 'ZEXCEPTION'"))
                    .first().contains(QStringLiteral("AUTOINCREMENT")));
    }

    void firstUseCopiesTheTemplateAndNeverReplacesAFile()
    {
        const QString folder = newFolderPath() + QStringLiteral("/nested/user");   // not there yet
        const QString path = folder + QStringLiteral("/Quorva.sqlite");
        QVERIFY(QVDatabase::initDBFileInDirectory(folder));
        QCOMPARE(SQLiteManager::sharedInstance().databaseFilepath(), path);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Quorva.sqlite")});

        // The row marks the file as the user's own. If the second call copied the template again,
        // the row would be gone.
        execPlain(path, QStringLiteral("insert into ZBOX (ZUUID) values ('mine')"));
        QVERIFY(QVDatabase::initDBFileInDirectory(folder));
        QCOMPARE(queryPlain(path, QStringLiteral("select ZUUID from ZBOX")), QStringList{QStringLiteral("mine")});

        // An existing file is used as it is, even one that is no database at all.
        const QString other = newFolderPath();
        QDir().mkpath(other);
        QFile file(other + QStringLiteral("/Quorva.sqlite"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database");
        file.close();
        // This call does not look at the content of a file it finds; that check belongs to InitDB,
        // as the next test shows.
        QVERIFY(QVDatabase::initDBFileInDirectory(other));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database"));
    }

    // What InitDB makes of a file found in the user folder. Only what shows damage, another
    // program's database or a file the system will not open keeps it from use; that file stays as
    // it was, with nothing beside it, and one log line names it. A store whose last write was cut
    // off, one of an earlier template and one whose tables wait in its -wal are the store's own.
    void existingFileIsLookedAtFirst_data()
    {
        // "file" picks how the file is prepared, "state" is the verdict expected, and "reason" is
        // a part of the text that must appear in the verdict and, for a refused file, in the log
        // line.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("reason");
        const int usable = int(QVStoreFileState::Usable);
        const int unreadable = int(QVStoreFileState::Unreadable);
        const int foreign = int(QVStoreFileState::Foreign);
        const int cannotOpen = int(QVStoreFileState::CannotOpen);
        QTest::newRow("empty file") << "empty" << unreadable << "the file is empty";
        QTest::newRow("a page overwritten") << "page overwritten" << unreadable << "Page 3: btreeInitPage()";
        const QString notOurs = QStringLiteral("neither of the store's tables");
        QTest::newRow("a database without tables") << "no tables" << foreign << notOurs;
        QTest::newRow("another program's, write-ahead log") << "write-ahead" << foreign << notOurs;
        QTest::newRow("another program's, its tables in the -wal") << "foreign in wal" << foreign << notOurs;
        // Another program's tables, one of them named as one of the store's.
        QTest::newRow("another program's, a ZCONTACT") << "shares ZCONTACT" << foreign
                                                   << "3 other table(s): ZCONTACT, ZNOTE, Z_METADATA";
        QTest::newRow("another program's, a ZTAG") << "shares ZTAG" << foreign << notOurs;
        QTest::newRow("another program's, a zerror") << "shares zerror" << foreign << notOurs;
        // The name ZTASK is not enough to be taken as the store's: this table has Z_PK but no
        // ZUUID, whereas the "older" case below has both and is usable.
        QTest::newRow("another program's, a ZTASK without the keys") << "shares ZTASK" << foreign << notOurs;
        QTest::newRow("a write cut off, its journal left") << "hot journal" << usable << "";
        QTest::newRow("an earlier template's, some tables") << "older" << usable << "";
        QTest::newRow("the store's tables in its -wal") << "store in wal" << usable << "";
        QTest::newRow("a folder in its place") << "folder" << cannotOpen << "Is a directory";
        // The file here is a sound copy of the template, so what fails is the opening and not the
        // content.
        QTest::newRow("too many open files") << "too many open files" << cannotOpen << "Too many open files";
    }
    // Prepares one file, takes a snapshot of the folder, asks the check alone, then InitDB, and
    // compares the folder with the snapshot. A usable file leaves the test early, because its own
    // connection may change it.
    void existingFileIsLookedAtFirst()
    {
        QFETCH(QString, file);
        QFETCH(int, state);
        QFETCH(QString, reason);
        const QString folder = newFolderPath();
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Quorva.sqlite");
        // Files copied out of Qt's resources are read-only, so the owner's write permission is
        // added before the store is used or overwritten.
        const auto copyTemplate = [&path] {
            QFile::copy(QStringLiteral(":/database/Quorva.sqlite"), path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        };
        if (file == QLatin1String("empty")) {
            QFile empty(path);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else if (file == QLatin1String("page overwritten")) {
            copyTemplate();
            QFile store(path);
            QVERIFY(store.open(QIODevice::ReadWrite));
            // With pages of 4096 bytes, offset 2 * 4096 = 8192 is the start of page 3. The 0xff
            // bytes are no valid b-tree page type, so the damage shows once that page is examined,
            // while the file header on page 1 stays intact.
            QVERIFY(store.seek(2 * 4096));   // the third page, a table's
            store.write(QByteArray(4096, '\xff'));
        } else if (file == QLatin1String("no tables")) {
            // Setting user_version makes SQLite write a header, which gives a valid database
            // without tables instead of an empty file.
            SQLite::Database(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
                .exec("pragma user_version = 7");
        } else if (file == QLatin1String("write-ahead")) {
            // This connection closes normally at the end of the block, which writes the log back
            // into the main file. The file stays marked as write-ahead, but its table is in the
            // main file, unlike in the "foreign in wal" case.
            SQLite::Database other(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            other.exec("pragma journal_mode = wal");
            other.exec("create table notes (body text)");
        } else if (file == QLatin1String("foreign in wal")) {
            makeWriteAheadOnly(path, {QStringLiteral("create table notes (body text)")});
        } else if (file.startsWith(QLatin1String("shares "))) {
            // Removes the seven characters of "shares ", so "shares ZTAG" gives the table name
            // ZTAG.
            const QString common = file.mid(7);
            SQLite::Database(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
                .exec(QStringLiteral("create table Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID TEXT); "
                                     "create table ZNOTE (Z_PK INTEGER PRIMARY KEY, ZBODY TEXT); "
                                     "create table %1 (Z_PK INTEGER PRIMARY KEY, ZNAME TEXT, ZTITLE TEXT)")
                          .arg(common)
                          .toStdString());
        } else if (file == QLatin1String("older")) {
            // Two of the template's tables with their Z_PK and ZUUID columns and little else,
            // which is enough to be recognised as the store's.
            SQLite::Database(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
                .exec("create table ZTASK (Z_PK INTEGER PRIMARY KEY, ZUUID TEXT); "
                      "create table ZPROJECT (Z_PK INTEGER PRIMARY KEY, ZUUID TEXT)");
        } else if (file == QLatin1String("store in wal")) {
            makeWriteAheadOnly(path, {QStringLiteral("create table ZTASK (Z_PK INTEGER PRIMARY KEY, ZUUID TEXT)"),
                                      QStringLiteral("create table ZBOX (Z_PK INTEGER PRIMARY KEY, ZUUID TEXT)"),
                                      QStringLiteral("insert into ZBOX (ZUUID) values ('inbox')")});
            // A write-ahead log begins with a header of 32 bytes, so a longer file proves that it
            // holds pages and that the case is really set up.
            QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 32);
        } else if (file == QLatin1String("folder")) {
            // A folder takes the place of the database file itself.
            QVERIFY(QDir().mkpath(path));
        } else if (file == QLatin1String("too many open files")) {
            copyTemplate();
        } else {
            // The store and its journal as a process killed inside a transaction left them.
            const QString killed = newFolderPath();
            QVERIFY(QDir().mkpath(killed));
            const QString source = killed + QStringLiteral("/Quorva.sqlite");
            QFile::copy(QStringLiteral(":/database/Quorva.sqlite"), source);
            QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
            SQLite::Database writer(QFile::encodeName(source).toStdString(), SQLite::OPEN_READWRITE);
            writer.exec("pragma cache_size = 1");   // changed pages go to the file inside the transaction
            // Fills ZBOX with 2000 rows whose ZUUID is a number padded with zeros to 200 digits.
            // That is far more than the one-page cache holds, so the update below has to spill
            // changed pages into the file before any commit.
            writer.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                        "insert into ZBOX (ZUUID) select printf('%0200d', i) from n");
            writer.exec("begin");
            // Changed rows start with x and untouched ones with a digit, so a later count of 'x%'
            // tells whether the cut-off write was undone.
            writer.exec("update ZBOX set ZUUID = 'x' || ZUUID");
            // Both copies are taken while the transaction is open: the main file then has some
            // changed pages and the journal has their old content. After a commit or rollback
            // there would be no such journal to copy.
            QVERIFY(QFile::copy(source, path));
            QVERIFY(QFile::copy(source + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
            // Ends the transaction in the source folder; the copies in the tested folder keep
            // their unfinished state.
            writer.exec("rollback");
        }
        const QMap<QString, QByteArray> before = filesIn(folder);
        QVERIFY(before.contains(QStringLiteral("Quorva.sqlite")));

        // Kept in a pointer so that the limit can be lifted right after the call under test. The
        // snapshot and the log lines need to open files themselves.
        std::unique_ptr<OpenFilesExhausted> exhausted;
        if (file == QLatin1String("too many open files"))
            exhausted = std::make_unique<OpenFilesExhausted>();
        const QVStoreFileCheck check = QVCheckStoreFile(path);
        exhausted.reset();
        QCOMPARE(int(check.state), state);
        // For usable files the expected reason is the empty string, which every text contains, so
        // this line tests nothing there.
        QVERIFY2(check.reason.contains(reason), qPrintable(check.reason));
        // Holds for the usable cases too: the check alone neither rolls back a journal nor writes
        // a -wal back.
        QCOMPARE(filesIn(folder), before);

        // InitDB takes no folder; it works on the database in the current directory.
        QDir::setCurrent(folder);
        QVStoreFileCheck damage;
        damage.state = QVStoreFileState::Foreign;   // InitDB answers every field
        if (file == QLatin1String("too many open files"))
            exhausted = std::make_unique<OpenFilesExhausted>();
        const bool opened = InitDB(&damage);
        exhausted.reset();
        if (state == int(QVStoreFileState::Usable)) {
            QVERIFY(opened);
            QCOMPARE(int(damage.state), state);
            // The store's own connection rolls the cut-off write back; one of an earlier template
            // gets the tables it lacked; the -wal's rows are there.
            QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ZBOX where ZUUID like 'x%'")), 0);
            if (file == QLatin1String("store in wal"))
                QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ZBOX where ZUUID = 'inbox'")), 1);
            return;
        }
        QVERIFY(!opened);
        // A refused file leaves no current database behind, so callers get null and not an object
        // working on another file.
        QVERIFY(!QVDatabase::current());
        QCOMPARE(int(damage.state), state);
        QCOMPARE(damage.path, path);
        QVERIFY2(damage.reason.contains(reason), qPrintable(damage.reason));
        QCOMPARE(filesIn(folder), before);
        const QStringList logged = logLines();
        // One line in total for the two calls, so QVCheckStoreFile itself logs nothing and InitDB
        // does the logging.
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().contains(QStringLiteral("[ERROR]")) && logged.first().contains(path), qPrintable(logged.first()));
        QVERIFY2(logged.first().contains(reason), qPrintable(logged.first()));
    }

    // A store of an earlier template, with some of the tables and fewer columns, opens and is
    // brought up to the template: what it held stays, the tables and columns it lacked are made
    // (the tables with their indexes), one line says what was added; a store made from the
    // template gets nothing and no line.
    void olderStoreIsBroughtUpToTheTemplate()
    {
        const QString folder = newFolderPath();
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Quorva.sqlite");
        SQLite::Database(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // ZTASK gets four of its columns here and lacks ZUSN, among others; the log line checked
        // below must name that one as ZTASK.ZUSN.
        execPlain(path, QStringLiteral("create table ZTASK (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZUUID TEXT, "
                                       "ZREPEATNO TEXT, ZTITLE TEXT)"));
        execPlain(path, QStringLiteral("create table ZPROJECT (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, ZUUID TEXT, ZNAME TEXT)"));
        execPlain(path, QStringLiteral("insert into ZTASK (ZUUID, ZTITLE) values ('t1', 'kept')"));
        QDir::setCurrent(folder);
        QVERIFY(InitDB());
        QVERIFY(SQLiteManager::sharedInstance().db());   // opened by the first statement
        // The same comparison as for a fresh template, now on the upgraded file: ZTASK and
        // ZPROJECT must have gained their columns, and the other tables must exist in full.
        for (const auto &[table, columns] : kExpectedSchema) {
            QStringList actual = columnsOf(path, table);
            QStringList expected = columns.split(QStringLiteral(", "));
            actual.sort();
            expected.sort();
            QCOMPARE(actual, expected);
        }
        // ZSUBTASK was not in the old file, so its index can only have come with the table that
        // was added.
        QVERIFY(queryPlain(path, QStringLiteral("select name from sqlite_master where type = 'index'"))
                    .contains(QStringLiteral("ZSUBTASK_ZTASK_ID_INDEX")));
        // Finds the old row through the normal lookup, which reads the added columns as well. They
        // have no value in this row, and that must not hide it.
        const TaskPtr task = QVDatabase::current()->dbTask().findById(QStringLiteral("t1"), QString());
        QVERIFY(task);
        QCOMPARE(task->title(), QStringLiteral("kept"));
        // ZBOX and ZSYNCCURSOR did not exist before, so saving and reading here shows that the
        // added tables can be used, not merely that they are there.
        auto box = std::make_shared<Box>();
        box->setUuid(QStringLiteral("b1"));
        QVERIFY(QVDatabase::current()->dbBox().save(box, false));
        QVERIFY(QVDatabase::current()->dbSyncCursor().setStoredUsn(5));
        QVERIFY(QVDatabase::current()->dbSyncCursor().storedUsn() == std::optional<quint64>(5));
        const QStringList said = logLines().filter(QStringLiteral("brought up to the template"));
        // One line covers the whole upgrade: a missing table appears by its name, a missing column
        // as table.column.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QStringLiteral("ZBOX")) && said.first().contains(QStringLiteral("ZTASK.ZUSN")),
                 qPrintable(said.first()));

        // A new log keeps the line of the first store out of the check on the second.
        restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(logLines().filter(QStringLiteral("brought up to the template")).isEmpty());
    }

    void failedCopyLeavesNoFile_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("folder cannot be made") << QStringLiteral("not a folder");
        QTest::newRow("copy cut off") << QStringLiteral("file size limit");
        QTest::newRow("read-only folder") << QStringLiteral("read-only");
    }

    void failedCopyLeavesNoFile()
    {
        QFETCH(QString, obstacle);
        // A made-up earlier path. A failed copy must leave the manager's record as it was, and
        // this value shows up any change.
        const QString recorded = QStringLiteral("/previous/Quorva.sqlite");
        SQLiteManager::sharedInstance().setDatabaseFilepath(recorded);
        QString folder = newFolderPath();
        QString inspected = folder;

        bool ok = true;
        // A plain file stands where the parent folder should be, so the folder "user" below it
        // cannot be made. The search for leftovers therefore moves up to the folder that holds the
        // blocking file.
        if (obstacle == QLatin1String("not a folder")) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            ok = QVDatabase::initDBFileInDirectory(folder + QStringLiteral("/user"));
            inspected = QFileInfo(folder).absolutePath();
        } else if (obstacle == QLatin1String("file size limit")) {
            QDir().mkpath(folder);
            QDir::setCurrent(folder);
            // The copy starts and breaks off after 8192 bytes, so a partial file has to be removed
            // again. The limit object ends with this block.
            QuorvaTest::FileSizeLimit limit(8192);   // the template is far larger
            ok = InitDB();
            QVERIFY(!QVDatabase::current());
        } else {
            QDir().mkpath(folder);
            QuorvaTest::ReadOnlyFolder readOnly(folder);
            // The case would prove nothing if the folder still took new files, so this is settled
            // before the copy is tried.
            QVERIFY(readOnly.holds());
            ok = QVDatabase::initDBFileInDirectory(folder);
        }
        QVERIFY(!ok);
        QCOMPARE(SQLiteManager::sharedInstance().databaseFilepath(), recorded);
        // The star also catches leftovers whose names go on after the database's name, such as a
        // journal.
        QVERIFY(QDir(inspected).entryList({QStringLiteral("Quorva.sqlite*")}, QDir::Files).isEmpty());
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(bRetCode)")).isEmpty());
        // This case goes through InitDB, which adds its own failed check on top of the one for the
        // copy; the other two cases call the copy step directly.
        if (obstacle == QLatin1String("file size limit"))
            QCOMPARE(logLines(QStringLiteral("QVLogProcessError(g_Database != nil)")).size(), 1);
    }

    void signingInAsAnotherUserSwitchesTheConnection()
    {
        const QString first = openFreshDatabase();
        execPlain(first, QStringLiteral("insert into ZBOX (ZUUID) values ('box')"));
        QVERIFY(QVDatabase::current()->updateUSN(1, 1, QStringLiteral("box"), QString()));
        // Holding the old object keeps its address from being reused, so the comparison below
        // cannot mistake a new object for it. It also means that the switch has to work while
        // somebody still holds the old one.
        const std::shared_ptr<QVDatabase> previous = QVDatabase::current();

        const QString second = openFreshDatabase();
        QVERIFY(QVDatabase::current() && QVDatabase::current() != previous);
        // The same id in both files: if the second update still went through the first connection,
        // the first file would show 2 instead of 1.
        execPlain(second, QStringLiteral("insert into ZBOX (ZUUID) values ('box')"));
        QVERIFY(QVDatabase::current()->updateUSN(2, 1, QStringLiteral("box"), QString()));
        QCOMPARE(queryPlain(first, QStringLiteral("select ZUSN from ZBOX")), QStringList{QStringLiteral("1")});
        QCOMPARE(queryPlain(second, QStringLiteral("select ZUSN from ZBOX")), QStringList{QStringLiteral("2")});
        // The first file is closed: another connection can take it over exclusively at once.
        SQLite::Database other(first.toStdString(), SQLite::OPEN_READWRITE);
        other.exec("begin exclusive transaction");
        other.exec("rollback transaction");
    }

    void openingAddsTheMediaColumn_data()
    {
        // A notice is expected for a table that lacked the column and has rows. Two tasks still
        // give one notice, the task table's comes before the project table's, and an empty table
        // gets its column silently.
        QTest::addColumn<bool>("dropColumns");
        QTest::addColumn<int>("taskRows");
        QTest::addColumn<int>("projectRows");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("template") << false << 1 << 1 << QStringList();
        QTest::newRow("tasks stored") << true << 2 << 0 << QStringList{QStringLiteral("ZTask.zmedias")};
        QTest::newRow("both stored") << true << 1 << 1
                                     << QStringList{QStringLiteral("ZTask.zmedias"), QStringLiteral("ZProject.zmedias")};
        QTest::newRow("projects stored") << true << 0 << 1 << QStringList{QStringLiteral("ZProject.zmedias")};
        QTest::newRow("both empty") << true << 0 << 0 << QStringList();
    }

    void openingAddsTheMediaColumn()
    {
        QFETCH(bool, dropColumns);
        QFETCH(int, taskRows);
        QFETCH(int, projectRows);
        QFETCH(QStringList, notices);

        const QString folder = newFolderPath();
        QVERIFY(QVDatabase::initDBFileInDirectory(folder));   // records the path; opens nothing
        const QString path = SQLiteManager::sharedInstance().databaseFilepath();
        if (dropColumns) {
            // Brings the fresh copy back to a state without the media columns. It has to happen
            // before db() is called, because that call opens the file and adds them.
            execPlain(path, QStringLiteral("alter table ZTASK drop column zmedias"));
            execPlain(path, QStringLiteral("alter table ZPROJECT drop column zmedias"));
        }
        for (int i = 0; i < taskRows; ++i)
            execPlain(path, QStringLiteral("insert into ZTASK (ZUUID) values ('t%1')").arg(i));
        for (int i = 0; i < projectRows; ++i)
            execPlain(path, QStringLiteral("insert into ZPROJECT (ZUUID) values ('p%1')").arg(i));

        // The first call opens the connection, and the missing columns are added and the notices
        // posted as part of that.
        QVERIFY(SQLiteManager::sharedInstance().db());
        QCOMPARE(s_notices, notices);
        // Checked in each case, so also for empty tables, where no notice tells of the addition.
        QVERIFY(columnsOf(path, QStringLiteral("ZTASK")).contains(QStringLiteral("zmedias TEXT")));
        QVERIFY(columnsOf(path, QStringLiteral("ZPROJECT")).contains(QStringLiteral("zmedias TEXT")));
        // A second call uses the open connection and posts nothing more.
        QVERIFY(SQLiteManager::sharedInstance().db());
        QCOMPARE(s_notices, notices);
    }

    // An all-day date is kept as the midnight of its day in the zone it was set in; opened in
    // another zone, the store reads it as that same day. A time no zone's midnight gives stays.
    // Its relative reminders keep their offset to the start ("a day before at 09:00" stays 09:00
    // the day before); an absolute reminder keeps its moment.
    void openingReadsAllDayDatesAsTheirDays_data()
    {
        // "zone" is the one the store is opened in; the zone a date was set in shows only in its
        // number. A start of 1797548400 is midnight in Berlin but 23:00 of the 17th in UTC, and
        // must read as the 18th.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<qint64>("relative");   // milliseconds; 0: no reminders
        QTest::addColumn<QString>("read");      // start | deadline [| relative | absolute | latest reminder]
        // Friday 18 December 2026 begins at 1797552000 in UTC, at 1797548400 in Berlin, at
        // 1797519600 in Tokyo and at 1797570000 in New York; Sunday the 20th at 1797724800 in UTC.
        QTest::newRow("set in UTC, read in New York")
            << QByteArray("America/New_York") << 1797552000.0 << 1797724800.0 << qint64(0)
            << "2026-12-18 00:00|2026-12-20 00:00";
        QTest::newRow("set in Berlin, read in UTC")
            << QByteArray("UTC") << 1797548400.0 << 0.0 << qint64(0) << "2026-12-18 00:00|none";
        QTest::newRow("set in Tokyo, read in Berlin")
            << QByteArray("Europe/Berlin") << 1797519600.0 << 1797519600.0 << qint64(0)
            << "2026-12-18 00:00|2026-12-18 00:00";
        QTest::newRow("set in New York, read in Tokyo")
            << QByteArray("Asia/Tokyo") << 1797570000.0 << 0.0 << qint64(0) << "2026-12-18 00:00|none";
        // 1797638340 is one minute short of midnight UTC. No zone's offset turns 23:59 into
        // midnight, so the deadline keeps its value while the start beside it moves.
        QTest::newRow("set in Berlin, due at 23:59 UTC")
            << QByteArray("UTC") << 1797548400.0 << 1797638340.0 << qint64(0) << "2026-12-18 00:00|2026-12-18 23:59";
        // 1797465600 is Thursday the 17th 09:00 in Tokyo; 1797462000 Wednesday the 16th 18:00 in
        // New York. The absolute reminder is 1797470000 (01:13:20 UTC on the 17th).
        QTest::newRow("set in Tokyo a day before at 09:00, read in Berlin")
            << QByteArray("Europe/Berlin") << 1797519600.0 << 0.0 << qint64(1797465600000)
            << "2026-12-18 00:00|none|2026-12-17 09:00|2026-12-17 02:13|2026-12-17 09:00";
        // The offset is 1797570000 - 1797462000 = 108000 seconds, or 30 hours, which from midnight
        // of the 18th in Tokyo gives 18:00 on the 16th. Here the absolute reminder is the later
        // one, so the two rows cover both outcomes of the maximum.
        QTest::newRow("set in New York two days before at 18:00, read in Tokyo")
            << QByteArray("Asia/Tokyo") << 1797570000.0 << 0.0 << qint64(1797462000000)
            << "2026-12-18 00:00|none|2026-12-16 18:00|2026-12-17 10:13|2026-12-17 10:13";
    }

    void openingReadsAllDayDatesAsTheirDays()
    {
        QFETCH(QByteArray, zone);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(qint64, relative);
        QFETCH(QString, read);
        // The rows are written while the process runs in UTC, after the first opening; the second
        // opening, in the tested zone, is the one that meets them.
        QuorvaTest::setLocalTimeZone("UTC");
        const QString path = openFreshDatabase();
        QVERIFY(!path.isEmpty());
        // A deadline of 0 stands for none and is written as NULL. The format 'f' with no decimals
        // keeps large numbers out of exponent notation.
        execPlain(path, QStringLiteral("insert into ZTASK (ZUUID, ZALLDAY, ZSTARTAT, ZENDAT) values ('t', 1, %1, %2)")
                            .arg(QString::number(start, 'f', 0), end ? QString::number(end, 'f', 0) : QStringLiteral("NULL")));
        if (relative) {
            const QString reminders =
                QStringLiteral(R"({"reminders":[{"uuid":"r1","mode":"popup","view":"relative","time":%1,"sent":0},)"
                               R"({"uuid":"r2","mode":"popup","view":"absolute","time":1797470000000,"sent":0}]})")
                    .arg(relative);
            // The JSON has milliseconds and the column seconds, hence the division. The greater
            // time is stored, so the row agrees with itself before the opening: in the Tokyo case
            // 1797470000, which must become 1797494400.
            execPlain(path, QStringLiteral("update ZTASK set ZREMINDER='%1', zmax_reminder_time=%2")
                                .arg(reminders, QString::number(std::max(double(relative) / 1000.0, 1797470000.0), 'f', 0)));
        }

        QuorvaTest::setLocalTimeZone(zone);
        QVERIFY(InitDB());
        // ifnull gives empty text for a row without reminders, where a bare NULL would come back
        // as a placeholder.
        const QStringList rows = queryPlain(
            path, QStringLiteral("select ZSTARTAT, ZENDAT, zmax_reminder_time, ifnull(ZREMINDER, '') from ZTASK where ZUUID='t'"));
        QCOMPARE(rows.size(), 1);
        const QStringList columns = rows.first().split(QLatin1Char('|'));
        QStringList shown;
        // The first three columns are times and the fourth is text. A column that does not parse
        // as a number is a NULL and is shown as "none".
        for (const QString &value : columns.mid(0, 3)) {
            bool isNumber = false;
            const double seconds = value.toDouble(&isNumber);
            // The time is formatted in the process's current zone, so this has to run before UTC
            // is set again below.
            shown << (isNumber ? QVDate::fromTimeIntervalSince1970(seconds).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                               : QStringLiteral("none"));
        }
        // Taken off so that it can follow the reminders, as the expected text has it. Without
        // reminders it is dropped.
        const QString latest = shown.takeLast();
        if (relative) {
            // The JSON could itself contain the separator, so what was split after the third
            // column is joined again before it is parsed.
            for (const ReminderPtr &reminder : remindersFromJsonString(columns.mid(3).join(QLatin1Char('|'))))
                shown << reminder->time().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            shown << latest;
        }
        // Put back ahead of the comparison, because a failed QCOMPARE leaves the function at once
        // and the zone would stay changed for the tests after it.
        QuorvaTest::setLocalTimeZone("UTC");
        QCOMPARE(shown.join(QLatin1Char('|')), read);
    }

    // A project's start and deadline are days too: set in Tokyo, the opening in Berlin puts them on
    // their days (Friday the 18th and Sunday the 20th begin at 1797519600 and 1797692400 in Tokyo).
    void openingReadsProjectDatesAsTheirDays()
    {
        QuorvaTest::setLocalTimeZone("UTC");
        const QString path = openFreshDatabase();
        QVERIFY(!path.isEmpty());
        execPlain(path, QStringLiteral("insert into ZPROJECT (ZUUID, ZNAME, ZSTATUS, ZUSN, ZUPDATED, ZSTARTAT, ZENDAT) "
                                       "values ('p', 'Move house', 'inactive', 7, 1797400000, 1797519600, 1797692400)"));
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVERIFY(InitDB());
        const ProjectPtr project = QVDatabase::current()->dbProject().findById(QStringLiteral("p"));
        QVERIFY(project);
        // Formatted while Berlin is still the local zone; after the change back to UTC the same
        // moments would read as 23:00 of the day before.
        const QString read = project->startAt().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char('|')
                             + project->endAt().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QStringList rest = queryPlain(path, QStringLiteral("select ZSTATUS, ZUSN, ZUPDATED from ZPROJECT"));
        QuorvaTest::setLocalTimeZone("UTC");
        QCOMPARE(read, QStringLiteral("2026-12-18 00:00|2026-12-20 00:00"));
        // The dates move without the project counting as edited: status, sequence number and time
        // of update keep the values inserted above.
        QCOMPARE(rest, QStringList{QStringLiteral("inactive|7|1797400000.0")});
    }

    void sequenceNumbersGoToTheItemsTable_data()
    {
        // Pairs each item type number with the table that updateUSN must write to. A wrong pairing
        // would put the sequence number on another kind of item.
        QTest::addColumn<int>("itemType");
        QTest::addColumn<QString>("table");
        QTest::newRow("box") << 1 << QStringLiteral("ZBOX");
        QTest::newRow("filter") << 2 << QStringLiteral("ZFILTER");
        QTest::newRow("tag") << 10 << QStringLiteral("ZTAG");
        QTest::newRow("context") << 20 << QStringLiteral("ZCONTEXT");
        QTest::newRow("goal") << 25 << QStringLiteral("ZGOAL");
        QTest::newRow("subtask") << 27 << QStringLiteral("ZSUBTASK");
        QTest::newRow("contact") << 30 << QStringLiteral("ZCONTACT");
        QTest::newRow("project") << 40 << QStringLiteral("ZPROJECT");
        QTest::newRow("comment") << 70 << QStringLiteral("ZTASKCOMMENT");
        QTest::newRow("notice") << 80 << QStringLiteral("ZNOTICE");
        QTest::newRow("audio") << 210 << QStringLiteral("ZAUDIO");
        QTest::newRow("guide tip") << 230 << QStringLiteral("ZGUIDETIP");
    }

    void sequenceNumbersGoToTheItemsTable()
    {
        QFETCH(int, itemType);
        QFETCH(QString, table);
        const QString path = openFreshDatabase();
        // Both rows start with 7 and only 'a' is addressed, so a statement without its condition
        // on the id would show up in 'b'.
        execPlain(path, QStringLiteral("insert into %1 (ZUUID, ZUSN) values ('a', 7), ('b', 7)").arg(table));

        // SQLite integers are signed 64-bit, so the value is stored as the negative number with
        // the same bits: 2^63 + 12345 becomes -9223372036854763463. That is why the plain query is
        // compared with qint64(usn).
        const quint64 usn = (quint64(1) << 63) + 12345;   // above the signed range
        QVERIFY(QVDatabase::current()->updateUSN(usn, itemType, QStringLiteral("a"), QString()));
        QVERIFY(QVDatabase::current()->updateUSN(usn, itemType, QStringLiteral("nobody"), QString()));   // no row: still true
        QCOMPARE(queryPlain(path, QStringLiteral("select ZUUID, ZUSN from %1 order by ZUUID").arg(table)),
                 (QStringList{QStringLiteral("a|%1").arg(qint64(usn)), QStringLiteral("b|7")}));

        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        std::unique_ptr<QVResultSet> rows =
            SQLiteManager::executeQuery(*db, QStringLiteral("select zusn from %1 where zuuid = ?").arg(table), {"a"});
        QVERIFY(rows && rows->next());
        // Reads the negative number back as the unsigned value it came from. The query names the
        // column zusn and the lookup ZUSN, so the lookup has to ignore case.
        QCOMPARE(rows->unsignedLongLongIntForColumn("ZUSN"), usn);
    }

    void accountSequenceNumberGoesToTheAccount()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("user-1"));
        account.setEmail(QStringLiteral("someone@example.com"));
        account.setSerialNo(100);
        // Type 90 goes to the signed-in account and not to a table. A number below the account's
        // 100 is refused with false, and the id plays no part: the accepted call below passes an
        // empty one.
        QVERIFY(!QVDatabase::current()->updateUSN(99, 90, QStringLiteral("ignored"), QString()));   // lower: unchanged
        QCOMPARE(account.serialNo(), quint64(100));
        // Above the signed range on purpose: compared as a signed number it would be negative and
        // be refused as lower than 100.
        const quint64 high = (quint64(1) << 63) + 5;
        QVERIFY(QVDatabase::current()->updateUSN(high, 90, QString(), QString()));
        QCOMPARE(account.serialNo(), high);
        // The account object is shared by the process, so the user set here is removed again.
        QVUserAccount::resetCurrentAccount();
    }

    void sequenceNumbersWithoutAGenericWriter_data()
    {
        // A null expected line means that the call must return false without logging. The unknown
        // type also returns false but logs an assertion.
        QTest::addColumn<int>("itemType");
        QTest::addColumn<QString>("expectedLine");
        QTest::newRow("avatar") << 300 << QString();
        QTest::newRow("unknown") << 5 << QStringLiteral("[Assert]");
    }

    void sequenceNumbersWithoutAGenericWriter()
    {
        QFETCH(int, itemType);
        QFETCH(QString, expectedLine);
        const QString path = openFreshDatabase();
        execPlain(path, QStringLiteral("insert into ZTASK (ZUUID, ZUSN) values ('a', 7)"));
        execPlain(path, QStringLiteral("insert into ZDAILYREVIEW (ZDATE, ZUSN) values ('a', 7)"));
        // Counts the lines so far, so that only those added by the call itself are judged.
        const int linesBefore = logLines().size();

        QVERIFY(!QVDatabase::current()->updateUSN(99, itemType, QStringLiteral("a"), QStringLiteral("20240101")));
        const QStringList newLines = logLines().mid(linesBefore);
        if (expectedLine.isNull()) {
            QVERIFY2(newLines.isEmpty(), qPrintable(newLines.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(newLines.size(), 1);
            QVERIFY(newLines.first().contains(expectedLine));
        }
        if (itemType == 5)
            QVERIFY(newLines.first().endsWith(QStringLiteral("Unknown item type")));
        // "union all" keeps both sevens; a plain union would merge equal rows into one and hide a
        // table that had changed or lost its row.
        QCOMPARE(queryPlain(path, QStringLiteral("select ZUSN from ZTASK union all select ZUSN from ZDAILYREVIEW")),
                 (QStringList{QStringLiteral("7"), QStringLiteral("7")}));
    }

    void failingStatementsAreLoggedAndReported_data()
    {
        // The second column is SQLite's result code and message as the report must show them: 26
        // for a file that is no database, 8 for a refused write, 5 for a lock that was not
        // released in time.
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("sqliteFailure");
        QTest::newRow("not a database") << QStringLiteral("garbage") << QStringLiteral("26, file is not a database");
        QTest::newRow("read-only") << QStringLiteral("read-only") << QStringLiteral("8, attempt to write a readonly database");
        QTest::newRow("locked past the wait") << QStringLiteral("locked") << QStringLiteral("5, database is locked");
    }

    void failingStatementsAreLoggedAndReported()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, sqliteFailure);

        const QString folder = newFolderPath();
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Quorva.sqlite");
        if (obstacle == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        }
        QDir::setCurrent(folder);
        // InitDB would refuse this file after its check, so the database object is made directly
        // to get past it and meet the damage in a statement.
        if (obstacle == QLatin1String("garbage"))
            QVDatabase::replaceCurrent(QVDatabase::create());   // damaged after InitDB looked at it
        else
            QVERIFY(InitDB());
        QVERIFY(QVDatabase::current());
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // Opening gives a connection even for the garbage file, because SQLite reads the content
        // when a statement first needs it.
        QVERIFY(db);

        std::unique_ptr<SQLite::Database> lockHolder;
        if (obstacle == QLatin1String("read-only")) {
            // query_only makes writes on this connection fail with code 8 without touching file
            // permissions. The hook lifts it before the first report is stored, otherwise the
            // report could not be written either.
            QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("pragma query_only = 1")));
            s_beforeStore = [db] { SQLiteManager::executeUpdate(*db, QStringLiteral("pragma query_only = 0")); };
        } else if (obstacle == QLatin1String("locked")) {
            // A second connection holds the exclusive lock. Destroying it in the hook closes it
            // and ends its transaction, so the reports can be stored; the hook refers to this
            // local, which lives until the test ends.
            lockHolder = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
            lockHolder->exec("begin exclusive transaction");
            s_beforeStore = [&lockHolder] { lockHolder.reset(); };
        }
        // Installed after the setup, so the recorded reports come from the update below and not
        // from opening the database.
        QVReportLogSetStore(&recordingStore);

        QElapsedTimer timer;
        timer.start();
        QVERIFY(!QVDatabase::current()->updateUSN(5, 1, QStringLiteral("box"), QString()));
        if (obstacle == QLatin1String("locked"))
            QVERIFY(timer.elapsed() >= 1900);   // the busy wait ran out first

        // The failed check, then the table's own report; neither store attempt adds a report.
        QCOMPARE(s_reports.size(), 2);
        // The general failure check reports first, under the type "app"; the more exact report
        // with table and SQLite error follows under "box".
        QVERIFY(s_reports.at(0).startsWith(QStringLiteral("app|")));
        QVERIFY(s_reports.at(0).contains(QStringLiteral("QVLogProcessError(bRetCode)")));
        QCOMPARE(s_reports.at(1), QStringLiteral("box|-[QVDatabase updateUSNColumn:ofTable:withUUID:], zbox, %1")
                                      .arg(sqliteFailure));

        if (obstacle == QLatin1String("garbage")) {
            // Nothing can be stored in such a file: each store logs its failure once, no more.
            QCOMPARE(logLines(QStringLiteral("QVLogProcessError(bRetCode)")).size(), 3);
            return;
        }
        // One logged failure, that of the update itself: the hook removed the obstacle before the
        // first store, so neither store failed.
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(bRetCode)")).size(), 1);
        const QStringList stored = queryPlain(path, QStringLiteral("select zrestype, zexception, ZNOTES from zexception "
                                                                   "order by Z_PK"));
        QCOMPARE(stored.size(), 2);
        // Both rows arrived, and in the order in which they were reported, which the sort by the
        // growing key Z_PK shows.
        QVERIFY(stored.at(0).startsWith(QStringLiteral("app|")));
        // The text ends at the last bar, so the notes are empty text and not NULL, which the plain
        // query would write as a placeholder.
        QCOMPARE(stored.at(1), QStringLiteral("box|-[QVDatabase updateUSNColumn:ofTable:withUUID:], zbox, %1|")
                                   .arg(sqliteFailure));
    }
};

QUORVA_TEST_MAIN(TestQVDatabase)
#include "tst_QVDatabase.moc"
