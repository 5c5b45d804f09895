/*
 * Runs the statements of one table for the class that owns it, on the shared connection unless a
 * query is given another. Reads end in the static query(), which passes each row to a callback.
 * Writes are either single statements through run(), or go through upsert(), which puts a test and
 * the write that depends on it into one transaction. saveEntity chooses between writing the whole
 * row and updating only the changed columns of an object read from the store. Failures are logged
 * as process errors, and a report is filed only for errors that SQLite gave, after the rollback
 * where there is one.
 */
#include "QVDBTableAccess.h"

#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVDBTransaction.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

namespace {

void report(const QVDBReport &report, const QVSQLError &error)
{
    if (!error.isSQLiteError() || !report.text)
        return;
    QString notes = report.notes;
    // Only a null text asks for the deferred notes, which are built at this point because they are
    // needed only for a report; an empty but non-null text is used as it stands.
    if (notes.isNull())
        notes = report.notesWhenReported ? report.notesWhenReported() : QString();
    QVReportLog(report.category, report.text(error), notes);
}

} // namespace

// A partial update is allowed only for a local save of an object that came from a row and still
// has its key. With a changed key the update's condition would bind the new value and miss the row
// stored under the old one.
bool QVWritesChangedFields(const QVObject &object, bool fromServer, quint32 keyFields)
{
    return !fromServer && object.isReadFromStore() && (object.changedFields() & keyFields) == 0;
}

// Lists the columns of the changed fields, common ones first. The order follows the two tables and
// not the order of the changes: a subtask with a new title and then a new position gives ZPOS,
// ZTITLE.
QStringList QVChangedColumns(const QVObject &object, std::span<const QVFieldColumns> ownFields)
{
    static const QVFieldColumns baseFields[] = {
        {QVObject::FieldPosition, {"ZPOS"}},         {QVObject::FieldCreated, {"ZCREATED"}},
        {QVObject::FieldUpdated, {"ZUPDATED"}},      {QVObject::FieldCompleted, {"ZCOMPLETED"}},
        {QVObject::FieldArchived, {"ZARCHIVED"}},    {QVObject::FieldTrashed, {"ZTRASHED"}},
        {QVObject::FieldDeleted, {"ZDELETED"}}};
    QStringList columns;
    for (const std::span<const QVFieldColumns> fields : {std::span<const QVFieldColumns>(baseFields), ownFields}) {
        for (const QVFieldColumns &entry : fields) {
            if (!object.isFieldChanged(entry.field))
                continue;
            for (const char *column : entry.columns) {
                // An entry with fewer columns than the array holds is filled up with null
                // pointers.
                if (!column)
                    break;
                const QString name = QString::fromLatin1(column);
                // Fields can share columns: a subtask whose task uuid and repeat number both
                // changed still lists ZTASK_ID and ZREPEATNO once.
                if (!columns.contains(name))
                    columns << name;
            }
        }
    }
    return columns;
}

void QVHoldsStoredRow(const std::shared_ptr<QVObject> &object)
{
    if (!object)
        return;
    // The marks are copied before the next line changes them. If the transaction is rolled back,
    // the row just written is gone, and an object still marked as stored would next be saved by an
    // update that finds no row. The closure shares ownership, so the object lives until it may be
    // needed.
    QVDBTransaction::undoOnRollback([object, marks = object->fieldMarks()] { object->restoreFieldMarks(marks); });
    object->markReadFromStore();
}

// Tells whether a partial update may touch only a row that is not deleted. An object that is
// deleted, or whose deleted date was changed, must reach a deleted row too: restoring one has a
// null date but a changed field, which gives false here.
bool QVSaveNeedsLiveRow(const QVObject &object)
{
    return object.deleted().isNull() && !object.isFieldChanged(QVObject::FieldDeleted);
}

QVDBTableAccess::QVDBTableAccess(const QString &owner, const QString &table, const QString &keyColumn,
                                 const QString &category, const QString &queryCategory)
    : m_owner(owner), m_table(table), m_keyColumn(keyColumn), m_category(category),
      m_queryCategory(queryCategory.isNull() ? category : queryCategory)
{
}

QVDBReport QVDBTableAccess::writeReport(const QString &operation, const QString &notes) const
{
    return QVDBReport::ofOperation(m_category, operation, notes);
}

// Gives three answers: present, absent, or none when the query failed. Code that writes depends on
// the third one; exists() folds it into false.
std::optional<bool> QVDBTableAccess::existence(const QString &key) const
{
    if (key.isEmpty()) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    std::optional<bool> found;
    const bool ok = runQuery(QStringLiteral("queryIntegerValue"),
                             QStringLiteral("select count(*) from %1 where %2=?").arg(m_table, m_keyColumn), {key},
                             [&](const QVResultSet &row) {
                                 if (!found)
                                     found = row.intForColumnIndex(0) > 0;
                             });
    if (!ok)
        return std::nullopt;
    return found.value_or(false);
}

bool QVDBTableAccess::exists(const QString &key) const
{
    return existence(key).value_or(false);
}

// Runs the test and the write as one unit. The write is told whether the row existed and fills in
// the error; it must not file a report itself, since that happens here once the rollback is done.
bool QVDBTableAccess::upsert(const std::function<std::optional<bool>()> &existence,
                             const std::function<bool(bool existed, QVSQLError &error)> &write,
                             const QVDBReport &failureReport) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    // The existence test and the write see the same table: a row added in between by another
    // connection would otherwise be inserted twice.
    QVDBTransaction transaction(*db);
    if (!transaction.isActive()) {
        // Read before anything else runs on the connection, while it still holds the error of the
        // failed begin.
        const QVSQLError error = SQLiteManager::connectionError(*db);
        const bool bRetCode = false;
        QVLogProcessError(bRetCode);
        report(failureReport, error);
        return false;
    }
    // A failed existence test must not be taken for "absent": that would insert a second row.
    const std::optional<bool> existed = existence();
    // No report is filed here, because the existence query has already filed its own.
    if (!existed) {
        transaction.rollback();
        return false;
    }
    QVSQLError error;
    bool bRetCode = write(*existed, error);
    if (!QVLogProcessError(bRetCode)) {
        // The report is stored after the rollback, so that it is not undone with the save.
        transaction.rollback();
        report(failureReport, error);
        return false;
    }
    // The save counts as done only when the commit succeeds as well.
    bRetCode = transaction.commit();
    return QVLogProcessError(bRetCode);
}

// Writes the whole row for a server copy, a new object or a changed key, and otherwise only the
// changed columns. The second way relies on reread to bring the object in line with the row.
bool QVDBTableAccess::saveEntity(const QString &key, const std::shared_ptr<QVObject> &object, bool fromServer,
                                 const nlohmann::json &parametersDictionary, std::span<const QVFieldColumns> fields,
                                 const std::function<bool()> &reread, const QString &operation,
                                 const QString &notes) const
{
    if (!QVWritesChangedFields(*object, fromServer)) {
        if (!save(key, parametersDictionary, operation, notes))
            return false;
        // Only after the write succeeded: marking earlier would turn the next save into an update
        // of a row that was never inserted.
        QVHoldsStoredRow(object);
        return true;
    }
    // The condition becomes, for instance, "ZUUID=:ZUUID", with its value bound from the same
    // dictionary as the columns.
    return saveChangedColumns(parametersDictionary, QVChangedColumns(*object, fields),
                              QStringLiteral("%1=:%1").arg(m_keyColumn), QVSaveNeedsLiveRow(*object), reread,
                              writeReport(operation, notes));
}

// Updates the given columns of a row that must exist and never inserts one. A subtask with a new
// position and title runs "update ZSUBTASK set ZPOS=:ZPOS, ZTITLE=:ZTITLE where ZUUID=:ZUUID",
// with the test for a live row added when asked for.
bool QVDBTableAccess::saveChangedColumns(const nlohmann::json &parametersDictionary, const QStringList &columns,
                                         const QString &rowCondition, bool live, const std::function<bool()> &reread,
                                         const QVDBReport &failureReport) const
{
    // The statement names its columns in the order given, so each combination keeps one text
    // (and one kept statement). Without a changed column the key is set to itself: the row is
    // still asked for.
    QString setList;
    for (const QString &column : columns) {
        // The common fields include some that a table may not have. A subtask's dictionary holds
        // no ZTRASHED, so a changed trashed field is passed over and does not name an unknown
        // column.
        if (!parametersDictionary.contains(column.toStdString()))
            continue;
        setList += (setList.isEmpty() ? QStringLiteral("%1=:%1") : QStringLiteral(", %1=:%1")).arg(column);
    }
    if (setList.isEmpty())
        setList = QStringLiteral("%1=%1").arg(m_keyColumn);
    QString sql = QStringLiteral("update %1 set %2 where %3").arg(m_table, setList, rowCondition);
    if (live)
        sql += QStringLiteral(" and zdeleted is NULL");
    // The update itself tells whether the row is there: no separate existence test.
    return upsert([] { return std::optional<bool>(true); },
                  [&](bool, QVSQLError &error) {
                      SQLite::Database *db = SQLiteManager::sharedInstance().db();
                      if (!runWithParameterDictionary(sql, parametersDictionary, error))
                          return false;
                      // Has to be asked directly after the update, before the reread runs more
                      // code on the connection. SQLite counts matched rows even when their values
                      // stay the same, so setting the key to itself still gives 1 for a stored
                      // row.
                      if (sqlite3_changes(db->getHandle()) == 0) {
                          // Removed or deleted by a sync since the object was read: it stays so.
                          QVLogWarning(QStringLiteral("%1: not saved, the row is no longer stored").arg(m_owner));
                          return false;
                      }
                      // Runs inside the transaction, so it sees the new values; when it fails, the
                      // update is rolled back.
                      return reread();
                  },
                  failureReport);
}

bool QVDBTableAccess::save(const QString &key, const nlohmann::json &parametersDictionary, const QString &operation,
                           const QString &notes) const
{
    if (key.isEmpty()) {
        // A row without its key could never be found again; nothing is written.
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    return upsert([&] { return existence(key); },
                  [&](bool existed, QVSQLError &error) {
                      // Both statements take their columns from the dictionary, so a column
                      // missing there keeps its stored value on an update. A null text means that
                      // no statement could be made, and the save fails.
                      const QString sql =
                          existed ? SQLiteManager::sqlForUpdateOfTable(m_table, parametersDictionary, m_keyColumn)
                                  : SQLiteManager::sqlForInsertOfTable(m_table, parametersDictionary);
                      return !sql.isNull() && runWithParameterDictionary(sql, parametersDictionary, error);
                  },
                  writeReport(operation, notes));
}

// Moves a row to a new key unless some row already has it. Equal keys count as taken when the row
// exists, so such a call answers false and changes nothing.
bool QVDBTableAccess::rekey(const QString &oldKey, const QString &newKey, const QVDBReport &failureReport) const
{
    if (oldKey.isEmpty() || newKey.isEmpty()) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    // The key's existence and the move are one transaction, as a save's are.
    return upsert([&] { return existence(newKey); },
                  [&](bool taken, QVSQLError &error) {
                      if (taken) {
                          QVLogError(QStringLiteral("%1: %2 is taken, %3 keeps its key").arg(m_table, newKey, oldKey));
                          return false;
                      }
                      // The values follow the order of the placeholders: the new key is set, the
                      // old one selects the row.
                      return run(QStringLiteral("update %1 set %2=? where %2=?").arg(m_table, m_keyColumn),
                                 {newKey, oldKey}, error);
                  },
                  failureReport);
}

bool QVDBTableAccess::destroy(const QString &key, const QString &operation, const QString &notes) const
{
    if (key.isEmpty()) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    return executeUpdate(QStringLiteral("delete from %1 where %2=?").arg(m_table, m_keyColumn), {key}, operation,
                         notes);
}

bool QVDBTableAccess::executeUpdate(const QString &sql, const QList<QVSQLValue> &arguments, const QString &operation,
                                    const QString &notes) const
{
    return run(sql, arguments, writeReport(operation, notes));
}

// Hands the error back without filing a report, which lets upsert() report a failed write after
// its rollback.
bool QVDBTableAccess::run(const QString &sql, const QList<QVSQLValue> &arguments, QVSQLError &error) const
{
    return runWithValues(sql, std::span<const QVSQLValue>(arguments.constData(), size_t(arguments.size())), error);
}

bool QVDBTableAccess::runWithValues(const QString &sql, std::span<const QVSQLValue> values, QVSQLError &error) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    return SQLiteManager::executeUpdateWithValues(*db, sql, values, &error);
}

bool QVDBTableAccess::runWithParameterDictionary(const QString &sql, const nlohmann::json &parametersDictionary,
                                                 QVSQLError &error) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    return SQLiteManager::executeUpdateWithParameterDictionary(*db, sql, parametersDictionary, &error);
}

// For a statement that stands on its own: this form files the report itself, as soon as the
// statement fails.
bool QVDBTableAccess::run(const QString &sql, const QList<QVSQLValue> &arguments, const QVDBReport &failureReport) const
{
    QVSQLError error;
    const bool bRetCode = run(sql, arguments, error);
    if (!QVLogProcessError(bRetCode)) {
        report(failureReport, error);
        return false;
    }
    return true;
}

bool QVDBTableAccess::runWithParameterDictionary(const QString &sql, const nlohmann::json &parametersDictionary,
                                                 const QVDBReport &failureReport) const
{
    QVSQLError error;
    const bool bRetCode = runWithParameterDictionary(sql, parametersDictionary, error);
    if (!QVLogProcessError(bRetCode)) {
        report(failureReport, error);
        return false;
    }
    return true;
}

// Passes the rows on one by one and answers true when there are none. On a failure in the middle
// the callback has already seen the earlier rows, so callers have to discard what they gathered
// when this returns false.
bool QVDBTableAccess::query(const QString &sql, const QList<QVSQLValue> &arguments, const char *failedCheck,
                            const QVDBReport &failureReport, const std::function<void(const QVResultSet &)> &eachRow,
                            SQLite::Database *db)
{
    if (!db)
        db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVSQLError error;
    std::unique_ptr<QVResultSet> results = SQLiteManager::executeQuery(*db, sql, arguments, &error);
    bool bRetCode = results != nullptr;
    if (bRetCode) {
        while (results->next())
            eachRow(*results);
        // A statement that started well can still fail while its rows are read, so the error is
        // taken again after the loop.
        error = results->error();
        bRetCode = !results->failed();
    }
    // Calls the check directly, so that the log names the condition the caller passed and not the
    // local variable.
    if (!QVLogCheck(bRetCode, QVLogCheckForm::ProcessError, failedCheck, __FILE__, __LINE__, Q_FUNC_INFO)) {
        report(failureReport, error);
        return false;
    }
    return true;
}

bool QVDBTableAccess::runQuery(const QString &operation, const QString &sql, const QList<QVSQLValue> &arguments,
                               const std::function<void(const QVResultSet &)> &eachRow) const
{
    const QString owner = m_owner;
    // Reads are reported under their own category, with the statement as notes. The text comes out
    // like "QVDBSubtask::query, Err 5: database is locked"; the closure holds copies of both
    // names.
    const QVDBReport failureReport{m_queryCategory,
                                   [owner, operation](const QVSQLError &error) {
                                       return QStringLiteral("%1::%2, Err %3: %4")
                                           .arg(owner, operation, QString::number(error.code), error.message);
                                   },
                                   sql};
    return query(sql, arguments, "resultSet != nil", failureReport, eachRow);
}

bool QVDBTableAccess::query(const QString &sql, const QList<QVSQLValue> &arguments,
                            const std::function<void(const QVResultSet &)> &eachRow) const
{
    return runQuery(QStringLiteral("query"), sql, arguments, eachRow);
}

qint32 QVDBTableAccess::queryIntValue(const QString &sql, const QList<QVSQLValue> &arguments) const
{
    // Keeps the low 32 bits only, so the value has to fit: 4294967297 would come back as 1.
    return qint32(queryLonglongValue(sql, arguments));
}

// Takes the first column of the first row, but still reads the rest, so an error in a later row
// makes the answer 0. No row gives 0 as well.
qint64 QVDBTableAccess::queryLonglongValue(const QString &sql, const QList<QVSQLValue> &arguments) const
{
    qint64 value = 0;
    bool first = true;
    const bool ok = runQuery(QStringLiteral("queryIntegerValue"), sql, arguments, [&](const QVResultSet &row) {
        if (first)
            value = row.longLongIntForColumnIndex(0);
        first = false;
    });
    return ok ? value : 0;
}

QString QVDBTableAccess::queryStringValue(const QString &sql, const QList<QVSQLValue> &arguments) const
{
    QString value;
    bool first = true;
    const bool ok = runQuery(QStringLiteral("queryStringValue"), sql, arguments, [&](const QVResultSet &row) {
        if (first)
            value = row.stringForColumnIndex(0);
        first = false;
    });
    // A value read before a later failure is dropped, so callers never get text from a query that
    // did not finish.
    return ok ? value : QString();
}

QStringList QVDBTableAccess::queryStringArray(const QString &sql, const QList<QVSQLValue> &arguments) const
{
    QStringList values;
    const bool ok = runQuery(QStringLiteral("queryStringArray"), sql, arguments,
                             [&](const QVResultSet &row) { values << row.stringForColumnIndex(0); });
    // All or nothing: a list cut short by an error is not handed out.
    return ok ? values : QStringList();
}

// Merges the service's links into a row that still waits for them. The condition should pick a
// single row: the last one read supplies the held links, and the update writes the merged text to
// every match.
bool QVDBTableAccess::takeInServiceMedias(const QString &keyCondition, const QList<QVSQLValue> &key,
                                          const QList<MediaPtr> &served, const QVDBReport &report) const
{
    // Tells two cases apart: no value means that no waiting row matched, while a null text inside
    // it means a waiting row whose zmedias is NULL.
    std::optional<QString> held;
    if (!query(QStringLiteral("select zmedias from %1 where %2 and (zmedias_unreceived is not null or zmedias is null)")
                   .arg(m_table, keyCondition),
               key, "resultSet != nil", report, [&](const QVResultSet &row) { held = row.stringForColumn("zmedias"); }))
        return false;
    // The row is missing or has received its links already; there is nothing to do, which counts
    // as success.
    if (!held)
        return true;
    const QString medias = mediasJsonString(mediasUnion(served, mediasFromJsonString(*held)));
    // Without a text to store the row is left as it is, mark included, so it still counts as
    // waiting.
    if (medias.isNull())
        return true;
    // The new text fills the first placeholder and the key values follow, so they must be in the
    // order in which the condition uses them.
    return run(QStringLiteral("update %1 set zmedias=?, zmedias_unreceived=null where %2").arg(m_table, keyCondition),
               QList<QVSQLValue>{medias} + key, report);
}

bool QVDBTableAccess::remarkAwaitedMedias(QVMediasAwaited from, QVMediasAwaited to, const QVDBReport &report) const
{
    // "None" is stored as NULL, so changing to it removes the mark.
    const QVSQLValue mark = to == QVMediasAwaited::None ? QVSQLValue() : QVSQLValue(qint32(to));
    // As a starting state, None stands for whatever mark a row carries; rows without one are not
    // touched. With None for both, every mark of the table is cleared.
    if (from == QVMediasAwaited::None)
        return run(QStringLiteral("update %1 set zmedias_unreceived=? where zmedias_unreceived is not null").arg(m_table),
                   {mark}, report);
    return run(QStringLiteral("update %1 set zmedias_unreceived=? where zmedias_unreceived=?").arg(m_table),
               {mark, qint32(from)}, report);
}

// One row is enough for the answer, hence the limit. A failed query gives none, so that it is not
// taken for "nothing is awaited".
std::optional<bool> QVDBTableAccess::awaitsMedias(const QVDBReport &report) const
{
    bool awaits = false;
    if (!query(QStringLiteral("select 1 from %1 where zmedias_unreceived is not null limit 1").arg(m_table), {},
               "resultSet != nil", report, [&](const QVResultSet &) { awaits = true; }))
        return std::nullopt;
    return awaits;
}
