#include "SQLiteManager.h"

#include "QVLog.h"

#include <QFile>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

SQLiteManager &SQLiteManager::sharedInstance()
{
    static SQLiteManager manager;
    return manager;
}

SQLiteManager::SQLiteManager() = default;
SQLiteManager::~SQLiteManager() = default;

SQLite::Database *SQLiteManager::db()
{
    if (m_databaseFilepath.isNull())
        return nullptr;
    if (m_dbInstance && m_openedPath == m_databaseFilepath)
        return m_dbInstance.get();

    m_dbInstance.reset();
    m_openedPath.clear();
    try {
        auto connection = std::make_unique<SQLite::Database>(
            QFile::encodeName(m_databaseFilepath).toStdString(),
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, 2000);
        m_dbInstance = std::move(connection);
        m_openedPath = m_databaseFilepath;
    } catch (const std::exception &e) {
        QVLogError(QStringLiteral("cannot open database %1: %2").arg(m_databaseFilepath, QString::fromUtf8(e.what())));
        return nullptr;
    }
    return m_dbInstance.get();
}
