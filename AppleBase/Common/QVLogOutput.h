#pragma once

#include <QByteArray>
#include <QString>

// Where the log's lines go besides the rules of QVLog.h. The files: one of "quorva_1.log" and
// "quorva_2.log", owner-only (0600), left for the other every 10,000 lines or as soon as it reaches
// QVLogMaxFileBytes, so the two never hold much more than twice that. The console (stderr): only
// warnings, errors, assertions and failed checks, one short line each (time, level, the
// function's short name, the message with its line breaks folded), whether the log is open or not.

// The size at which the current log file is left for the other one.
inline constexpr qint64 QVLogMaxFileBytes = 4 * 1024 * 1024;

// Where console lines go (each with its newline); nullptr brings back stderr. For tests.
using QVLogConsoleWriter = void (*)(const QByteArray &utf8Line);
void QVLogSetConsoleWriter(QVLogConsoleWriter writer);
// Folds the text to one line, cuts it to a few hundred characters and hands it to the console.
void QVLogWriteConsole(const QString &text);

// "Class::method" of a compiler's function signature: no return type, parameters, qualifiers or
// anonymous namespace; a lambda is named after its enclosing function.
QString QVLogShortFunctionName(const char *signature);
