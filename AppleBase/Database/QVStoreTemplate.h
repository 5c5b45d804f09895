#pragma once

#include <QString>

namespace SQLite {
class Database;
}

// The empty store compiled into the program, built from Quorva.sql: what a new user's file is a
// copy of, and what an older file is brought up to.
extern const QString QVStoreTemplatePath;   // ":/database/Quorva.sqlite"

// Brings the store open on `db` up to the template: every table of the template that the file
// lacks is made (with the template's indexes of it), and every column of the template that a
// table of the file lacks is added with the template's type, in one transaction; one log line
// names what was added. Files made from older templates lack some of them. A file that has them
// all is left unchanged. When a table that holds synced objects had to be made, the store's copy
// of the pull cursor (QVDBSyncCursor) is set to 0 in the same transaction, so that the next pass
// pulls its objects again. False, with the file unchanged and an "[ERROR]" line, when that failed.
// Runs outside any transaction (at the opening of the connection).
bool QVAddMissingTemplateSchema(SQLite::Database &db);
