#pragma once

#include <QString>

// Stores one local error report through the installed store: the calling thread, the area that
// failed (a category word such as "app", "task", "database"), what failed and optional notes (a
// null text is stored as NULL). Reports are kept locally and never uploaded. Without a store
// nothing is kept. A report made while another one is being stored on the same thread is dropped,
// so a failing store cannot make storing a report report again without end.
void QVReportLog(const QString &resType, const QString &exception, const QString &notes);

// Where reports go. A store receives the thread description and the three texts. The database's
// store (QVReportLogStoreInDatabase, one row in zexception of the current database) is installed at
// start-up by QVInstallServices; tests may install a store of their own, which may hand reports
// on to the database's. nullptr drops every report. The recursion rule above holds for any store.
using QVReportLogStore = bool (*)(const QString &resid, const QString &resType, const QString &exception,
                                  const QString &notes);
void QVReportLogSetStore(QVReportLogStore store);

// Whether a report is being stored on this thread. A store that stores reports at another time
// than QVReportLog's call (reports it held back) marks that time with QVReportLogSetStoring, so
// that reports made meanwhile are dropped too.
bool QVReportLogIsStoring();
void QVReportLogSetStoring(bool storing);
