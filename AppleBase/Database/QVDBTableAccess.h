#pragma once

#include "QVResultSet.h"
#include "QVSQLValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

// The shape every table class shares, written once: a table class holds one of these for its
// table and keeps only what differs (its parameter dictionary, its row reader, its finders).
//
//   QVDBTableAccess m_table{"QVDBGoal", "zgoal", "ZUUID", "goal"};
//   bool QVDBGoal::save(const GoalPtr &goal, bool fromServer)
//   { return m_table.save(goal->uuid(), sqlParametersDictionaryOfGoal(goal, fromServer),
//                         "-[QVDBGoal save:fromServer:]", goal->description()); }
//
// Every operation takes the shared connection anew and answers its failure value (false, none,
// 0, an empty text) when something fails, after a process error naming the failed condition
// ("db != nil", "bRetCode", "resultSet != nil") and, when SQLite reported the error, a local
// error report under the table's category word (writes) or its query category (reads). Outside
// values are always bound; only the table and key column names are pasted into statements.
class QVDBTableAccess
{
public:
    // `owner` names the table class in report texts ("QVDBGoal"); `queryCategory` is the
    // category of failed reads when it differs from that of failed writes (the task table's
    // reads report as "database").
    QVDBTableAccess(const QString &owner, const QString &table, const QString &keyColumn, const QString &category,
                    const QString &queryCategory = QString());

    const QString &table() const { return m_table; }
    const QString &keyColumn() const { return m_keyColumn; }

    // Whether a row with that key exists ("select count(*) from T where KEY=?"). An empty key
    // writes the "[Assert]" line "Empty UUID" and counts as absent.
    bool exists(const QString &key) const;

    // Updates the row with that key when it exists, inserts it otherwise, with the dictionary's
    // named parameters. An empty key writes "Empty UUID" and stores nothing. A failure reports
    // "<operation>, <code>, <message>" with the given notes.
    bool save(const QString &key, const nlohmann::json &parametersDictionary, const QString &operation,
              const QString &notes) const;
    // Deletes the row with that key for good ("delete from T where KEY=?").
    bool destroy(const QString &key, const QString &operation, const QString &notes) const;
    // Any other write: one statement with positional arguments.
    bool executeUpdate(const QString &sql, const QList<QVSQLValue> &arguments, const QString &operation,
                       const QString &notes = QString()) const;

    // Runs a query and hands each row to `eachRow`, in the statement's order; false on failure.
    bool query(const QString &sql, const QList<QVSQLValue> &arguments,
               const std::function<void(const QVResultSet &)> &eachRow) const;
    // The row query: one object per row from `makeObject`, skipping rows it answers null for;
    // none on failure.
    template <class T>
    std::optional<QList<std::shared_ptr<T>>>
    queryObjects(const QString &sql, const QList<QVSQLValue> &arguments,
                 const std::type_identity_t<std::function<std::shared_ptr<T>(const QVResultSet &)>> &makeObject) const
    {
        QList<std::shared_ptr<T>> objects;
        const bool ok = query(sql, arguments, [&](const QVResultSet &row) {
            if (std::shared_ptr<T> object = makeObject(row))
                objects << object;
        });
        if (!ok)
            return std::nullopt;
        return objects;
    }

    // Scalar queries on the first column of the first row: 0 or a null text without a row or
    // on failure. queryStringArray gives the first column of every row.
    qint32 queryIntValue(const QString &sql, const QList<QVSQLValue> &arguments = {}) const;
    qint64 queryLonglongValue(const QString &sql, const QList<QVSQLValue> &arguments = {}) const;
    QString queryStringValue(const QString &sql, const QList<QVSQLValue> &arguments = {}) const;
    QStringList queryStringArray(const QString &sql, const QList<QVSQLValue> &arguments = {}) const;

private:
    bool runQuery(const QString &operation, const QString &sql, const QList<QVSQLValue> &arguments,
                  const std::function<void(const QVResultSet &)> &eachRow) const;

    QString m_owner;
    QString m_table;
    QString m_keyColumn;
    QString m_category;
    QString m_queryCategory;
};
