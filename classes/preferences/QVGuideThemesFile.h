#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The plain-text file of collection triggers the user imports and exports: UTF-8, one trigger per
// line ("\n"; a carriage return before it and white space at either end are trimmed), blank
// lines ignored, at most 50 UTF-16 units per trimmed line, below 102,401 bytes. Export writes
// the triggers in order, one per line, without a line end after the last.
namespace QVGuideThemesFile {

constexpr qint64 maximumBytes = 102400;
constexpr int maximumLineLength = 50;
constexpr int maximumCount = 50;

enum class Refusal { None, Unreadable, TooLarge, NotUtf8, LineTooLong };

struct Lines
{
    Refusal refusal = Refusal::None;
    QStringList lines;   // the non-blank lines, trimmed, in file order (empty when refused)
};

// Reads at most one byte past the limit, so a large file is refused without being read whole.
Lines read(const QString &path);
// The lines of a file's bytes; the size is checked here too.
Lines parse(const QByteArray &bytes);

// The file's bytes for these triggers: each followed by "\n", then the whole text trimmed.
QByteArray text(const QStringList &contents);
// Writes text(contents) atomically (the old file stays whole when the write fails).
bool write(const QString &path, const QStringList &contents);

// The first `length` UTF-16 units of `text`, one fewer when the cut would split a surrogate pair.
QString cut(const QString &text, int length = maximumLineLength);

} // namespace QVGuideThemesFile
