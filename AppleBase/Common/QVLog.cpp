/*
 * Formats log messages and failed checks, and appends them to one of two files used in turn.
 * QVLogWrite and QVLogCheck send a short line to the console and a full one to QVLogPrintf, which
 * writes, counts, switches files and passes marked lines on as error reports. InitQuorvaLog must
 * succeed before lines reach a file; until then, and after UnInitQuorvaLog, QVLogPrintf drops
 * them. The file name and line count pass from one run to the next through the user defaults. The
 * crash handler is told of each change of file.
 */
#include "QVLog.h"
#include "QVLogOutput.h"

#include "QVCrashLog.h"
#include "QVReportLog.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QTimeZone>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFileNameKey = QStringLiteral("quorva_log_file_name");
const QString kLineNumberKey = QStringLiteral("quorva_log_file_line_number");
const QString kFirstFile = QStringLiteral("quorva_1.log");
const QString kSecondFile = QStringLiteral("quorva_2.log");
constexpr qint32 kLinesPerFile = 10000;

// The writer's shared state. One mutex keeps the write, count, switch and flush of a line
// together so concurrent callers never interleave inside a file or write to a closing one.
struct Writer
{
    // Not recursive: code that runs while it is held must not log, or the thread would wait for
    // itself.
    QMutex mutex;
    bool open = false;
    FILE *file = nullptr;
    QString fileName = kFirstFile;
    qint32 lineCount = 0;
    qint64 byteCount = 0;   // size of the current file
};

Writer &writer()
{
    // Built on the first call, which C++ makes thread-safe, so it needs no set-up step.
    static Writer w;
    return w;
}

// Opens a log file for appending or emptied; readable by its owner only, also when an earlier run
// left it wider. `size` receives the file's size after opening.
FILE *openInLogFolder(const QString &name, bool empty, qint64 *size)
{
    const QByteArray path = QFile::encodeName(QDir(QVStandardPaths::quorvaDirectory()).filePath(name));
    // The mode given here counts only when the file is created, hence the fchmod further down for
    // one that already exists.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | (empty ? O_TRUNC : O_APPEND), 0600);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // Size and truncation have their meaning only for a regular file, so anything else under that
    // name is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    ::fchmod(fd, 0600);
    // The mode "w" does not truncate in fdopen; O_TRUNC has already emptied the file.
    FILE *file = ::fdopen(fd, empty ? "w" : "a");
    // The stream owns the descriptor only once fdopen succeeds, so a failure must close it here.
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    *size = empty ? 0 : qint64(info.st_size);
    return file;
}

bool isMainThread()
{
    // Without an application object the Linux rule decides: the main thread's id equals the
    // process id.
    if (QCoreApplication *app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return ::gettid() == ::getpid();
}

QString nowDescription()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString sourceFileName(const char *file)
{
    return QFileInfo(QString::fromUtf8(file)).fileName();
}

QString consoleTime()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

bool InitQuorvaLog()
{
    Writer &w = writer();
    QMutexLocker lock(&w.mutex);
    if (w.open)
        return false;

    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    const QString storedName = defaults.objectForKey(kFileNameKey).toString();
    w.fileName = storedName.isEmpty() ? kFirstFile : storedName;
    // Counting goes on where the last saved run stopped: with 9,990 stored, the tenth new line
    // triggers the switch.
    w.lineCount = qint32(defaults.integerForKey(kLineNumberKey));

    // The name only ever names a file inside the log folder.
    if (w.fileName.contains(QLatin1Char('/')) || w.fileName == QLatin1String(".") || w.fileName == QLatin1String(".."))
        w.fileName = kFirstFile;

    // Has to come before opening, since O_CREAT creates a file but not its folder.
    QVStandardPaths::makePrivateDirectory(QVStandardPaths::quorvaDirectory());
    // Appends, so earlier lines stay, and takes the byte count from the file itself, which is
    // right even when the stored line count is stale.
    w.file = openInLogFolder(w.fileName, false, &w.byteCount);
    if (!w.file)
        return false;
    QVCrashLogSetFile(::fileno(w.file));
    w.open = true;
    return true;
}

void UnInitQuorvaLog()
{
    Writer &w = writer();
    QMutexLocker lock(&w.mutex);
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(w.fileName, kFileNameKey);
    defaults.setObject(qint64(w.lineCount), kLineNumberKey);
    defaults.synchronize();
    // The handler holds its own duplicate, which the fclose below would not close.
    QVCrashLogSetFile(-1);
    if (w.file) {
        std::fclose(w.file);
        w.file = nullptr;
    }
    w.open = false;
}

void QVLogPrintf(const QString &text)
{
    const QByteArray utf8Line = (text + QLatin1Char('\n')).toUtf8();
    bool storeReport = false;
    {
        Writer &w = writer();
        QMutexLocker lock(&w.mutex);
        if (!w.open || !w.file)
            return;
        std::fwrite(utf8Line.constData(), 1, size_t(utf8Line.size()), w.file);
        // The line that fills a file still belongs to it: the 10,000th finds 9,999 here, is
        // written, and then causes the switch, so the next line opens the other file. The size
        // bound works alike, so a file may pass it by part of one line.
        const qint32 previous = w.lineCount;
        ++w.lineCount;
        w.byteCount += utf8Line.size();
        // By count, or by size: long lines, or a count lost with an abnormal end, never let one
        // file grow without limit.
        if (previous >= kLinesPerFile - 1 || w.byteCount >= QVLogMaxFileBytes) {
            // Closing also flushes the line just written, which is still in the stream's buffer.
            std::fclose(w.file);
            w.file = nullptr;
            // Any name but the first, including another one read from the defaults, leads back to
            // the first.
            w.fileName = (w.fileName == kFirstFile) ? kSecondFile : kFirstFile;
            // Opened emptied: what this file held from its previous turn is discarded.
            w.file = openInLogFolder(w.fileName, true, &w.byteCount);
            if (!w.file) {
                QVCrashLogSetFile(-1);
                // The log now counts as closed, so later lines are dropped until InitQuorvaLog
                // succeeds again.
                w.open = false;
                return;
            }
            QVCrashLogSetFile(::fileno(w.file));
            w.lineCount = 0;
        }
        // Hands each line to the system at once, so it outlives a crash of the program.
        std::fflush(w.file);
        // Matches the word anywhere in the line, so "QVLogProcessErrorContinue" counts too, while
        // "QVLogCheckError" does not.
        storeReport = text.contains(QLatin1String("QVLogProcessError"), Qt::CaseInsensitive);
    }
    // Stored outside the writer's lock: storing may itself log.
    if (storeReport)
        QVReportLog(QStringLiteral("app"), text + QLatin1Char('\n'), QString());
}

QString QVLogThreadDescription()
{
    // The pointer is the address of the QThread object, not a system thread id.
    return QString::asprintf("%p(MainThread:%d)", static_cast<void *>(QThread::currentThread()),
                             isMainThread() ? 1 : 0);
}

void QVLogWrite(QVLogLevel level, const char *file, int line, const char *function, const QString &message)
{
    const char *word = "INFO";
    switch (level) {
    case QVLogLevel::Info: word = "INFO"; break;
    case QVLogLevel::Warning: word = "WARNING"; break;
    case QVLogLevel::Error: word = "ERROR"; break;
    case QVLogLevel::Assert: word = "Assert"; break;
    }
    // The console line does not depend on the log being open; Info lines go to the file alone.
    if (level != QVLogLevel::Info)
        QVLogWriteConsole(consoleTime() + QStringLiteral(" [") + QLatin1String(word) + QStringLiteral("] ")
                     + QVLogShortFunctionName(function) + QStringLiteral(": ") + message);
    // "%@ [INFO] <%p(MainThread:%d) %@:(%d) %@> %@"
    QVLogPrintf(nowDescription() + QStringLiteral(" [") + QLatin1String(word) + QStringLiteral("] <")
                + QVLogThreadDescription() + QLatin1Char(' ') + sourceFileName(file) + QStringLiteral(":(")
                + QString::number(line) + QStringLiteral(") ") + QString::fromUtf8(function)
                + QStringLiteral("> ") + message);
}

bool QVLogCheck(bool ok, QVLogCheckForm form, const char *condition, const char *file, int line,
                const char *function)
{
    if (ok)
        return true;
    const char *marker = "QVLogProcessError";
    // The marker also decides the follow-up: QVLogPrintf searches for it, so both ProcessError
    // forms are stored as reports and CheckError is only logged.
    switch (form) {
    case QVLogCheckForm::ProcessError: marker = "QVLogProcessError"; break;
    case QVLogCheckForm::ProcessErrorContinue: marker = "QVLogProcessErrorContinue"; break;
    case QVLogCheckForm::CheckError: marker = "QVLogCheckError"; break;
    }
    QVLogWriteConsole(consoleTime() + QLatin1Char(' ') + QLatin1String(marker) + QLatin1Char('(')
                 + QString::fromUtf8(condition) + QStringLiteral(") ") + QVLogShortFunctionName(function)
                 + QStringLiteral(" (") + sourceFileName(file) + QLatin1Char(':') + QString::number(line)
                 + QLatin1Char(')'));
    // "%@ QVLogProcessError(%@) [%p(MainThread:%d) %@:(%d)] <%@>"
    QVLogPrintf(nowDescription() + QLatin1Char(' ') + QLatin1String(marker) + QLatin1Char('(')
                + QString::fromUtf8(condition) + QStringLiteral(") [") + QVLogThreadDescription()
                + QLatin1Char(' ') + sourceFileName(file) + QStringLiteral(":(") + QString::number(line)
                + QStringLiteral(")] <") + QString::fromUtf8(function) + QLatin1Char('>'));
    return false;
}
