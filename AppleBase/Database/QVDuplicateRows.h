#pragma once

namespace SQLite {
class Database;
}

// A user's store holds one row per object: one per uuid, and for tasks one per uuid and repeat
// number. Stores written by earlier versions may hold copies of a row (a conflict repair that gave
// a new object the uuid of one already stored). Called when a store is opened, this keeps one row
// of each: the one with the highest USN (a row never synced has none), then the latest update,
// then the one stored last, and writes a log line naming the table and how many rows went. A
// store without copies is left as it is. False when a table could not be checked or repaired (the
// store is then used as it is); every table's repair is one transaction.
bool QVRemoveDuplicateRows(SQLite::Database &db);
