#pragma once

#include <QString>

// What a look at an existing store file found before it is opened for use.
enum class QVStoreFileState {
    Usable,       // a Quorva store (of this template or an earlier one), or nothing conclusive: opened as it is
    Unreadable,   // not a database SQLite can read whole: cut short, overwritten, damaged
    Foreign,      // a readable database without the store's task or project table: another program's file
    CannotOpen,   // the system refuses to open the file (its permissions, too many open files, a folder)
};

struct QVStoreFileCheck
{
    QVStoreFileState state = QVStoreFileState::Usable;
    QString path;
    QString reason;   // what was found, for the log: the system's or SQLite's message, or the tables
};

// Looks at the store file at `path` without changing it: its header, SQLite's quick check of its
// pages and the names of its tables, read on a read-only connection of its own that leaves no
// file beside it. A file in write-ahead mode is read as immutable (which creates no -wal or -shm
// file) when it has no -wal with frames; otherwise a copy of the file and its -wal, made in a
// temporary folder of its own and removed afterwards, is read, so that what was committed but not
// yet written back into the file counts (when no copy can be made, its tables are not judged).
// A database holding the task table or the project table with their key columns (Z_PK, ZUUID),
// which every version of the store has had, is the store's, of this template or an earlier one
// (InitDB's opening brings it up to date); one that only shares other table names with the store
// is another program's. A file that is busy, locked or holds an
// interrupted write (whose journal the store's own connection rolls back) answers Usable: only
// what shows damage, another program's file or a file the system will not open counts.
QVStoreFileCheck QVCheckStoreFile(const QString &path);

// InitDB (QVDatabase.h), which first looks at an existing file of the current directory with
// QVCheckStoreFile, without changing it: a damaged file, another program's database or a file that
// cannot be opened is not used. Then the answer is false, with no current database (the connection
// keeps the path it had), after one "[ERROR]" line that names the file and what was found;
// `damage`, when given, says which (its state is Usable for every other outcome).
bool InitDB(QVStoreFileCheck *damage);
