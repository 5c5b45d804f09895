/*
 * Reads the log back from disk by byte offset: logLines starts at 0, a LogMark at the size the
 * file had when the mark was taken. A file that can't be opened reads as empty. A mark taken
 * before restartLog no longer fits the new file.
 */
#include "QuorvaTestLog.h"

#include "QVLog.h"
#include "QVStandardPaths.h"
#include "QVUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace QuorvaTest {

namespace {
QByteArray readFrom(qint64 offset)
{
    QFile file(logFilePath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.readAll();
}
} // namespace

QString logFilePath()
{
    return QDir(QVStandardPaths::quorvaDirectory()).filePath(QStringLiteral("quorva_1.log"));
}

void restartLog()
{
    // Closed first, because a log still open would go on writing to a deleted file.
    UnInitQuorvaLog();
    QDir(QVStandardPaths::quorvaDirectory()).removeRecursively();
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(QVariant(), QStringLiteral("quorva_log_file_name"));
    defaults.setObject(QVariant(), QStringLiteral("quorva_log_file_line_number"));
    InitQuorvaLog();
}

QStringList logLines(const QString &containing)
{
    QStringList lines = QString::fromUtf8(readFrom(0)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!containing.isNull())
        lines = lines.filter(containing);
    return lines;
}

// A missing file has size 0, so the mark then covers everything logged later.
LogMark::LogMark() : m_offset(QFileInfo(logFilePath()).size()) {}

QString LogMark::newText() const
{
    return QString::fromUtf8(readFrom(m_offset));
}

QStringList LogMark::newLines() const
{
    return newText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace QuorvaTest
