#pragma once

#include <QString>

// Stores one local error report (`Exception`) in the signed-in user's database: the calling
// thread, the area that failed (resource type such as "app", "task", "database"), what failed and
// optional notes. Reports are kept locally and never uploaded. Nothing is stored before the
// database is open, and a report made while another one is being stored on the same thread is
// dropped, so a failing database cannot recurse.
void QVReportLog(const QString &resType, const QString &exception, const QString &notes);

// The store behind QVReportLog; installed by the database once it is open, removed when it closes.
// It receives the thread description and the three texts and answers whether it stored the row.
using QVReportLogStore = bool (*)(const QString &resid, const QString &resType, const QString &exception,
                                  const QString &notes);
void QVReportLogSetStore(QVReportLogStore store);
