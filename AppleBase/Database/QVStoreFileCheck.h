#pragma once

#include <QString>

// What a look at an existing store file found before it is opened for use.
enum class QVStoreFileState {
    Usable,       // a Quorva store, or nothing conclusive: opened as it is
    Unreadable,   // not a database SQLite can read whole: cut short, overwritten, damaged
    Foreign,      // a readable database without the store's tables: another program's file
};

struct QVStoreFileCheck
{
    QVStoreFileState state = QVStoreFileState::Usable;
    QString path;
    QString reason;   // what was found, for the log: SQLite's message or the missing tables
};

// Looks at the store file at `path` without changing it: its header, SQLite's quick check of its
// pages and the names of its tables, read on a read-only connection of its own that leaves no
// file beside it (a file in write-ahead mode is read as immutable, which creates no -wal or -shm
// file). A file that is busy, locked or holds an interrupted write (whose journal the store's own
// connection rolls back) answers Usable: only what shows damage or another program's file counts.
QVStoreFileCheck QVCheckStoreFile(const QString &path);

// InitDB (QVDatabase.h), which first looks at an existing file of the current directory with
// QVCheckStoreFile, without changing it: a damaged file or another program's database is not used.
// Then the answer is false, with no current database (the connection keeps the path it had), after
// one "[ERROR]" line that names the file and what was found; `damage`, when given, says which (its
// state is Usable for every other outcome).
bool InitDB(QVStoreFileCheck *damage);
