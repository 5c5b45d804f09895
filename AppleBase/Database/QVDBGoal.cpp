/*
 * Loads, saves and finds goals in the local zgoal table through one shared table-access object.
 * Rows become goals in goalFromRow, and goals become column maps in sqlParametersDictionaryOfGoal,
 * so the two must name the same columns. save and destroy open a transaction before touching
 * anything, because they also change the goal id and name copies held by tasks and projects; the
 * bulk time stamps leave that to the caller. Finders mostly pass through queryGoals or
 * queryStringArray, where a failed query looks like an empty result, while findCompletedToArchive
 * and findTrashedToClear keep the two apart. findGoal stands aside: it reads another database
 * handed in by the caller.
 */
#include "QVDBGoal.h"

#include "QVDBTransaction.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const QString kCategory = QStringLiteral("goal");
// Spliced into longer where clauses after other tests joined by "and". It has no outer
// parentheses, so adding an "or" here would change the meaning of every query that uses it unless
// the whole text is bracketed.
const QString kOpenCondition =
    QStringLiteral("zdeleted is NULL and ztrashed is NULL and zcompleted is NULL and zarchived is NULL");

// Reads columns by name, so the query must deliver all of them; the callers use "select *" for
// that reason.
GoalPtr goalFromRow(const QVResultSet &row)
{
    auto goal = std::make_shared<Goal>();
    goal->setUuid(row.stringForColumn("ZUUID"));
    goal->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    goal->setPosition(row.longLongIntForColumn("ZPOS"));
    goal->setCreated(row.dateForColumn("ZCREATED"));
    goal->setUpdated(row.dateForColumn("ZUPDATED"));
    goal->setDeleted(row.dateForColumn("ZDELETED"));
    goal->setCompleted(row.dateForColumn("ZCOMPLETED"));
    goal->setTrashed(row.dateForColumn("ZTRASHED"));
    goal->setArchived(row.dateForColumn("ZARCHIVED"));
    goal->setTitle(row.stringForColumn("ZTITLE"));
    goal->setNotes(row.stringForColumn("ZNOTES"));
    goal->setGroupby(row.stringForColumn("ZGROUPBY"));
    // Comes after the last setter, so it acts on a goal that already holds every column value.
    goal->markReadFromStore();
    return goal;
}

// Pairs the three text fields with their columns for saveEntity. Position and dates are not
// listed. A new text field of this kind needs an entry here as well as a line in goalFromRow and
// in sqlParametersDictionaryOfGoal.
const QVFieldColumns kGoalFields[] = {
    {Goal::FieldTitle, {"ZTITLE"}}, {Goal::FieldNotes, {"ZNOTES"}}, {Goal::FieldGroupby, {"ZGROUPBY"}}};

// Turns the outcome of the statements into the outcome of the whole write. Success so far is not
// enough: the answer is that of commit, so a commit that fails makes save or destroy answer false
// even though each statement worked.
bool endTransaction(QVDBTransaction &transaction, bool bRetCode)
{
    if (bRetCode)
        return transaction.commit();
    transaction.rollback();
    return false;
}

} // namespace

json QVDBGoal::sqlParametersDictionaryOfGoal(const GoalPtr &goal, bool fromServer) const
{
    json parameters = json::object();
    setSQLValue(parameters, "ZUUID", goal->uuid());
    // A local save leaves ZUSN out of the map altogether instead of writing the goal's own number,
    // so only a goal from the server supplies a sequence number.
    if (fromServer)
        setSQLValue(parameters, "ZUSN", goal->serialNo());
    setSQLValue(parameters, "ZPOS", goal->position());
    setSQLValue(parameters, "ZCREATED", goal->created());
    setSQLValue(parameters, "ZUPDATED", goal->updated());
    setSQLValue(parameters, "ZDELETED", goal->deleted());
    setSQLValue(parameters, "ZCOMPLETED", goal->completed());
    setSQLValue(parameters, "ZTRASHED", goal->trashed());
    setSQLValue(parameters, "ZARCHIVED", goal->archived());
    setSQLValue(parameters, "ZTITLE", goal->title());
    setSQLValue(parameters, "ZNOTES", goal->notes());
    setSQLValue(parameters, "ZGROUPBY", goal->groupby());
    return parameters;
}

// Adapts a text builder that takes two strings to the report callback, which gets an error object;
// the numeric code is turned into decimal text on the way. The inner lambda copies reportText, so
// it does not depend on the caller's reference staying alive.
bool QVDBGoal::runUpdate(const QString &sql, const QList<QVSQLValue> &args,
                         const std::function<QString(const QString &, const QString &)> &reportText) const
{
    return m_table.run(sql, args,
                       QVDBReport{kCategory,
                                  [reportText](const QVSQLError &error) {
                                      return reportText(QString::number(error.code), error.message);
                                  },
                                  QString()});
}

bool QVDBGoal::save(const GoalPtr &goal, bool fromServer) const
{
    // Checked first because the transaction below dereferences the pointer.
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    if (!QVLogProcessError(goal != nullptr))
        return false;
    const QString uuid = goal->uuid();
    // A row without its key could never be found, renamed or removed again.
    if (!QVLogProcessError(!isEmptyString(uuid)))
        return false;

    // Opened before the existence check, so that the check, the row and the name copies all belong
    // to one transaction. The early return below leaves before anything was written.
    QVDBTransaction transaction(*db);
    bool bRetCode = transaction.isActive();
    if (!QVLogProcessError(bRetCode))
        return false;
    // Must be asked before saveEntity: afterwards the row is there in both cases, and an insert
    // could no longer be told from an update.
    const bool existed = isExist(uuid);
    const QString operation = QStringLiteral("-[QVDBGoal save:fromServer:]");
    const QString notes = goal->description();
    // The lambda gives saveEntity a way to load the stored row again, inside the same transaction.
    // It captures uuid by reference and so must not be kept beyond this call. findById answers
    // null unless exactly one row has the uuid.
    bRetCode = m_table.saveEntity(uuid, goal, fromServer, sqlParametersDictionaryOfGoal(goal, fromServer), kGoalFields,
                                  QVDBTableAccess::rereadInto<Goal>(goal, [&] { return findById(uuid); }), operation,
                                  notes);
    // A new goal has no name copies to refresh. For an existing one retitled from "Home" to
    // "House", the tasks are rewritten first, then the projects; if the task statement fails the
    // project statement is not run, and bRetCode turns false so that endTransaction rolls back the
    // new title too.
    if (bRetCode && existed) {
        // Title first, uuid second, matching the placeholders of both statements. The title is
        // read after saveEntity, so it is the one the goal holds at that point.
        const QList<QVSQLValue> arguments{goal->title(), uuid};
        bRetCode = m_table.executeUpdate(QStringLiteral("update ztask set zgoal_name=? where zgoal_id=?"), arguments,
                                         operation, notes)
                   && m_table.executeUpdate(QStringLiteral("update zproject set zgoal_name=? where zgoal_id=?"),
                                            arguments, operation, notes);
    }
    return endTransaction(transaction, bRetCode);
}

// Removes the row itself, unlike clearTrashed and markDeleted, which only stamp a deleted date and
// leave the row in place.
bool QVDBGoal::destroy(const GoalPtr &goal) const
{
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    if (!QVLogProcessError(goal != nullptr))
        return false;
    QVDBTransaction transaction(*db);
    bool bRetCode = transaction.isActive();
    if (!QVLogProcessError(bRetCode))
        return false;

    const QString uuid = goal->uuid();
    // Captures the goal by reference, which works because each use ends before this method
    // returns. The three texts go into a single arg call, which fills all places in one pass; a
    // "%1" inside the goal's description is therefore not taken for a placeholder, as it could be
    // with chained calls.
    const auto reportText = [&goal](const QString &code, const QString &message) {
        return QStringLiteral("QVDBGoal:destroy(%1), Err %2:%3").arg(goal->description(), code, message);
    };
    // The chain stops at the first failure. If detaching the projects fails, the deleted row and
    // the detached tasks are undone together by endTransaction, so no task is left without its
    // goal while the goal survives.
    bRetCode = runUpdate(QStringLiteral("delete from zgoal where zuuid=?"), {uuid}, reportText)
               && runUpdate(QStringLiteral("update ztask set zgoal_name=NULL, zgoal_id=NULL where zgoal_id=?"), {uuid},
                            reportText)
               && runUpdate(QStringLiteral("update zproject set zgoal_name=NULL, zgoal_id=NULL where zgoal_id=?"),
                            {uuid}, reportText);
    return endTransaction(transaction, bRetCode);
}

// A single statement, which SQLite applies wholly or not at all, so no transaction is opened here.
bool QVDBGoal::archiveCompleted() const
{
    // Read once and bound twice, so the archive time and the update time of a row are identical,
    // and the same for every row touched.
    const QVDate now = QVDate::now();
    return runUpdate(QStringLiteral("update zgoal set zarchived=?,zupdated=? where zcompleted is not null "
                                    "and zarchived is NULL and ztrashed is NULL AND zdeleted is NULL"),
                     {now, now}, [](const QString &code, const QString &message) {
                         return QStringLiteral("QVDBGoal:archiveCompleted, code:%1, err:%2").arg(code, message);
                     });
}

// The test for a missing zdeleted keeps the first deletion time: a row that already has one is
// skipped, so running this twice does not move its dates. Trashed goals that are archived stay as
// they are.
bool QVDBGoal::clearTrashed() const
{
    const QVDate now = QVDate::now();
    return runUpdate(QStringLiteral("update zgoal set zdeleted=?, zupdated=? where ztrashed is not NULL "
                                    "and zarchived is NULL and zdeleted is NULL"),
                     {now, now}, [](const QString &code, const QString &message) {
                         return QStringLiteral("QVDBGoal:deleteTrashed, code:%1, err:%2").arg(code, message);
                     });
}

bool QVDBGoal::updateId(const QString &oldId, const QString &newId) const
{
    // Both ids are needed: an empty old id names no row, and an empty new one would leave the row
    // without a usable key.
    if (isEmptyString(oldId) || isEmptyString(newId)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    return m_table.rekey(oldId, newId,
                         QVDBReport{kCategory,
                                    [&](const QVSQLError &error) {
                                        return QStringLiteral("QVDBGoal:updateId(%1, %2), Err %3: %4")
                                            .arg(oldId, newId, QString::number(error.code), error.message);
                                    },
                                    QString()});
}

bool QVDBGoal::isExist(const QString &uuid) const
{
    return m_table.exists(uuid);
}

// Gives the title only when the uuid is unambiguous: no row or two rows answer a null string, one
// row answers its title. It does not look at the goal's state, so a trashed or deleted goal still
// has a name here.
QString QVDBGoal::findNameById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return {};
    // Counted by rows, not by names: two rows with one uuid answer none even when one name is NULL.
    if (queryIntValue(QStringLiteral("select count(*) from zgoal where zuuid=?"), {uuid}) != 1)
        return {};
    const QStringList names = queryStringArray(QStringLiteral("select ztitle from zgoal where zuuid=?"), {uuid});
    // The size is tested again because queryStringArray drops NULL: one row with a NULL title
    // counts as 1 above but yields an empty list here.
    return names.size() == 1 ? names.first() : QString();
}

// Null can mean no row, several rows with the same uuid, or a failed query; the caller cannot tell
// which.
GoalPtr QVDBGoal::findById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return nullptr;
    const QList<GoalPtr> goals = queryGoals(QStringLiteral("select * from zgoal where zuuid=?"), {uuid});
    return goals.size() == 1 ? goals.first() : nullptr;
}

QList<GoalPtr> QVDBGoal::findAll() const
{
    return queryGoals(QStringLiteral("select * from zgoal where %1 order by zpos asc").arg(kOpenCondition));
}

// Goals that share a position come newest first here, while findAll leaves their order open. NULL
// titles are also dropped, so the names must not be matched to the goals of findAll by index.
QStringList QVDBGoal::findAllNames() const
{
    return queryStringArray(
        QStringLiteral("select ztitle from zgoal where %1 order by zpos asc, zcreated desc").arg(kOpenCondition));
}

QList<GoalPtr> QVDBGoal::findInCompleted() const
{
    return findCompletedToArchive().value_or(QList<GoalPtr>());
}

QList<GoalPtr> QVDBGoal::findInTrashed() const
{
    return findTrashedToClear().value_or(QList<GoalPtr>());
}

// The where clause must stay equal to the one in archiveCompleted, or the goals listed would
// differ from those archived. An empty optional means the query failed; an empty list means there
// is nothing to archive.
std::optional<QList<GoalPtr>> QVDBGoal::findCompletedToArchive() const
{
    return m_table.queryObjects<Goal>(QStringLiteral("select * from zgoal where zcompleted is not null "
                                                     "and zarchived is NULL and ztrashed is NULL AND zdeleted is NULL"),
                                      {}, goalFromRow);
}

// Paired with clearTrashed in the same way: a condition changed in one has to be changed in the
// other.
std::optional<QList<GoalPtr>> QVDBGoal::findTrashedToClear() const
{
    return m_table.queryObjects<Goal>(
        QStringLiteral("select * from zgoal where ztrashed is not NULL and zarchived is NULL and zdeleted is NULL"), {},
        goalFromRow);
}

bool QVDBGoal::markArchived(const QList<GoalPtr> &goals, const QVDate &time) const
{
    return markStamp(goals, "zarchived", time);
}

bool QVDBGoal::markDeleted(const QList<GoalPtr> &goals, const QVDate &time) const
{
    return markStamp(goals, "zdeleted", time);
}

// Shared by markArchived and markDeleted. A column name cannot be bound as a parameter, so it is
// put into the SQL text; it has to be a fixed name from the code, as both callers pass, and not
// outside input. An empty list runs no statement and answers true.
bool QVDBGoal::markStamp(const QList<GoalPtr> &goals, const char *column, const QVDate &time) const
{
    const QString sql = QStringLiteral("update zgoal set %1=?, zupdated=? where zuuid=?").arg(QLatin1String(column));
    // Stops at the first failure. If the third of five goals fails, the first two are already
    // stamped and stay so unless the caller rolls back its transaction. The list must not hold
    // null pointers.
    for (const GoalPtr &goal : goals) {
        if (!runUpdate(sql, {time, time, goal->uuid()}, [](const QString &code, const QString &message) {
                return QStringLiteral("QVDBGoal:markStamp, code:%1, err:%2").arg(code, message);
            }))
            return false;
    }
    return true;
}

// Titles need not be unique: of two open goals named "Home" at positions 10 and 20, the one at 10
// is chosen.
QString QVDBGoal::findIdByName(const QString &name) const
{
    if (isEmptyString(name))
        return {};
    const QStringList ids = queryStringArray(
        QStringLiteral("select zuuid from zgoal where ztitle=? and %1 order by zpos asc").arg(kOpenCondition), {name});
    return ids.isEmpty() ? QString() : ids.first();
}

QList<GoalPtr> QVDBGoal::findByName(const QString &name, bool withComplete) const
{
    if (isEmptyString(name))
        return {};
    // The two queries differ only in the completed test: this one omits it, the other gets it from
    // kOpenCondition.
    if (withComplete)
        return queryGoals(QStringLiteral("select * from zgoal where ztitle=? and zdeleted is NULL and ztrashed is NULL "
                                         "and zarchived is NULL order by zpos asc"),
                          {name});
    return queryGoals(QStringLiteral("select * from zgoal where ztitle=? and %1 order by zpos asc").arg(kOpenCondition),
                      {name});
}

// Counts the same rows as findByName with withComplete set. With one open and one completed goal
// of a name the count is 2, while findByName without completed goals lists one.
qint64 QVDBGoal::countOfGoalByName(const QString &name) const
{
    return m_table.queryLonglongValue(QStringLiteral("select count(*) from zgoal where ztitle=? AND zarchived is NULL "
                                                      "and ztrashed is NULL AND zdeleted is NULL"),
                                       {name});
}

// Trashed, archived and deleted rows count too, so a position above this value is not used by a
// row in any state.
qint64 QVDBGoal::maxPosition() const
{
    return queryIntValue(QStringLiteral("select max(zpos) from zgoal"));
}

// Both ends are included: 10 to 20 finds goals at 10 and at 20. A min above max matches nothing.
QList<GoalPtr> QVDBGoal::findGoalsWithPositionBetweenMin(qint64 min, qint64 max) const
{
    return queryGoals(
        QStringLiteral("select * from zgoal where zpos >= ? and zpos <= ? and %1 order by zpos asc").arg(kOpenCondition),
        {min, max});
}

// An answer of 0 is ambiguous: the goal may stand at position 0, or there may be no such row.
qint64 QVDBGoal::positionForGoal(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return 0;
    return queryIntValue(QStringLiteral("select zpos from zgoal where zuuid = ?"), {uuid});
}

QList<GoalPtr> QVDBGoal::queryGoals(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryObjects<Goal>(sql, args, goalFromRow).value_or(QList<GoalPtr>());
}

// Tests for null, not for empty, so an empty title stays in the list as an entry while a NULL one
// is left out. The list can thus be shorter than the number of rows.
QStringList QVDBGoal::queryStringArray(const QString &sql, const QList<QVSQLValue> &args) const
{
    QStringList values;
    m_table.query(sql, args, [&values](const QVResultSet &row) {
        const QString value = row.stringForColumnIndex(0);
        if (!value.isNull())
            values << value;
    });
    return values;
}

qint64 QVDBGoal::queryIntValue(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryLonglongValue(sql, args);
}

// Looks up by ZREMOTEID, which becomes the uuid of the new goal. Null with `*failed` unchanged
// means no such row; null with it set means the read failed. The flag is never reset here, so the
// caller has to start it as false.
GoalPtr QVDBGoal::findGoal(const QString &uuid, SQLite::Database &db1_0, bool *failed)
{
    QVSQLError error;
    std::unique_ptr<QVResultSet> resultSet =
        SQLiteManager::executeQuery(db1_0, QStringLiteral("select * from zgoal where zremoteid=?"), {uuid}, &error);
    if (!QVLogProcessError(resultSet != nil)) {
        // Only an error that came from SQLite has a message worth logging; the failed check itself
        // is already logged above.
        if (error.isSQLiteError())
            QVLogError(QStringLiteral("last error:%1").arg(error.message));
        if (failed)
            *failed = true;
        return nullptr;
    }
    GoalPtr goal;
    // Each row replaces the goal built from the one before, which is why the last matching row
    // wins.
    while (resultSet->next()) {
        goal = std::make_shared<Goal>();
        goal->setUuid(resultSet->stringForColumn("ZREMOTEID"));
        goal->setPosition(resultSet->objectForColumn("ZPOS").toLongLong());   // stored as a real there
        goal->setTitle(resultSet->stringForColumn("ZTITLE"));
        goal->setNotes(resultSet->stringForColumn("ZNOTES"));
        goal->setCreated(resultSet->dateForColumn("ZCREATED"));
        goal->setCompleted(resultSet->dateForColumn("ZCOMPLETED"));
        goal->setTrashed(resultSet->dateForColumn("ZTRASHED"));
        goal->setDeleted(resultSet->dateForColumn("ZDELETED"));
        goal->setUpdated(resultSet->dateForColumn("ZUPDATED"));
    }
    // The loop also ends when stepping fails, so the end of rows has to be told from an error
    // afterwards. On an error a goal already built from an earlier row is thrown away, not
    // returned as if the read were complete.
    if (!QVLogProcessError(!resultSet->failed())) {
        if (failed)
            *failed = true;
        return nullptr;
    }
    return goal;
}
