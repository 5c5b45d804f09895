/*
 * Checks the path by which error reports end up as rows of zexception, both saved directly as an
 * Exception and sent through QVReportLog(). Each test starts with a fresh database and log, and
 * storedReports() reads the rows back with plain SQL. The later tests cover the cases where
 * storing cannot work, with no database open or with the table missing, and count log lines to
 * show that a failed report does not set off more reports.
 */
#include "DatabaseTestFixture.h"

#include "Exception.h"
#include "QVDBTableAccess.h"

#include <QRegularExpression>
#include <QThread>

using namespace DatabaseTest;

class TestQVDBException : public QObject
{
    Q_OBJECT

    QString m_path;

    // The column order matters to the callers, which split a row at '|': key, resource id, type,
    // text, notes.
    QStringList storedReports()
    {
        return queryPlain(m_path, QStringLiteral("select Z_PK, zresid, zrestype, zexception, ZNOTES from zexception "
                                                 "order by Z_PK"));
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    void reportsAreInsertedInOrder()
    {
        Exception record(QStringLiteral("0x1(MainThread:1)"), QStringLiteral("task"), QStringLiteral("it failed"),
                         QString());
        QVERIFY(QVDatabase::current()->dbException().save(record));
        // The save writes the new row's key back into the record, and the expected row text below
        // is built from it.
        QVERIFY(record.pk() > 0);
        // The notes are an empty string here and a null one in the first report. The rows must
        // keep them apart, as "" and <null>.
        QVReportLog(QStringLiteral("project"), QStringLiteral("x'); drop table zexception;--"), QStringLiteral(""));

        const QStringList rows = storedReports();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), QStringLiteral("%1|0x1(MainThread:1)|task|it failed|<null>").arg(record.pk()));
        const QStringList second = rows.at(1).split(QLatin1Char('|'));
        QVERIFY(second.at(0).toLongLong() > record.pk());
        QVERIFY(QRegularExpression(QStringLiteral("^0x[0-9a-f]+\\(MainThread:1\\)$")).match(second.at(1)).hasMatch());
        QCOMPARE(second.mid(2), (QStringList{"project", "x'); drop table zexception;--", ""}));
    }

    void reportsFromOtherThreadsSayso()
    {
        // The report has to be made inside the thread's function, because the id records the
        // calling thread: MainThread:0 here, against 1 in the test above.
        QScopedPointer<QThread> thread(QThread::create(
            [] { QVReportLog(QStringLiteral("app"), QStringLiteral("from a worker"), QString()); }));
        thread->start();
        // Waiting for the thread to end makes sure the row is written before it is read, and the
        // limit of five seconds keeps a hang from blocking the run.
        QVERIFY(thread->wait(5000));
        const QStringList rows = storedReports();
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().contains(QStringLiteral("(MainThread:0)|app|from a worker")));
    }

    void nothingIsStoredBeforeTheDatabaseIsOpen()
    {
        // The returned pointer keeps the open database alive while none is current, so the same
        // one can be put back afterwards.
        const std::shared_ptr<QVDatabase> database = QVDatabase::replaceCurrent(nullptr);
        QVReportLog(QStringLiteral("app"), QStringLiteral("too early"), QString());
        QVERIFY(!QVReportLogStoreInDatabase(QStringLiteral("r"), QStringLiteral("app"), QStringLiteral("x"), QString()));
        QVDatabase::replaceCurrent(database);
        QVERIFY(storedReports().isEmpty());
    }

    // A report that cannot be stored logs its failure once; that line's own report is dropped
    // instead of trying (and failing) again without end.
    void aFailedReportReportsNothingFurther()
    {
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // Dropped through the application's own connection, so the statements that follow run
        // against a database without the report table.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("drop table zexception")));

        QVReportLog(QStringLiteral("task"), QStringLiteral("direct"), QString());
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(bRetCode)")).size(), 1);

        const QVDBTableAccess boxes(QStringLiteral("QVDBBox"), QStringLiteral("zbox"), QStringLiteral("ZUUID"),
                                    QStringLiteral("box"));
        // The column does not exist, so the statement fails before its bound value matters.
        QVERIFY(!boxes.executeUpdate(QStringLiteral("update zbox set zmissing = ?"), {1}, QStringLiteral("x")));
        // The statement's own check, then one failed store for each of its two reports.
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(bRetCode)")).size(), 1 + 3);
        // Counting the shorter text gives the same four lines, 1 from the direct report and 3 from
        // the update, so no process error was logged with any other argument.
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError")).size(), 4);
    }
};

QUORVA_TEST_MAIN(TestQVDBException)
#include "tst_QVDBException.moc"
