#include "QuorvaTest.h"

#include "QVLog.h"
#include "QVReportLog.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

namespace {

QMutex s_reportsMutex;
QStringList s_reports;

bool recordReport(const QString &, const QString &resType, const QString &exception, const QString &notes)
{
    QMutexLocker lock(&s_reportsMutex);
    s_reports << resType + QLatin1Char('|') + exception + QLatin1Char('|') + notes;
    return true;
}

QString logPath(const QString &name)
{
    return QDir(QVStandardPaths::quorvaDirectory()).filePath(name);
}

QStringList linesOf(const QString &name)
{
    QFile file(logPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeFile(const QString &name, const QByteArray &content)
{
    QDir().mkpath(QVStandardPaths::quorvaDirectory());
    QFile file(logPath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void storeLogState(const QVariant &name, const QVariant &count)
{
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(name, QStringLiteral("quorva_log_file_name"));
    defaults.setObject(count, QStringLiteral("quorva_log_file_line_number"));
}

} // namespace

class TestQVLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        UnInitQuorvaLog();
        QDir(QVStandardPaths::quorvaDirectory()).removeRecursively();
        storeLogState(QVariant(), QVariant());
        QMutexLocker lock(&s_reportsMutex);
        s_reports.clear();
        QVReportLogSetStore(&recordReport);
    }

    void cleanup()
    {
        UnInitQuorvaLog();
        QVReportLogSetStore(nullptr);
    }

    void lineLayouts()
    {
        QVERIFY(InitQuorvaLog());
        QVERIFY(!InitQuorvaLog());   // already open
        QVLogInfo(QStringLiteral("hello %d %@ 100% done"));
        QVLogWarning(QStringLiteral("careful"));
        QVLogError(QStringLiteral("broken"));
        QVLogAssert(QStringLiteral("programming error"));
        const bool ok = QVLogProcessError(1 + 1 == 3);
        QVERIFY(!ok);
        QVERIFY(QVLogProcessError(true));
        QVLogProcessErrorContinue(false);
        QVLogCheckError(false);

        const QStringList lines = linesOf(QStringLiteral("quorva_1.log"));
        QCOMPARE(lines.size(), 7);
        const QString stamp = QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000)");
        const QString where = QStringLiteral(R"(0x[0-9a-f]+\(MainThread:1\) tst_QVLog\.cpp:\(\d+\))");
        const QString level = QStringLiteral("^%1 \\[%2\\] <%3 .*lineLayouts.*> %4$");
        QVERIFY2(QRegularExpression(level.arg(stamp, QStringLiteral("INFO"), where,
                                              QRegularExpression::escape(QStringLiteral("hello %d %@ 100% done"))))
                     .match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QVERIFY(QRegularExpression(level.arg(stamp, QStringLiteral("WARNING"), where, QStringLiteral("careful"))).match(lines[1]).hasMatch());
        QVERIFY(QRegularExpression(level.arg(stamp, QStringLiteral("ERROR"), where, QStringLiteral("broken"))).match(lines[2]).hasMatch());
        QVERIFY(QRegularExpression(level.arg(stamp, QStringLiteral("Assert"), where, QStringLiteral("programming error"))).match(lines[3]).hasMatch());
        const QString check = QStringLiteral("^%1 %2\\(%3\\) \\[%4\\] <.*lineLayouts.*>$");
        QVERIFY2(QRegularExpression(check.arg(stamp, QStringLiteral("QVLogProcessError"),
                                              QRegularExpression::escape(QStringLiteral("1 + 1 == 3")), where))
                     .match(lines[4]).hasMatch(), qPrintable(lines[4]));
        QVERIFY(QRegularExpression(check.arg(stamp, QStringLiteral("QVLogProcessErrorContinue"), QStringLiteral("false"), where)).match(lines[5]).hasMatch());
        QVERIFY(QRegularExpression(check.arg(stamp, QStringLiteral("QVLogCheckError"), QStringLiteral("false"), where)).match(lines[6]).hasMatch());
    }

    void markedLinesBecomeReports()
    {
        QVLogProcessError(false);   // log not open yet: console only, no report
        QVERIFY(s_reports.isEmpty());
        QVERIFY(InitQuorvaLog());
        QVLogProcessError(false);
        QVLogProcessErrorContinue(false);
        QVLogCheckError(false);
        QVLogInfo(QStringLiteral("user typed qvlogprocesserror in a title"));
        QCOMPARE(s_reports.size(), 3);
        for (const QString &report : std::as_const(s_reports)) {
            QVERIFY(report.startsWith(QStringLiteral("app|")));
            QVERIFY2(report.endsWith(QStringLiteral("\n|")), qPrintable(report));   // line with its newline, empty notes
        }
        QVERIFY(s_reports[1].contains(QStringLiteral("QVLogProcessErrorContinue(false)")));
        UnInitQuorvaLog();
        QVLogProcessError(false);   // closed again
        QCOMPARE(s_reports.size(), 3);
    }

    void appendsAndResumesAfterRestart()
    {
        writeFile(QStringLiteral("quorva_1.log"), "earlier run\n");
        QVERIFY(InitQuorvaLog());
        for (int i = 0; i < 3; ++i)
            QVLogInfo(QStringLiteral("line %1").arg(i));
        UnInitQuorvaLog();
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        QCOMPARE(defaults.objectForKey(QStringLiteral("quorva_log_file_name")).toString(), QStringLiteral("quorva_1.log"));
        QCOMPARE(defaults.integerForKey(QStringLiteral("quorva_log_file_line_number")), 3);
        QVERIFY(InitQuorvaLog());
        QVLogInfo(QStringLiteral("after restart"));
        UnInitQuorvaLog();
        const QStringList lines = linesOf(QStringLiteral("quorva_1.log"));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.first(), QStringLiteral("earlier run"));
        QVERIFY(lines.last().endsWith(QStringLiteral("after restart")));
        QCOMPARE(defaults.integerForKey(QStringLiteral("quorva_log_file_line_number")), 4);
    }

    void switchesAfterTenThousandLines_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("nextName");
        QTest::newRow("first to second") << "quorva_1.log" << "quorva_2.log";
        QTest::newRow("second to first") << "quorva_2.log" << "quorva_1.log";
        QTest::newRow("unknown name to first") << "older.log" << "quorva_1.log";
    }

    void switchesAfterTenThousandLines()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, nextName);
        storeLogState(storedName, 9998);
        writeFile(nextName, "stale content\nmore\n");
        QVERIFY(InitQuorvaLog());
        QVLogInfo(QStringLiteral("line 9999"));      // count becomes 9999, same file
        QVLogInfo(QStringLiteral("line 10000"));     // still written here, then the switch
        QVLogInfo(QStringLiteral("first of the next file"));
        UnInitQuorvaLog();

        const QStringList current = linesOf(storedName);
        QVERIFY(current.size() >= 2);
        QVERIFY(current[current.size() - 2].endsWith(QStringLiteral("line 9999")));
        QVERIFY(current.last().endsWith(QStringLiteral("line 10000")));
        const QStringList next = linesOf(nextName);
        QCOMPARE(next.size(), 1);   // emptied on the switch
        QVERIFY(next.first().endsWith(QStringLiteral("first of the next file")));
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        QCOMPARE(defaults.objectForKey(QStringLiteral("quorva_log_file_name")).toString(), nextName);
        QCOMPARE(defaults.integerForKey(QStringLiteral("quorva_log_file_line_number")), 1);
    }

    void failedSwitchFallsBackToTheConsole()
    {
        storeLogState(QStringLiteral("quorva_1.log"), 9999);
        QDir().mkpath(logPath(QStringLiteral("quorva_2.log")));   // a folder cannot be opened as a file
        QVERIFY(InitQuorvaLog());
        QVLogProcessError(false);                 // written, then the switch fails: not stored
        QVLogProcessError(false);                 // console only
        QVERIFY(s_reports.isEmpty());
        QCOMPARE(linesOf(QStringLiteral("quorva_1.log")).size(), 1);
        QVERIFY(InitQuorvaLog());                 // the log can be opened again
    }

    void concurrentThreadsKeepLinesWhole()
    {
        storeLogState(QStringLiteral("quorva_1.log"), 9000);   // the run crosses one switch
        QVERIFY(InitQuorvaLog());
        constexpr int threads = 8;
        constexpr int perThread = 400;
        const QString padding(200, QLatin1Char('x'));
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([t, &padding] {
                for (int i = 0; i < perThread; ++i)
                    QVLogInfo(QStringLiteral("worker %1 line %2 %3 end").arg(t).arg(i).arg(padding));
            });
            workers.last()->start();
        }
        for (QThread *worker : workers) {
            QVERIFY(worker->wait(60000));
            delete worker;
        }
        UnInitQuorvaLog();

        const QStringList all = linesOf(QStringLiteral("quorva_1.log")) + linesOf(QStringLiteral("quorva_2.log"));
        QCOMPARE(all.size(), threads * perThread);
        const QRegularExpression whole(QStringLiteral(R"(MainThread:0\) .*> worker (\d) line (\d+) x{200} end$)"));
        QSet<QString> seen;
        for (const QString &line : all) {
            const auto match = whole.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line.left(120)));
            seen.insert(match.captured(1) + QLatin1Char('/') + match.captured(2));
        }
        QCOMPARE(seen.size(), threads * perThread);
        QCOMPARE(linesOf(QStringLiteral("quorva_1.log")).size(), 1000);
        QCOMPARE(QVUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("quorva_log_file_line_number")),
                 threads * perThread - 1000);
    }
};

QUORVA_TEST_MAIN(TestQVLog)
#include "tst_QVLog.moc"
