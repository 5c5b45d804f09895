#pragma once

#include <QString>
#include <QStringList>

// Reading back what the program logged: the log file of the temporary home.
namespace QuorvaTest {

// The path of "quorva_1.log" in the program's folder.
QString logFilePath();
// Closes the log, removes its files and stored state, and opens it again empty.
void restartLog();
// The lines of the log file, optionally only those containing a text.
QStringList logLines(const QString &containing = QString());

// The text the log file gained since the mark was taken.
class LogMark
{
public:
    LogMark();
    QString newText() const;
    QStringList newLines() const;

private:
    qint64 m_offset;
};

} // namespace QuorvaTest
