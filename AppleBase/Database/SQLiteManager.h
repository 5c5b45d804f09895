#pragma once

#include <QString>
#include <memory>

namespace SQLite {
class Database;
}

// The process-wide owner of the one SQLite connection to the signed-in user's database. The
// connection is opened lazily by the first db() call after a path is recorded, read-write-create
// in serialized mode, with a 2-second busy wait; a new path replaces (and closes) the old one.
// Every statement of the program goes through db().
class SQLiteManager
{
public:
    static SQLiteManager &sharedInstance();

    QString databaseFilepath() const { return m_databaseFilepath; }
    void setDatabaseFilepath(const QString &path) { m_databaseFilepath = path; }

    // The open connection for databaseFilepath, or nullptr when no path is recorded or the file
    // cannot be opened.
    SQLite::Database *db();

private:
    SQLiteManager();
    ~SQLiteManager();

    QString m_databaseFilepath;
    QString m_openedPath;
    std::unique_ptr<SQLite::Database> m_dbInstance;
};
