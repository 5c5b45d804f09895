#pragma once

#include "MediaProtocol.h"
#include "QVObject.h"
#include "QVResultSet.h"
#include "QVDBTransaction.h"
#include "QVSQLValue.h"

#include <QList>
#include <array>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

namespace SQLite {
class Database;
}

// How a failed statement is reported: the local error report's category, its text made from
// SQLite's failure (no report without one) and its notes. Reports are made only for failures
// SQLite itself reported.
struct QVDBReport
{
    using Text = std::function<QString(const QVSQLError &)>;
    QString category;
    Text text;
    QString notes;
    // Makes the notes only when a report is made, where they are costly (an entity's description).
    std::function<QString()> notesWhenReported = {};

    // The most common form: "<operation>, <code>, <message>".
    static QVDBReport ofOperation(const QString &category, const QString &operation, const QString &notes = QString())
    {
        return {category,
                [operation](const QVSQLError &error) {
                    return QStringLiteral("%1, %2, %3").arg(operation, QString::number(error.code), error.message);
                },
                notes};
    }
};

// What is to bring the service's media links to a task or project row that has not received them
// (its zmedias_unreceived): the query the opening queued for the table's kind, or, once that
// query was left without its answer, the pull from the start.
enum class QVMediasAwaited : qint32 { None = 0, FromQuery = 1, FromPull = 2 };

// A field of an entity that a local save may write (QVObject's field numbers) and its columns,
// which are written together.
struct QVFieldColumns
{
    quint32 field;
    std::array<const char *, 8> columns;   // the unused end is null
};

// Whether a save of `object` writes only the fields set since it was read: a local save (not
// the service's copy) of an object read from the store whose key (`keyFields`, bits) is unchanged.
// Any other save writes the whole object.
bool QVWritesChangedFields(const QVObject &object, bool fromServer, quint32 keyFields = 1u << QVObject::FieldUuid);
// The columns of the fields `object` set since it was read, by the base fields' table and
// `ownFields`, in table order.
QStringList QVChangedColumns(const QVObject &object, std::span<const QVFieldColumns> ownFields);
// Whether the save must find the row not deleted: the object was read live and the save does not
// delete it.
bool QVSaveNeedsLiveRow(const QVObject &object);
// After a whole write of `object`'s row: the object holds its row as written (no field counts as
// changed), so that its next local save writes only its own edits; put back as it was when the
// transaction is rolled back.
void QVHoldsStoredRow(const std::shared_ptr<QVObject> &object);
// Before a save refreshes `object` from its row: the object as it is now comes back when the
// transaction is rolled back, marks included, so a retry writes the same edits again.
template <class T>
void QVRestoreOnRollback(const std::shared_ptr<T> &object)
{
    QVDBTransaction::undoOnRollback([object, before = *object] { *object = before; });
}

// The one road from the table classes to SQLite: every table class holds one of these for its
// table, and every statement it runs (on the shared connection, or on the older database's for the
// migration readers) is prepared, bound, stepped and reported here. A table class keeps only what
// differs: its columns, its row reader, its finders and the texts of its reports.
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
    // writes the "[Assert]" line "Empty UUID" and counts as absent; so does a failed count.
    bool exists(const QString &key) const;
    // The same, but none when the count itself failed.
    std::optional<bool> existence(const QString &key) const;

    // Updates the row with that key when it exists, inserts it otherwise, with the dictionary's
    // named parameters. An empty key writes "Empty UUID" and stores nothing. The existence test
    // and the write run in one transaction (the caller's when one is open), and a failed test is a
    // failure, never taken for "absent". A failure reports "<operation>, <code>, <message>" with
    // the given notes.
    bool save(const QString &key, const nlohmann::json &parametersDictionary, const QString &operation,
              const QString &notes) const;
    // The form of every "update when it exists, insert otherwise" of a table: `existence` answers
    // whether the row exists (none when the test failed) and `write` stores the row (and whatever
    // belongs with it), leaving SQLite's failure in its error. Both run in one transaction, the
    // caller's when one is open; a failure rolls it back (an owned one) and reports after that
    // with `report`.
    bool upsert(const std::function<std::optional<bool>()> &existence,
                const std::function<bool(bool existed, QVSQLError &error)> &write, const QVDBReport &report) const;
    // The local save of an object read from the store (QVObject::isReadFromStore): writes only
    // `columns` of `parametersDictionary` (the columns of the fields set since the object was read)
    // onto the row that `rowCondition` names (its parameters are the dictionary's too), so that
    // what a sync wrote meanwhile into other columns stays; then `reread` fills the caller's object
    // from the row as stored now. Both run in one transaction, the caller's when one is open. A
    // row that a sync removed meanwhile, or deleted when `live` asks for a row not deleted, takes
    // nothing and the save answers false: a save never brings it back. A failure rolls back an
    // owned transaction and reports with `report`.
    bool saveChangedColumns(const nlohmann::json &parametersDictionary, const QStringList &columns,
                            const QString &rowCondition, bool live, const std::function<bool()> &reread,
                            const QVDBReport &report) const;
    // The save of an entity's row keyed by `key`: saveChangedColumns for a local save of an object
    // read from the store (QVWritesChangedFields; the row named by the key column, the columns of
    // its changed `fields`, `reread` refreshing it), save with the whole dictionary otherwise.
    bool saveEntity(const QString &key, const std::shared_ptr<QVObject> &object, bool fromServer,
                    const nlohmann::json &parametersDictionary, std::span<const QVFieldColumns> fields,
                    const std::function<bool()> &reread, const QString &operation, const QString &notes) const;
    // The reread of saveEntity for entities without fields of their own outside the row: the
    // object takes the stored row `find` reads (false without one).
    template <class T>
    static std::function<bool()> rereadInto(const std::shared_ptr<T> &object, const std::function<std::shared_ptr<T>()> &find)
    {
        return [object, find] {
            const std::shared_ptr<T> stored = find();
            if (!stored)
                return false;
            QVRestoreOnRollback(object);
            *object = *stored;
            return true;
        };
    }
    // Gives the row with key `oldKey` the key `newKey` ("update T set KEY=? where KEY=?"), in the
    // caller's transaction when one is open. Refused (false, with an error line) when a row with
    // `newKey` exists already, or when that cannot be told: the table never holds two rows of one
    // key. A failure reports with `report`.
    bool rekey(const QString &oldKey, const QString &newKey, const QVDBReport &report) const;
    // Deletes the row with that key for good ("delete from T where KEY=?").
    bool destroy(const QString &key, const QString &operation, const QString &notes) const;
    // Any other write: one statement with positional arguments.
    bool executeUpdate(const QString &sql, const QList<QVSQLValue> &arguments, const QString &operation,
                       const QString &notes = QString()) const;

    // One write with positional arguments, reported with `report` (no report when its text is
    // empty); false after a "bRetCode" process error.
    bool run(const QString &sql, const QList<QVSQLValue> &arguments, const QVDBReport &report) const;
    // The same with named parameters (":KEY" takes the dictionary's entry KEY).
    bool runWithParameterDictionary(const QString &sql, const nlohmann::json &parametersDictionary,
                                    const QVDBReport &report) const;
    // One write with positional arguments that hands SQLite's failure back instead of reporting
    // it, for writes whose report waits until their transaction has ended.
    bool run(const QString &sql, const QList<QVSQLValue> &arguments, QVSQLError &error) const;
    bool runWithValues(const QString &sql, std::span<const QVSQLValue> values, QVSQLError &error) const;
    bool runWithParameterDictionary(const QString &sql, const nlohmann::json &parametersDictionary,
                                    QVSQLError &error) const;

    // Runs a query and hands each row to `eachRow`, in the statement's order; false on failure.
    bool query(const QString &sql, const QList<QVSQLValue> &arguments,
               const std::function<void(const QVResultSet &)> &eachRow) const;
    // The same with the failed condition that names the failure in the log ("results != nil")
    // and the report of SQLite's failure, on the shared connection or on `db` when given.
    static bool query(const QString &sql, const QList<QVSQLValue> &arguments, const char *failedCheck,
                      const QVDBReport &report, const std::function<void(const QVResultSet &)> &eachRow,
                      SQLite::Database *db = nullptr);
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

    // The media links of the row `keyCondition` names (its "?" bound to `key`) take in the
    // service's links of the version the row holds, when the row has not received them (marked
    // in zmedias_unreceived, or zmedias NULL): the service's links, then those the row had that
    // are not among them; the mark goes. Nothing changes for a row that has received its links or
    // for no row. False after `report` when a statement failed.
    bool takeInServiceMedias(const QString &keyCondition, const QList<QVSQLValue> &key,
                             const QList<MediaPtr> &served, const QVDBReport &report) const;
    // The marks of the rows awaiting the service's links (the task and project tables): the rows
    // marked `from` (every marked row for None) take the mark `to` (None: received). False after
    // `report` when the statement failed.
    bool remarkAwaitedMedias(QVMediasAwaited from, QVMediasAwaited to, const QVDBReport &report) const;
    // Whether a row awaits the service's links; none when that cannot be read.
    std::optional<bool> awaitsMedias(const QVDBReport &report) const;

    // Scalar queries on the first column of the first row: 0 or a null text without a row or
    // on failure. queryStringArray gives the first column of every row.
    qint32 queryIntValue(const QString &sql, const QList<QVSQLValue> &arguments = {}) const;
    qint64 queryLonglongValue(const QString &sql, const QList<QVSQLValue> &arguments = {}) const;
    QString queryStringValue(const QString &sql, const QList<QVSQLValue> &arguments = {}) const;
    QStringList queryStringArray(const QString &sql, const QList<QVSQLValue> &arguments = {}) const;

private:
    bool runQuery(const QString &operation, const QString &sql, const QList<QVSQLValue> &arguments,
                  const std::function<void(const QVResultSet &)> &eachRow) const;
    QVDBReport writeReport(const QString &operation, const QString &notes) const;

    QString m_owner;
    QString m_table;
    QString m_keyColumn;
    QString m_category;
    QString m_queryCategory;
};
