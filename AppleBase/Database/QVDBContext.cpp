/*
 * Stores contexts in zcontext and keeps the copies of their id and name in ztask and zproject in
 * step. Each write opens or joins a QVDBTransaction, runs its statements in a chain that stops at
 * the first failure, and finishes through endTransaction, so in a transaction of its own the three
 * tables change together or not at all. Reads of the current store go through queryContexts,
 * queryStringArray or queryIntValue. findContext stands apart: it reads a differently laid out
 * zcontext from a database the caller passes in.
 */
#include "QVDBContext.h"

#include "QVDBTransaction.h"
#include "QVLegacyRows.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const QString kEmptyNameMessage = QStringLiteral("Found a context with empty name in local database");

ContextPtr contextFromRow(const QVResultSet &row)
{
    auto context = std::make_shared<Context>();
    context->setTitle(row.stringForColumn("ZNAME"));
    // The title is read first because a row without one gives no context: the problem is logged,
    // null is returned and the other columns are not read.
    if (isEmptyString(context->title())) {
        QVLogAssert(kEmptyNameMessage);
        return nullptr;
    }
    context->setDeleted(row.dateForColumn("ZDELETED"));
    context->setCreated(row.dateForColumn("ZCREATED"));
    context->setUpdated(row.dateForColumn("ZUPDATED"));
    context->setPosition(row.longLongIntForColumn("ZPOS"));
    context->setUuid(row.stringForColumn("ZUUID"));
    context->setGroupBy(row.stringForColumn("ZGROUPBY"));
    context->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    // Called after the last setter, when the context holds everything the row gave.
    context->markReadFromStore();
    return context;
}

// Tells saveEntity which columns hold which field; the title, for example, is stored in ZNAME. The
// column names have to match the keys used in sqlParametersDictionaryOfContext.
const QVFieldColumns kContextFields[] = {{Context::FieldTitle, {"ZNAME"}}, {Context::FieldGroupBy, {"ZGROUPBY"}}};

// Ends the call's transaction: an owned one is committed after success (a failed commit is
// rolled back and answers false) and rolled back after failure; a joined one is left to its owner.
bool endTransaction(QVDBTransaction &transaction, bool bRetCode)
{
    if (bRetCode)
        return transaction.commit();
    transaction.rollback();
    return false;
}

} // namespace

json QVDBContext::sqlParametersDictionaryOfContext(const ContextPtr &context, bool fromServer) const
{
    json parameters = json::object();
    setSQLValue(parameters, "ZUUID", context->uuid());
    if (fromServer)
        setSQLValue(parameters, "ZUSN", context->serialNo());
    setSQLValue(parameters, "ZPOS", context->position());
    setSQLValue(parameters, "ZCREATED", context->created());
    setSQLValue(parameters, "ZUPDATED", context->updated());
    setSQLValue(parameters, "ZDELETED", context->deleted());
    setSQLValue(parameters, "ZNAME", context->title());
    setSQLValue(parameters, "ZGROUPBY", context->groupBy());
    return parameters;
}

bool QVDBContext::save(const ContextPtr &context, bool fromServer) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    if (!QVLogProcessError(context != nullptr))
        return false;
    const QString uuid = context->uuid();
    // A row without its key could never be found, renamed or deleted again.
    if (!QVLogProcessError(!isEmptyString(uuid)))
        return false;

    QVDBTransaction transaction(*db);
    bool bRetCode = transaction.isActive();
    if (!QVLogProcessError(bRetCode))
        return false;
    // Has to be asked before the row is written. Afterwards the answer would be true for a newly
    // inserted context as well.
    const bool existed = isIdExisted(uuid);
    const QString operation = QStringLiteral("-[QVDBContext save:fromServer:]");
    // Taken once before the writes, so the reports of all the statements below carry the same
    // text.
    const QString notes = context->description();
    // The lambda loads the stored row again through findById, on the same database and inside this
    // transaction.
    bRetCode = m_table.saveEntity(uuid, context, fromServer, sqlParametersDictionaryOfContext(context, fromServer),
                                  kContextFields,
                                  QVDBTableAccess::rereadInto<Context>(context, [&] { return findById(uuid); }),
                                  operation, notes);
    // Tasks and projects keep the context's name beside its id. When a stored context "Home" is
    // saved as "House", each task and project with its id gets "House" too. After an insert the
    // copies are left as they are.
    if (bRetCode && existed) {
        // Built after saveEntity, so the copies get the title the object holds once the row is
        // written. The order follows the placeholders: name first, then id.
        const QList<QVSQLValue> arguments{context->title(), uuid};
        bRetCode = m_table.executeUpdate(QStringLiteral("update ztask set zcontext_name=? where zcontext_id=?"),
                                         arguments, operation, notes)
                   && m_table.executeUpdate(QStringLiteral("update zproject set zcontext_name=? where zcontext_id=?"),
                                            arguments, operation, notes);
    }
    return endTransaction(transaction, bRetCode);
}

// Keeps the row and gives it a deletion date, while tasks and projects lose both the id and the
// name of the context. The object gets its new dates before the statements run and is set back if
// they fail.
bool QVDBContext::markDeleted(const ContextPtr &context) const
{
    if (!context || isJsonStringBlank(context->uuid()))
        return true;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVDBTransaction transaction(*db);
    bool bRetCode = transaction.isActive();
    if (!QVLogProcessError(bRetCode))
        return false;

    // Kept for the way back: after a failure the object must not show a deletion that the store
    // does not hold.
    const QVDate formerDeleted = context->deleted();
    const QVDate formerUpdated = context->updated();
    // One instant serves the object and the row, for both dates. Separate calls could differ by
    // some milliseconds.
    const QVDate now = QVDate::now();
    context->setDeleted(now);
    context->setUpdated(now);

    const QString uuid = context->uuid();
    const QString operation = QStringLiteral("-[QVDBContext markDeleted:]");
    const QString notes = context->description();
    bRetCode =
        m_table.executeUpdate(QStringLiteral("update zcontext set zupdated=?, zdeleted=? where zuuid = ?"),
                              {now, now, uuid}, operation, notes)
        && m_table.executeUpdate(
            QStringLiteral("update ztask set zcontext_id = null, zcontext_name = null where zcontext_id = ?"), {uuid},
            operation, notes)
        && m_table.executeUpdate(
            QStringLiteral("update zproject set zcontext_id = null, zcontext_name = null where zcontext_id = ?"), {uuid},
            operation, notes);
    if (endTransaction(transaction, bRetCode))
        return true;
    // Reached after a failed statement as well as after a failed commit, since endTransaction
    // answers false for both.
    context->setDeleted(formerDeleted);
    context->setUpdated(formerUpdated);
    return false;
}

// Detaches tasks and projects, then removes the row. Unlike markDeleted it leaves the object's
// dates untouched.
bool QVDBContext::destroy(const ContextPtr &context) const
{
    if (!context || isJsonStringBlank(context->uuid()))
        return true;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVDBTransaction transaction(*db);
    bool bRetCode = transaction.isActive();
    if (!QVLogProcessError(bRetCode))
        return false;

    const QString uuid = context->uuid();
    const QString operation = QStringLiteral("-[QVDBContext destroy:]");
    const QString notes = context->description();
    // The references are cleared before the row goes, so at no step does a task or project point
    // to a context this call has already removed.
    bRetCode =
        m_table.executeUpdate(
            QStringLiteral("update ztask set zcontext_id = null, zcontext_name = null where zcontext_id = ?"), {uuid},
            operation, notes)
        && m_table.executeUpdate(
            QStringLiteral("update zproject set zcontext_id = null, zcontext_name = null where zcontext_id = ?"), {uuid},
            operation, notes)
        && m_table.executeUpdate(QStringLiteral("delete from zcontext where zuuid=?"), {uuid}, operation, notes);
    return endTransaction(transaction, bRetCode);
}

// Moves a context to another uuid and lets the references follow. Only ids are passed in, so a
// Context object the caller holds keeps its old uuid until the caller changes it.
bool QVDBContext::updateId(const QString &oldId, const QString &newId) const
{
    if (isEmptyString(oldId) || isEmptyString(newId)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    QVDBTransaction transaction(*db);
    bool bRetCode = transaction.isActive();
    if (!QVLogProcessError(bRetCode))
        return false;

    const QString operation = QStringLiteral("-[QVDBContext updateId:newId:]");
    // The new id comes first because the SET placeholder stands before the one in WHERE. With old
    // "a" and new "b", rows pointing to "a" then point to "b"; swapped, the rows of "b" would be
    // moved to "a". The copied names need no change.
    const QList<QVSQLValue> arguments{newId, oldId};
    bRetCode = m_table.rekey(oldId, newId, QVDBReport::ofOperation(QStringLiteral("context"), operation))
               && m_table.executeUpdate(QStringLiteral("update ztask set zcontext_id=? where zcontext_id=?"), arguments,
                                        operation)
               && m_table.executeUpdate(QStringLiteral("update zproject set zcontext_id=? where zcontext_id=?"),
                                        arguments, operation);
    return endTransaction(transaction, bRetCode);
}

bool QVDBContext::isIdExisted(const QString &uuid) const
{
    return m_table.exists(uuid);
}

bool QVDBContext::isNameExisted(const QString &name) const
{
    // Deleted contexts do not count, so a name is free again after markDeleted.
    return queryIntValue(QStringLiteral("select count(*) from zcontext where zname=? and zdeleted is null"), {name}) > 0;
}

QList<ContextPtr> QVDBContext::findAll() const
{
    // Contexts with equal positions come newest first. findAllName sorts the same way, so its
    // names follow the order of this list.
    return queryContexts(QStringLiteral("select * from zcontext where zdeleted is null order by zpos asc, zcreated desc"));
}

QStringList QVDBContext::findAllName() const
{
    return queryStringArray(
        QStringLiteral("select zname from zcontext where zdeleted is null order by zpos asc, zcreated desc"));
}

QString QVDBContext::findIdByName(const QString &name) const
{
    if (isEmptyString(name))
        return {};
    // Only live contexts are searched. If two of them share the name, the query sets no order and
    // SQLite decides which id comes first.
    const QStringList ids =
        queryStringArray(QStringLiteral("select zuuid from zcontext where zname = ? and zdeleted is null"), {name});
    return ids.isEmpty() ? QString() : ids.first();
}

QString QVDBContext::findNameById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return {};
    // Has no test on zdeleted, so the name of a deleted context is still found, unlike its id in
    // findIdByName.
    const QStringList names = queryStringArray(QStringLiteral("select zname from zcontext where zuuid = ?"), {uuid});
    return names.isEmpty() ? QString() : names.first();
}

ContextPtr QVDBContext::findById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return nullptr;
    // Deleted rows are included. The reread in save depends on it, because the context being saved
    // may itself carry a deletion date.
    const QList<ContextPtr> contexts = queryContexts(QStringLiteral("SELECT * FROM ZCONTEXT WHERE zuuid = ?"), {uuid});
    return contexts.isEmpty() ? nullptr : contexts.first();
}

qint64 QVDBContext::maxPosition() const
{
    // Deleted contexts count too: with live positions 1 and 2 and a deleted one at 5, the answer
    // is 5, although findAll ends at 2.
    return queryIntValue(QStringLiteral("select max(zpos) from zcontext"));
}

QList<ContextPtr> QVDBContext::findContextsWithPositionBetweenMin(qint64 min, qint64 max) const
{
    // Both bounds belong to the range: of the positions 1, 2, 4 and 5, a min of 2 and a max of 4
    // select 2 and 4. A min above max selects nothing.
    return queryContexts(
        QStringLiteral("select * from zcontext where zpos >= ? and zpos <= ? and zdeleted is null order by zpos asc"),
        {min, max});
}

qint64 QVDBContext::positionForContext(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return 0;
    return queryIntValue(QStringLiteral("select zpos from zcontext where zuuid = ?"), {uuid});
}

QList<ContextPtr> QVDBContext::queryContexts(const QString &sql, const QList<QVSQLValue> &args) const
{
    // A failed query gives an empty list, so findAll looks the same then as with no contexts
    // stored.
    return m_table.queryObjects<Context>(sql, args, contextFromRow).value_or(QList<ContextPtr>());
}

QStringList QVDBContext::queryStringArray(const QString &sql, const QList<QVSQLValue> &args) const
{
    QStringList values;
    // Empty texts are logged and left out, so the list can be shorter than the number of rows, and
    // findNameById gives an empty string for a context stored without a name.
    for (const QString &value : m_table.queryStringArray(sql, args)) {
        if (isEmptyString(value))
            QVLogAssert(kEmptyNameMessage);
        else
            values << value;
    }
    return values;
}

qint64 QVDBContext::queryIntValue(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryLonglongValue(sql, args);
}

// Looks a context up by zremoteid, which becomes its uuid; the grouping is in ZGROUP_BY here, not
// ZGROUPBY. The query runs on db1_0, not on the shared database.
ContextPtr QVDBContext::findContext(const QString &uuid, SQLite::Database &db1_0, bool *failed)
{
    const QVDBReport report = QVDBReport::ofOperation(QStringLiteral("context"),
                                                      QStringLiteral("+[QVDBContext findContext:inDB1_0:]"), QString());
    ContextPtr context;
    const bool ok = legacyQuery(
        db1_0, QStringLiteral("select * from zcontext where zremoteid = ?"), {uuid}, failed,
        [&](const QVResultSet &row) {
            // Each row starts a new object, so the last of several rows would win, and without a
            // row the pointer stays null. An empty title is accepted here, and no sequence number
            // is read.
            context = std::make_shared<Context>();
            context->setTitle(row.stringForColumn("ZNAME"));
            context->setDeleted(row.dateForColumn("ZDELETED"));
            context->setCreated(row.dateForColumn("ZCREATED"));
            context->setUpdated(row.dateForColumn("ZUPDATED"));
            context->setPosition(row.longLongIntForColumn("ZPOS"));
            context->setUuid(row.stringForColumn("ZREMOTEID"));
            context->setGroupBy(row.stringForColumn("ZGROUP_BY"));
        },
        report);
    // A context read before a failure is dropped. Null therefore stands for no matching row as
    // well as for a failed query.
    return ok ? context : nullptr;
}
