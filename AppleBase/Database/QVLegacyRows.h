#pragma once

#include "MediaProtocol.h"
#include "QVDBTableAccess.h"

#include <QList>
#include <QStringList>
#include <optional>

class QVResultSet;

// What the readers of the older single-user database share.

// Runs a query on the older connection and hands each row on, like QVDBTableAccess::query with
// the failed check "results != nil" (and `report` for SQLite's failure); a failure also sets
// `*failed` when given.
bool legacyQuery(SQLite::Database &db1_0, const QString &sql, const QList<QVSQLValue> &arguments, bool *failed,
                 const std::function<void(const QVResultSet &)> &eachRow, const QVDBReport &report = {},
                 const char *failedCheck = "results != nil");

// The linked notes of the row's zmedias column (a JSON list of media objects), read only when the
// query has the column (older files lack it) and it holds a text; empty otherwise and for a text
// that is not JSON.
QList<MediaPtr> legacyMediasOfRow(const QVResultSet &row);

// The texts archived in a blob column (a keyed archive of a list, null entries as null texts);
// none when the column is NULL or empty, or holds no such list (after a warning line).
std::optional<QStringList> legacyArchivedTexts(const QVResultSet &row, const char *column);
