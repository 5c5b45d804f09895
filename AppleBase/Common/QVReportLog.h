#pragma once

#include <QString>

// Stores one local error report (`Exception`, table zexception) in the signed-in user's
// database: the calling thread, the area that failed (a category word such as "app", "task",
// "database"), what failed and optional notes (a null text is stored as NULL). Reports are kept
// locally and never uploaded. Nothing is stored before the database is open (no QVDatabase::current()), and
// a report made while another one is being stored on the same thread is dropped, so a failing
// database cannot make storing a report report again without end.
void QVReportLog(const QString &resType, const QString &exception, const QString &notes);

// Where reports go. By default they are stored through the exception table of the current database
// (QVReportLogStoreInDatabase); a replacement store (as tests install) receives the thread
// description and the three texts, and may hand them on to QVReportLogStoreInDatabase itself.
// Installing nullptr returns to the default. The recursion rule above holds for either store.
using QVReportLogStore = bool (*)(const QString &resid, const QString &resType, const QString &exception,
                                  const QString &notes);
void QVReportLogSetStore(QVReportLogStore store);

// The default store: one row in zexception of the current database; false when no database is open or the
// insert fails.
bool QVReportLogStoreInDatabase(const QString &resid, const QString &resType, const QString &exception,
                                const QString &notes);

// Reports made while the shared connection is inside a transaction are held back and stored once
// it has ended (committed or rolled back), so a rollback never takes them along. Transactions
// call this when they end; any later report stores what is still waiting, too.
void QVReportLogFlushPending();
