// The log's line for a fatal signal: a child run of this program opens the log, installs the
// handler and dies of the signal; the log then ends with the line and the child's end is by that
// signal. A signal a sanitizer handles stays the sanitizer's, untouched.
#include "QuorvaTest.h"

#include "QVCrashLog.h"
#include "QVLog.h"
#include "QVStandardPaths.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr const char *kChildVariable = "QUORVA_CRASH_CHILD";

// The child's part: "<signal>" raises that signal, "trap" executes a trapping instruction. It
// first prints, per fatal signal, whether its action was the default one and whether the handler
// took it.
int crashChild(const QByteArray &how, int argc, char **argv)
{
    // No core file of the child: the test leaves nothing behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    QList<int> standard;
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
            standard << signal;
    }
    if (!InitQuorvaLog())
        return 3;
    const QList<int> taken = QVCrashLogInstall();
    const QList<int> again = QVCrashLogInstall();
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        std::printf("%d %d %d\n", signal, standard.contains(signal) ? 1 : 0, taken.contains(signal) ? 1 : 0);
    std::printf("again %d\n", int(again.size()));
    std::fflush(stdout);
    QVLogInfo(QStringLiteral("before the end"));
    if (how == "trap")
        __builtin_trap();
    std::raise(how.toInt());
    return 4;   // not reached when the signal ends the program
}

struct ChildEnd
{
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
    QStringList report;   // the child's lines
};

ChildEnd runChild(const QByteArray &how)
{
    ChildEnd end;
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray reportPath = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("child-report.txt")).toLocal8Bit();
    QList<QByteArray> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, kChildVariable, std::strlen(kChildVariable)) != 0)
            environment << QByteArray(*entry);
    }
    environment << QByteArray(kChildVariable) + '=' + how;
    QList<char *> envp;
    for (QByteArray &entry : environment)
        envp << entry.data();
    envp << nullptr;
    char *argv[] = {const_cast<char *>(program.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, reportPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return end;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    end.signalled = WIFSIGNALED(status);
    end.signal = end.signalled ? WTERMSIG(status) : 0;
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile report(QString::fromLocal8Bit(reportPath));
    if (report.open(QIODevice::ReadOnly))
        end.report = QString::fromUtf8(report.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return end;
}

QStringList logLines()
{
    QStringList lines;
    for (const QString &name : {QStringLiteral("quorva_1.log"), QStringLiteral("quorva_2.log")}) {
        QFile file(QDir(QVStandardPaths::quorvaDirectory()).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines << QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

} // namespace

class TestQVCrashLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineText_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<qlonglong>("seconds");
        QTest::addColumn<QString>("line");
        QTest::newRow("segmentation fault") << int(SIGSEGV) << 1797400800LL
                                            << "2026-12-16 06:00:00 +0000 [FATAL] terminated by signal 11 (SIGSEGV)";
        QTest::newRow("abort, a leap day") << int(SIGABRT) << 951827696LL
                                           << "2000-02-29 12:34:56 +0000 [FATAL] terminated by signal 6 (SIGABRT)";
        QTest::newRow("the epoch") << int(SIGILL) << 0LL << "1970-01-01 00:00:00 +0000 [FATAL] terminated by signal 4 (SIGILL)";
        QTest::newRow("last second of a year") << int(SIGFPE) << 1798761599LL
                                               << "2026-12-31 23:59:59 +0000 [FATAL] terminated by signal 8 (SIGFPE)";
    }
    void lineText()
    {
        QFETCH(int, signal);
        QFETCH(qlonglong, seconds);
        QFETCH(QString, line);
        char buffer[128];
        const int length = QVCrashLogFormatLine(signal, seconds, buffer, int(sizeof buffer));
        QCOMPARE(QString::fromLatin1(buffer, length), line + QLatin1Char('\n'));
        // A buffer too small is never overrun and still ends the line.
        char small[16];
        QCOMPARE(QVCrashLogFormatLine(signal, seconds, small, int(sizeof small)), 16);
        QCOMPARE(small[15], '\n');
    }

    void fatalSignalLeavesItsLine_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGSEGV") << QByteArray::number(SIGSEGV) << int(SIGSEGV);
        QTest::newRow("SIGBUS") << QByteArray::number(SIGBUS) << int(SIGBUS);
        QTest::newRow("SIGABRT") << QByteArray::number(SIGABRT) << int(SIGABRT);
        QTest::newRow("SIGFPE") << QByteArray::number(SIGFPE) << int(SIGFPE);
        QTest::newRow("SIGILL") << QByteArray::number(SIGILL) << int(SIGILL);
        QTest::newRow("trapping instruction") << QByteArray("trap") << int(SIGILL);
    }
    void fatalSignalLeavesItsLine()
    {
        QFETCH(QByteArray, how);
        QFETCH(int, signal);
        const ChildEnd end = runChild(how);
        // The child's report: per signal whether its action was the default and whether the
        // handler took it; the handler takes exactly the signals nobody else handles.
        QCOMPARE(end.report.size(), 6);
        bool taken = false;
        for (const QString &line : end.report.mid(0, 5)) {
            const QStringList fields = line.split(QLatin1Char(' '));
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields.at(2), fields.at(1));
            if (fields.at(0).toInt() == signal)
                taken = fields.at(2) == QLatin1String("1");
        }
        QCOMPARE(end.report.last(), QStringLiteral("again 0"));

        const QStringList lines = logLines();
        QVERIFY(!lines.isEmpty());
        if (taken) {
            QVERIFY2(end.signalled, qPrintable(QStringLiteral("exit code %1").arg(end.exitCode)));
            QCOMPARE(end.signal, signal);
            QVERIFY2(lines.last().endsWith(QStringLiteral(" +0000 [FATAL] terminated by signal %1 (%2)")
                                               .arg(signal)
                                               .arg(QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("SIG"))
                                                        ? QString::fromLatin1(QTest::currentDataTag())
                                                        : QStringLiteral("SIGILL"))),
                     qPrintable(lines.last()));
            QVERIFY(lines.at(lines.size() - 2).endsWith(QStringLiteral("before the end")));
        } else {
            // A sanitizer's signal: its own report and end, no line of ours.
            QVERIFY(!lines.last().contains(QStringLiteral("[FATAL]")));
            QVERIFY(end.signalled || end.exitCode != 0);
        }
    }
};

int main(int argc, char **argv)
{
    if (const QByteArray how = qgetenv(kChildVariable); !how.isEmpty())
        return crashChild(how, argc, argv);
    QuorvaTest::setUpProcess();
    int status = 0;
    {
        QApplication app(argc, argv);
        TestQVCrashLog test;
        status = QTest::qExec(&test, argc, argv);
    }
    QuorvaTest::awaitEndingThreads();
    return status;
}

#include "tst_QVCrashLog.moc"
