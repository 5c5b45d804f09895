#pragma once

#include <QString>

// The process-wide log. While the log is open every line goes to one of the two files
// "quorva_1.log" and "quorva_2.log" in the program's folder, used in turn (QVLogOutput.h: every
// 10,000 lines or at a size bound); the console gets warnings, errors and failed checks only, one
// short line each. Lines that carry the marker "QVLogProcessError" are also stored as local error
// reports. Any thread may log; opening and closing happen on the main thread.

// Opens the log file; false when it was already open or the file cannot be opened.
bool InitQuorvaLog();
// Saves the current file name and line count in the user defaults and closes the file.
void UnInitQuorvaLog();
// Writes one finished line (no trailing newline) to the open log file.
void QVLogPrintf(const QString &line);

enum class QVLogLevel { Info, Warning, Error, Assert };
enum class QVLogCheckForm { ProcessError, ProcessErrorContinue, CheckError };

void QVLogWrite(QVLogLevel level, const char *file, int line, const char *function, const QString &message);
// Answers `ok`; when it is false, logs the failed check in the given form first.
bool QVLogCheck(bool ok, QVLogCheckForm form, const char *condition, const char *file, int line,
                const char *function);

// "%p(MainThread:%d)" of the calling thread, as log lines and local error reports name it.
QString QVLogThreadDescription();

// The four level forms only log; the program goes on.
#define QVLogInfo(message) QVLogWrite(QVLogLevel::Info, __FILE__, __LINE__, Q_FUNC_INFO, (message))
#define QVLogWarning(message) QVLogWrite(QVLogLevel::Warning, __FILE__, __LINE__, Q_FUNC_INFO, (message))
#define QVLogError(message) QVLogWrite(QVLogLevel::Error, __FILE__, __LINE__, Q_FUNC_INFO, (message))
#define QVLogAssert(message) QVLogWrite(QVLogLevel::Assert, __FILE__, __LINE__, Q_FUNC_INFO, (message))

// The check forms evaluate the condition once and answer whether it held, logging the failed
// condition's source text when it did not:
//   if (!QVLogProcessError(db != nullptr)) return false;        // leave through the failure path
//   if (!QVLogProcessErrorContinue(ok)) continue;               // go on with the next element
//   QVLogCheckError(saved);                                     // log, not recorded, carry on
#define QVLogProcessError(condition)                                                                \
    QVLogCheck(static_cast<bool>(condition), QVLogCheckForm::ProcessError, #condition, __FILE__,     \
               __LINE__, Q_FUNC_INFO)
#define QVLogProcessErrorContinue(condition)                                                        \
    QVLogCheck(static_cast<bool>(condition), QVLogCheckForm::ProcessErrorContinue, #condition,       \
               __FILE__, __LINE__, Q_FUNC_INFO)
#define QVLogCheckError(condition)                                                                  \
    QVLogCheck(static_cast<bool>(condition), QVLogCheckForm::CheckError, #condition, __FILE__,       \
               __LINE__, Q_FUNC_INFO)
