#pragma once

#include <QString>

// The database's store of local error reports (see QVReportLog): one row in zexception of the
// current database (QVDatabase::current()); false when no database is open or the insert fails.
// QVInstallServices installs it with QVReportLogSetStore.
bool QVReportLogStoreInDatabase(const QString &resid, const QString &resType, const QString &exception,
                                const QString &notes);

// Reports made while the shared connection is inside a transaction are held back and stored once
// it has ended (committed or rolled back), so a rollback never takes them along. Transactions
// call this when they end; any later report stores what is still waiting, too.
void QVReportLogFlushPending();
