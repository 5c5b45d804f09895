/*
 * Inserts a local error report as a new zexception row. The statement and its bound values come
 * from the same dictionary, so a column added there reaches both. On success the caller's object
 * receives the new row's key.
 */
#include "QVDBException.h"

#include "Exception.h"
#include "QVLog.h"
#include "QVSQLValue.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

bool QVDBException::save(Exception &exception) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    const nlohmann::json parameters = sqlParametersDictionaryOfException(exception);
    const QString sql = SQLiteManager::sqlForInsertOfTable(QStringLiteral("zexception"), parameters);
    // No report of a failed report: the failure is logged only.
    QVSQLError error;
    const bool bRetCode = m_table.runWithParameterDictionary(sql, parameters, error);
    if (!QVLogProcessError(bRetCode))
        return false;
    // SQLite keeps the last rowid per connection, so this must directly follow the insert; another
    // insert in between would give the report a foreign key value.
    exception.setPk(db->getLastInsertRowid());
    return true;
}

nlohmann::json QVDBException::sqlParametersDictionaryOfException(const Exception &exception) const
{
    nlohmann::json parameters = nlohmann::json::object();
    setSQLValue(parameters, "zresid", exception.resid());
    setSQLValue(parameters, "zrestype", exception.resType());
    setSQLValue(parameters, "zexception", exception.exception());
    setSQLValue(parameters, "ZNOTES", exception.notes());
    return parameters;
}
