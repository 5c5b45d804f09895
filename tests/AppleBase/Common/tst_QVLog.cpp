/*
 * Runs the log on real files in the program's folder and checks its lines, the reports made from
 * failed checks, the switch between two files, the console output, the file modes and writing from
 * several threads. The log resumes from a file name and a line count in the user defaults, so a
 * test that needs a certain starting point stores these, and any file content, before it opens the
 * log. Two hooks record reports and console lines in static lists. Files, stored state and lists
 * are emptied before each test and each data row.
 */
#include "QuorvaTest.h"

#include "QVLog.h"
#include "QVLogOutput.h"
#include "QVReportLog.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>

#include <sys/stat.h>

namespace {

// Guards both recording lists, since the hooks may be called on whichever thread logs. The tests
// read the lists without it, so no other thread may be logging at that time.
QMutex s_reportsMutex;
QStringList s_reports;

// Joins the parts with '|' and drops the first argument. A failed check gives "app|", the log line
// with its newline, then "|" and empty notes.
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

// A missing file and an empty one both give an empty list. Only the piece after the final newline
// is dropped: "a\n" is one line, while a blank line in the middle still counts.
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

// The folder is made first because init() removes it. The file is closed on return, so its content
// is on disk before the log opens it. A failing QVERIFY leaves this helper only; the calling test
// goes on, already marked as failed.
void writeFile(const QString &name, const QByteArray &content)
{
    QDir().mkpath(QVStandardPaths::quorvaDirectory());
    QFile file(logPath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Filled only while a test has set recordConsole as the writer.
QStringList s_console;

void recordConsole(const QByteArray &line)
{
    QMutexLocker lock(&s_reportsMutex);
    s_console << QString::fromUtf8(line);
}

// Permission bits with setuid, setgid and sticky, so an unexpected special bit shows as well. A
// path that cannot be read gives 0, which matches none of the expected modes.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(0);
}

// Sets the two values the log resumes from: the file it writes to, and how many lines it has
// counted there. The count need not agree with the file's content, which lets a test start just
// below the switch without writing thousands of lines.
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
        // Closed before the folder goes, since an open log would keep writing to the removed file.
        // This also runs when no log is open, as before the first test.
        UnInitQuorvaLog();
        QDir(QVStandardPaths::quorvaDirectory()).removeRecursively();
        // Invalid values for both, so the file and count of the previous test do not carry over.
        storeLogState(QVariant(), QVariant());
        QMutexLocker lock(&s_reportsMutex);
        s_reports.clear();
        s_console.clear();
        QVReportLogSetStore(&recordReport);
    }

    // Runs after a failed test too, where an early return may have left the log open and the hooks
    // set.
    void cleanup()
    {
        UnInitQuorvaLog();
        QVReportLogSetStore(nullptr);
        QVLogSetConsoleWriter(nullptr);
    }

    void lineLayouts()
    {
        QVERIFY(InitQuorvaLog());
        QVERIFY(!InitQuorvaLog());   // already open
        // The percent signs must come out as typed: a message is text, not a format.
        QVLogInfo(QStringLiteral("hello %d %@ 100% done"));
        QVLogWarning(QStringLiteral("careful"));
        QVLogError(QStringLiteral("broken"));
        QVLogAssert(QStringLiteral("programming error"));
        // The check gives back the value of its condition, so callers can branch on it.
        const bool ok = QVLogProcessError(1 + 1 == 3);
        QVERIFY(!ok);
        QVERIFY(QVLogProcessError(true));
        QVLogProcessErrorContinue(false);
        QVLogCheckError(false);

        const QStringList lines = linesOf(QStringLiteral("quorva_1.log"));
        // Eight calls, seven lines: the check on true writes nothing.
        QCOMPARE(lines.size(), 7);
        const QString stamp = QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000)");
        // A hexadecimal value, 1 for the main thread, then the source file without its folder and
        // the line number. Lines from a worker carry MainThread:0, as
        // concurrentThreadsKeepLinesWhole expects.
        const QString where = QStringLiteral(R"(0x[0-9a-f]+\(MainThread:1\) tst_QVLog\.cpp:\(\d+\))");
        // The four places are filled by one arg() call, in a single pass, so percent signs inside
        // an inserted text are not taken for places. Texts with characters special to a pattern
        // are escaped before they go in.
        const QString level = QStringLiteral("^%1 \\[%2\\] <%3 .*lineLayouts.*> %4$");
        QVERIFY2(QRegularExpression(level.arg(stamp, QStringLiteral("INFO"), where,
                                              QRegularExpression::escape(QStringLiteral("hello %d %@ 100% done"))))
                     .match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QVERIFY(QRegularExpression(level.arg(stamp, QStringLiteral("WARNING"), where, QStringLiteral("careful"))).match(lines[1]).hasMatch());
        QVERIFY(QRegularExpression(level.arg(stamp, QStringLiteral("ERROR"), where, QStringLiteral("broken"))).match(lines[2]).hasMatch());
        QVERIFY(QRegularExpression(level.arg(stamp, QStringLiteral("Assert"), where, QStringLiteral("programming error"))).match(lines[3]).hasMatch());
        // A failed check has another layout: the macro's name and its condition as spelled in the
        // source stand before the bracket, and no message follows. The '+' in "1 + 1 == 3" needs
        // escaping, or it would act as a repetition.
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
        // The name of a check inside an ordinary message, here in lower case, must not turn the
        // line into a report.
        QVLogInfo(QStringLiteral("user typed qvlogprocesserror in a title"));
        QCOMPARE(s_reports.size(), 3);
        for (const QString &report : std::as_const(s_reports)) {
            QVERIFY(report.startsWith(QStringLiteral("app|")));
            QVERIFY2(report.endsWith(QStringLiteral("\n|")), qPrintable(report));   // line with its newline, empty notes
        }
        // Reports arrive in the order of the calls, so the second one belongs to the second check.
        QVERIFY(s_reports[1].contains(QStringLiteral("QVLogProcessErrorContinue(false)")));
        UnInitQuorvaLog();
        QVLogProcessError(false);   // closed again
        QCOMPARE(s_reports.size(), 3);
    }

    void appendsAndResumesAfterRestart()
    {
        // Content without a stored state: the log must append to it, but does not count it.
        writeFile(QStringLiteral("quorva_1.log"), "earlier run\n");
        QVERIFY(InitQuorvaLog());
        for (int i = 0; i < 3; ++i)
            QVLogInfo(QStringLiteral("line %1").arg(i));
        UnInitQuorvaLog();
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        QCOMPARE(defaults.objectForKey(QStringLiteral("quorva_log_file_name")).toString(), QStringLiteral("quorva_1.log"));
        // Three lines counted although the file now holds four, because the earlier one was never
        // counted. After the restart the count goes on from 3 to 4 while the file reaches five
        // lines.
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
        // A stored name that is neither of the two files is still written to until the switch;
        // only then does the log return to its own names.
        QTest::newRow("unknown name to first") << "older.log" << "quorva_1.log";
    }

    void switchesAfterTenThousandLines()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, nextName);
        // Two lines below the switch: the first call makes 9999, the second 10000, and the third
        // opens the count of the next file.
        storeLogState(storedName, 9998);
        // Old content in the next file must vanish on the switch; otherwise the two files would
        // grow with each round.
        writeFile(nextName, "stale content\nmore\n");
        QVERIFY(InitQuorvaLog());
        QVLogInfo(QStringLiteral("line 9999"));      // count becomes 9999, same file
        QVLogInfo(QStringLiteral("line 10000"));     // still written here, then the switch
        QVLogInfo(QStringLiteral("first of the next file"));
        UnInitQuorvaLog();

        const QStringList current = linesOf(storedName);
        // Keeps the index size() - 2 below in range.
        QVERIFY(current.size() >= 2);
        QVERIFY(current[current.size() - 2].endsWith(QStringLiteral("line 9999")));
        QVERIFY(current.last().endsWith(QStringLiteral("line 10000")));
        const QStringList next = linesOf(nextName);
        QCOMPARE(next.size(), 1);   // emptied on the switch
        QVERIFY(next.first().endsWith(QStringLiteral("first of the next file")));
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        QCOMPARE(defaults.objectForKey(QStringLiteral("quorva_log_file_name")).toString(), nextName);
        // The count starts again at zero on the switch, and one line followed.
        QCOMPARE(defaults.integerForKey(QStringLiteral("quorva_log_file_line_number")), 1);
    }

    void failedSwitchFallsBackToTheConsole()
    {
        // The next line is number 10000, so the first check below brings on the switch.
        storeLogState(QStringLiteral("quorva_1.log"), 9999);
        QDir().mkpath(logPath(QStringLiteral("quorva_2.log")));   // a folder cannot be opened as a file
        QVERIFY(InitQuorvaLog());
        QVLogProcessError(false);                 // written, then the switch fails: not stored
        QVLogProcessError(false);                 // console only
        QVERIFY(s_reports.isEmpty());
        QCOMPARE(linesOf(QStringLiteral("quorva_1.log")).size(), 1);
        // Opening answers false while a log is open, as lineLayouts shows, so true here means the
        // failed switch left the log closed.
        QVERIFY(InitQuorvaLog());                 // the log can be opened again
    }

    // The terminal gets warnings, errors, assertions and failed checks, one short line each; the
    // file keeps every line in full.
    void consoleShowsProblemsOnly()
    {
        QVLogSetConsoleWriter(&recordConsole);
        QVERIFY(InitQuorvaLog());
        QVLogInfo(QStringLiteral("sync done:\nstatusCode: 200\ntasksUpdated: 1"));
        // Both kinds of line break are used: "\r\n" must count as one break and give a single " |
        // ", not two.
        QVLogWarning(QStringLiteral("first\nsecond\r\nthird"));
        QVLogError(QStringLiteral("broken %d"));
        QVLogAssert(QStringLiteral("programming error"));
        QVLogProcessError(1 + 1 == 3);
        QVLogCheckError(false);
        // Far longer than the 600 characters allowed below, so it passes only if the console line
        // is shortened.
        QVLogError(QString(2000, QLatin1Char('y')));
        UnInitQuorvaLog();
        QVLogWarning(QStringLiteral("log closed"));

        // Eight calls before the log is closed and one after; the information line and nothing
        // else...
        QCOMPARE(s_console.size(), 7);
        for (const QString &line : std::as_const(s_console)) {
            // Exactly one newline, at the end, keeps each entry on one terminal line even when its
            // message has several.
            QVERIFY2(line.endsWith(QLatin1Char('\n')) && line.count(QLatin1Char('\n')) == 1, qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("TestQVLog::consoleShowsProblemsOnly")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("void ")) && !line.contains(QStringLiteral("MainThread")),
                     qPrintable(line));
            QVERIFY2(line.size() < 600, qPrintable(line.left(100)));
        }
        const QString time = QStringLiteral(R"(^\d\d:\d\d:\d\d )");
        QVERIFY2(QRegularExpression(time + QStringLiteral(R"(\[WARNING\] TestQVLog::consoleShowsProblemsOnly: first \| second \| third\n$)"))
                     .match(s_console[0]).hasMatch(), qPrintable(s_console[0]));
        QVERIFY(s_console[1].endsWith(QStringLiteral("[ERROR] TestQVLog::consoleShowsProblemsOnly: broken %d\n")));
        QVERIFY(s_console[2].contains(QStringLiteral("[Assert] ")));
        // A failed check has no message, so it shows its condition and source position; the
        // warning and error lines above carry no position.
        QVERIFY2(QRegularExpression(time + QStringLiteral(R"(QVLogProcessError\(1 \+ 1 == 3\) TestQVLog::consoleShowsProblemsOnly \(tst_QVLog\.cpp:\d+\)\n$)"))
                     .match(s_console[3]).hasMatch(), qPrintable(s_console[3]));
        QVERIFY(s_console[4].contains(QStringLiteral("QVLogCheckError(false)")));
        QVERIFY(s_console[6].contains(QStringLiteral("log closed")));

        // In the file the message keeps its line breaks, so this one call takes up three lines
        // there, and the first of them holds the level and the full signature.
        const QStringList file = linesOf(QStringLiteral("quorva_1.log"));
        QVERIFY(file.first().contains(QStringLiteral("[INFO] <")));
        QVERIFY(file.first().contains(QStringLiteral("void TestQVLog::consoleShowsProblemsOnly()")));
        QVERIFY(file.contains(QStringLiteral("statusCode: 200")));   // the file keeps the message whole
    }

    // The signatures come in the spellings of both gcc and clang, which differ for lambdas and
    // anonymous namespaces but must give the same short name.
    void shortFunctionName_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("name");
        QTest::newRow("method") << "bool QVBizTask::save(const TaskPtr&, bool)" << "QVBizTask::save";
        QTest::newRow("constructor") << "QVChangeBroadcast::QVChangeBroadcast(QObject*)" << "QVChangeBroadcast::QVChangeBroadcast";
        // The return type has a blank and a comma inside its angle brackets, so cutting at the
        // first blank would leave "int> Foo::bar".
        QTest::newRow("template return type") << "std::map<QString, int> Foo::bar() const" << "Foo::bar";
        QTest::newRow("reference return type") << "static const QString &Foo::name()" << "Foo::name";
        // A lambda goes by the name of the function around it, not by its own call operator.
        QTest::newRow("gcc lambda") << "AppDelegate::AppDelegate(QVShellSync&, QObject*)::<lambda(const QString&)>"
                                    << "AppDelegate::AppDelegate";
        QTest::newRow("clang lambda") << "auto AppDelegate::sync()::(anonymous class)::operator()() const"
                                      << "AppDelegate::sync";
        QTest::newRow("gcc anonymous namespace") << "bool {anonymous}::storeComment(const TaskCommentPtr&, qint32)"
                                                 << "storeComment";
        QTest::newRow("clang anonymous namespace") << "bool (anonymous namespace)::storeComment(const TaskCommentPtr &, qint32)"
                                                   << "storeComment";
        // Here the first pair of parentheses is part of the name and does not open the parameters.
        QTest::newRow("call operator") << "void Sorter::operator()(int) const" << "Sorter::operator()";
        QTest::newRow("free function") << "int main(int, char**)" << "main";
    }
    void shortFunctionName()
    {
        QFETCH(QString, signature);
        QFETCH(QString, name);
        QCOMPARE(QVLogShortFunctionName(signature.toUtf8().constData()), name);
    }

    // Besides every 10,000 lines, a file is left once it reaches the size bound: long lines, or a
    // file an earlier run left large, never grow it further.
    void switchesBySize_data()
    {
        QTest::addColumn<qint64>("leftOver");     // bytes already in quorva_1.log
        QTest::addColumn<int>("lineBytes");
        QTest::addColumn<int>("linesBeforeSwitch");
        // 8 times 524,288 is 4,194,304 bytes of payload. The test works out from the bound whether
        // a row should switch, so the rows do not say so themselves.
        QTest::newRow("long lines") << qint64(0) << 512 * 1024 << 8;
        // Already past the bound when opened: one line still goes to this file, and the switch
        // follows it.
        QTest::newRow("file left large by an earlier run") << QVLogMaxFileBytes + 10 << 100 << 1;
        QTest::newRow("short lines stay") << qint64(0) << 100 << 20;
    }
    void switchesBySize()
    {
        QFETCH(qint64, leftOver);
        QFETCH(int, lineBytes);
        QFETCH(int, linesBeforeSwitch);
        // A count of 10 keeps every row far from 10,000 lines, so a switch can only come from the
        // size.
        storeLogState(QStringLiteral("quorva_1.log"), 10);
        writeFile(QStringLiteral("quorva_1.log"), QByteArray(leftOver, 'o'));
        QVERIFY(InitQuorvaLog());
        const QString payload(lineBytes, QLatin1Char('z'));
        for (int i = 0; i < linesBeforeSwitch; ++i)
            QVLogInfo(QStringLiteral("%1 %2").arg(i).arg(payload));
        QVLogInfo(QStringLiteral("after"));
        UnInitQuorvaLog();

        const QStringList first = linesOf(QStringLiteral("quorva_1.log"));
        const QStringList second = linesOf(QStringLiteral("quorva_2.log"));
        // Counts payload only and leaves out the stamp and position of each line, so the real file
        // is somewhat larger than this sum.
        const bool bySize = leftOver + qint64(linesBeforeSwitch) * lineBytes >= QVLogMaxFileBytes;
        if (bySize) {
            // One line in the second file means the switch came directly after the last of
            // linesBeforeSwitch, neither earlier nor later.
            QCOMPARE(second.size(), 1);
            QVERIFY(second.first().endsWith(QStringLiteral("after")));
            // The size is allowed to pass the bound by the line that reaches it: its payload, and
            // up to 200 bytes for what the log puts around it.
            QVERIFY(QFileInfo(logPath(QStringLiteral("quorva_1.log"))).size() < QVLogMaxFileBytes + lineBytes + 200);
            QCOMPARE(QVUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("quorva_log_file_line_number")), 1);
        } else {
            // Also true when the second file was never created, since linesOf gives an empty list
            // for it.
            QVERIFY(second.isEmpty());
            QVERIFY(first.last().endsWith(QStringLiteral("after")));
        }
    }

    // Log files are the owner's alone, whatever the umask; so is the program's folder.
    void filesAreOwnerOnly()
    {
        // Under this umask a file created with the usual 0666 would get 0644, readable by others,
        // so 0600 below has to come from the log itself.
        const mode_t previous = ::umask(022);
        storeLogState(QStringLiteral("quorva_1.log"), 9999);   // the first line switches files
        // Kept and verified later: a failing QVERIFY returns at once, and the changed umask would
        // stay for the rest of the process.
        const bool opened = InitQuorvaLog();
        QVLogInfo(QStringLiteral("one"));
        QVLogInfo(QStringLiteral("two"));
        UnInitQuorvaLog();
        ::umask(previous);
        QVERIFY(opened);
        QCOMPARE(modeOf(QVStandardPaths::quorvaDirectory()), mode_t(0700));
        QCOMPARE(modeOf(logPath(QStringLiteral("quorva_1.log"))), mode_t(0600));
        QCOMPARE(modeOf(logPath(QStringLiteral("quorva_2.log"))), mode_t(0600));
    }

    void concurrentThreadsKeepLinesWhole()
    {
        // 8 threads with 400 lines make 3,200. From 9000 on, 1,000 go to the first file and 2,200
        // to the second, which stays short of another switch that would empty the first file and
        // lose lines.
        storeLogState(QStringLiteral("quorva_1.log"), 9000);   // the run crosses one switch
        QVERIFY(InitQuorvaLog());
        constexpr int threads = 8;
        constexpr int perThread = 400;
        const QString padding(200, QLatin1Char('x'));
        QList<QThread *> workers;
        for (int t = 0; t < threads; ++t) {
            // The padding is captured by reference and must outlive the workers; the wait below
            // sees to that. The thread number is copied because it changes with the loop.
            workers << QThread::create([t, &padding] {
                for (int i = 0; i < perThread; ++i)
                    QVLogInfo(QStringLiteral("worker %1 line %2 %3 end").arg(t).arg(i).arg(padding));
            });
            workers.last()->start();
        }
        for (QThread *worker : workers) {
            // A QThread must have finished before it is deleted; deleting a running one ends the
            // program.
            QVERIFY(worker->wait(60000));
            delete worker;
        }
        UnInitQuorvaLog();

        const QStringList all = linesOf(QStringLiteral("quorva_1.log")) + linesOf(QStringLiteral("quorva_2.log"));
        QCOMPARE(all.size(), threads * perThread);
        // Anchored at the end and with exactly 200 x, so a line cut short or mixed with another
        // does not match.
        const QRegularExpression whole(QStringLiteral(R"(MainThread:0\) .*> worker (\d) line (\d+) x{200} end$)"));
        QSet<QString> seen;
        for (const QString &line : all) {
            const auto match = whole.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line.left(120)));
            seen.insert(match.captured(1) + QLatin1Char('/') + match.captured(2));
        }
        // The total alone would miss one line lost and another written twice. The pairs of worker
        // and line, such as "3/17", must all be different as well.
        QCOMPARE(seen.size(), threads * perThread);
        // Exactly 1,000 lines shows that the count is right under contention: no thread wrote to
        // the old file after the switch, and none switched early.
        QCOMPARE(linesOf(QStringLiteral("quorva_1.log")).size(), 1000);
        QCOMPARE(QVUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("quorva_log_file_line_number")),
                 threads * perThread - 1000);
    }
};

QUORVA_TEST_MAIN(TestQVLog)
#include "tst_QVLog.moc"
