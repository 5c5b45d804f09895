/*
 * Stores projects as rows of zproject and reads them back, and can also fetch a project from the
 * older single-user database. Reads of the current table pass through runQuery, where
 * projectFromRow builds the objects and a failure ends as an empty answer, or as none where the
 * caller must tell the two apart. Lone update statements go through runUpdate. Tasks hold copies
 * of their project's id, name and activity, so save and destroy change ztask in the same
 * transaction as the project row. Rows move from completed to archived and from trashed to deleted
 * by time stamps, and the finders select on whether those stamps are null.
 */
#include "QVDBProject.h"

#include "Filter.h"
#include "QVDBTransaction.h"
#include "QVEntityListConversion.h"
#include "QVFilterUtils.h"
#include "QVLegacyRows.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "QVSettings.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <QSet>
#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Used where SQLiteManager builds the insert or update in save; the other statements spell the
// table name out, so a rename has to reach them too.
const QString kTable = QStringLiteral("zproject");
const QString kKeyColumn = QStringLiteral("ZUUID");
// Reports of failed writes go under "project" and those of failed queries under "database".
// findProject, a read of the older database, is the exception and reports under "project".
const QString kWriteCategory = QStringLiteral("project");
const QString kReadCategory = QStringLiteral("database");

// Row states, as conditions on the project table.
const QString kOpen =
    QStringLiteral("zdeleted is null and ztrashed is null and zcompleted is null and zarchived is null");
// The archive time is not tested, unlike in kOpen. Rows stamped by archiveInCompleted are
// completed ones, which "zcompleted is null" already leaves out.
const QString kInactiveWaiting =
    QStringLiteral("zstatus = 'inactive' and zcompleted is null and ztrashed is null and zdeleted is null");

// The eight dates of a project row; the older database names its date columns alike.
void readProjectDates(Project &project, const QVResultSet &row)
{
    project.setDeleted(row.dateForColumn("ZDELETED"));
    project.setCreated(row.dateForColumn("ZCREATED"));
    project.setUpdated(row.dateForColumn("ZUPDATED"));
    project.setCompleted(row.dateForColumn("ZCOMPLETED"));
    project.setStartAt(row.dateForColumn("ZSTARTAT"));
    project.setEndAt(row.dateForColumn("ZENDAT"));
    project.setTrashed(row.dateForColumn("ZTRASHED"));
    project.setArchived(row.dateForColumn("ZARCHIVED"));
}

// The columns a local save of a project writes for each changed field.
const QVFieldColumns kProjectFields[] = {{Project::FieldTitle, {"ZNAME"}},
                                         {Project::FieldNotes, {"ZNOTES"}},
                                         {Project::FieldStatus, {"ZSTATUS"}},
                                         {Project::FieldFromTask, {"ZFROM_TASK"}},
                                         {Project::FieldRepeatNo, {"ZREPEATNO"}},
                                         {Project::FieldGroupBy, {"ZGROUPBY"}},
                                         {Project::FieldStartAt, {"ZSTARTAT"}},
                                         {Project::FieldEndAt, {"ZENDAT"}},
                                         {Project::FieldContext, {"ZCONTEXT_ID", "ZCONTEXT_NAME"}},
                                         {Project::FieldGoal, {"ZGOAL_ID", "ZGOAL_NAME"}},
                                         {Project::FieldActiveNotice, {"ZACTIVE_NOTICE"}},
                                         {Project::FieldLocalAttachments, {"ZLOCAL_ATTACHMENTS"}},
                                         {Project::FieldMedias, {"zmedias"}}};

// The condition becomes part of the statement text, so it may hold fixed SQL and "?" marks but no
// outside value; values go into the argument list, in the order of their marks. An "order by" may
// follow the condition.
QString selectWhere(const QString &condition)
{
    return QStringLiteral("select * from zproject where ") + condition;
}

// The LIKE pattern that finds `text` anywhere, with the pattern characters of the text itself
// escaped by "\" (the statement says ESCAPE '\').
QString containsPattern(const QString &text)
{
    // The text 50%_a becomes %50\%\_a%: the outer percent signs match whatever surrounds it, the
    // inner characters stand for themselves. The two extra places reserved are for the outer
    // signs.
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The backslash itself must be escaped as well; otherwise one in the searched text would
        // act on the character after it and change what is matched.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Callers end the prefix with "Err ", which gives texts such as "QVDBProject::markStamp, Err 5:
// database is locked".
QString errorText(const QString &prefix, const QVSQLError &error)
{
    // All three values are filled in by a single arg call, so a "%1" that occurs inside an id or
    // an SQLite message is not taken for a placeholder.
    return QStringLiteral("%1%2: %3").arg(prefix, QString::number(error.code), error.message);
}

} // namespace

// ---- Building blocks ---------------------------------------------------------------------------

json QVDBProject::sqlParametersDictionaryOfProject(const ProjectPtr &project, bool fromServer) const
{
    // The keys are column names. A null project gives an empty object.
    json parameters = json::object();
    if (!project)
        return parameters;
    // The two kinds of save write different columns: a copy from the service brings its sequence
    // number and leaves ZLOCAL_ATTACHMENTS out, so an update from it keeps the attachments this
    // device has stored. A local save does the reverse and leaves ZUSN as it is.
    if (fromServer) {
        setSQLValue(parameters, "ZUSN", project->serialNo());
        // A copy of the service brings its links: no longer awaited (a local save leaves the mark).
        setSQLValue(parameters, "zmedias_unreceived", QVSQLValue());
    }
    else
        setSQLValue(parameters, "ZLOCAL_ATTACHMENTS", project->localAttachmentsJsonString());
    setSQLValue(parameters, "ZUUID", project->uuid());
    setSQLValue(parameters, "ZPOS", project->position());
    setSQLValue(parameters, "ZREPEATNO", project->repeatNo());
    setSQLValue(parameters, "ZNAME", project->title());
    setSQLValue(parameters, "ZNOTES", project->notes());
    setSQLValue(parameters, "ZUPDATED", project->updated());
    setSQLValue(parameters, "ZCREATED", project->created());
    setSQLValue(parameters, "ZCOMPLETED", project->completed());
    setSQLValue(parameters, "ZARCHIVED", project->archived());
    setSQLValue(parameters, "ZTRASHED", project->trashed());
    setSQLValue(parameters, "ZDELETED", project->deleted());
    setSQLValue(parameters, "ZSTARTAT", project->startAt());
    setSQLValue(parameters, "ZENDAT", project->endAt());
    // Stored as text, since the finders compare zstatus with words such as 'inactive';
    // projectFromRow turns the text back into the enum value.
    setSQLValue(parameters, "ZSTATUS", projectStatusEnumToStr(QVProjectStatus(project->status())));
    setSQLValue(parameters, "ZFROM_TASK", project->fromTask());
    setSQLValue(parameters, "ZCONTEXT_ID", project->contextId());
    setSQLValue(parameters, "ZCONTEXT_NAME", project->contextTitle());
    setSQLValue(parameters, "ZGOAL_ID", project->goalId());
    setSQLValue(parameters, "ZGOAL_NAME", project->goalTitle());
    setSQLValue(parameters, "ZGROUPBY", project->groupBy());
    setSQLValue(parameters, "ZACTIVE_NOTICE", project->activeNotice());
    // A null text leaves the column out of the statement, so an update keeps the links the row
    // already has. A text that is not null replaces them.
    const QString medias = mediasJsonString(project->medias());
    if (!medias.isNull())
        setSQLValue(parameters, "zmedias", medias);
    return parameters;
}

// Rows reach eachRow while the statement runs, so some may have been handled before a failure. The
// callers here gather into local variables and drop what they gathered when this answers false.
bool QVDBProject::runQuery(const QString &sql, const QList<QVSQLValue> &args, const char *failedCheck,
                           const std::function<QString(const QVSQLError &)> &reportText, const QString &notes,
                           const std::function<void(const QVResultSet &)> &eachRow) const
{
    return m_table.query(sql, args, failedCheck, QVDBReport{kReadCategory, reportText, notes}, eachRow);
}

// For statements that stand alone and are reported one by one. save and destroy use the form of
// m_table.run that hands the error back instead, because they report the whole operation once.
bool QVDBProject::runUpdate(const QString &sql, const QList<QVSQLValue> &args,
                            const std::function<QString(const QVSQLError &)> &reportText, const QString &notes) const
{
    return m_table.run(sql, args, QVDBReport{kWriteCategory, reportText, notes});
}

// Gives null for a row without a name, and the list queries skip it. existence still sees such a
// row, so a save under its uuid updates it rather than inserting a second one.
ProjectPtr QVDBProject::projectFromRow(const QVResultSet &row) const
{
    auto project = std::make_shared<Project>();
    project->setTitle(row.stringForColumn("ZNAME"));
    if (isEmptyString(project->title())) {
        QVLogAssert(QStringLiteral("Found a project with empty name in local database"));
        return nullptr;
    }
    readProjectDates(*project, row);
    project->setNotes(row.stringForColumn("ZNOTES"));
    project->setUuid(row.stringForColumn("ZUUID"));
    project->setFromTask(row.stringForColumn("ZFROM_TASK"));
    project->setRepeatNo(row.stringForColumn("ZREPEATNO"));
    project->setGroupBy(row.stringForColumn("ZGROUPBY"));
    project->setContextId(row.stringForColumn("ZCONTEXT_ID"));
    project->setContextTitle(row.stringForColumn("ZCONTEXT_NAME"));
    project->setGoalId(row.stringForColumn("ZGOAL_ID"));
    project->setGoalTitle(row.stringForColumn("ZGOAL_NAME"));
    project->setPosition(row.longLongIntForColumn("ZPOS"));
    project->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    project->setStatus(projectStatusStrToEnum(row.stringForColumn("ZSTATUS")));
    project->setActiveNotice(row.boolForColumn("ZACTIVE_NOTICE"));

    const QString attachments = row.stringForColumn("ZLOCAL_ATTACHMENTS");
    project->setLocalAttachments(localAttachmentsFromJsonString(attachments));
    // Kept next to the parsed list because sqlParametersDictionaryOfProject writes this text, not
    // the list, on a local save.
    project->setLocalAttachmentsJsonString(attachments);

    // Read with its type so that a NULL column can be told from a text. Without a text, setMedias
    // is not called and the object keeps the value it was constructed with.
    const QVSQLValue medias = row.objectForColumn("zmedias");
    if (medias.type() == QVSQLValue::Type::Text)
        project->setMedias(mediasFromJsonString(medias.toString()));
    // Set after the columns are in the object. destroy takes the mark back with forgetStoreRead
    // once the row is gone.
    project->markReadFromStore();
    return project;
}

// Separates "no such rows" (an empty list) from "could not be read" (none). The finders that feed
// archiving and clearing need this, or a failed read would look like nothing left to do.
std::optional<QList<ProjectPtr>> QVDBProject::queryProjectsOrNone(const QString &sql) const
{
    QList<ProjectPtr> projects;
    const bool ok = runQuery(
        sql, {}, "results != nil",
        [](const QVSQLError &error) { return errorText(QStringLiteral("QVDBProject::queryProjects, Err "), error); }, sql,
        [&](const QVResultSet &row) {
            if (ProjectPtr project = projectFromRow(row))
                projects << project;
        });
    if (!ok)
        return std::nullopt;
    return projects;
}

// A failure gives an empty list, even if some rows had been read before it. Where that must not
// pass for an empty result, queryProjectsOrNone is the one to use.
QList<ProjectPtr> QVDBProject::queryProjects(const QString &sql, const QList<QVSQLValue> &args) const
{
    QList<ProjectPtr> projects;
    const bool ok = runQuery(
        sql, args, "results != nil",
        [](const QVSQLError &error) { return errorText(QStringLiteral("QVDBProject::queryProjects, Err "), error); }, sql,
        [&](const QVResultSet &row) {
            if (ProjectPtr project = projectFromRow(row))
                projects << project;
        });
    return ok ? projects : QList<ProjectPtr>();
}

// Gives the first column of the first row. No row and a failure both give 0, so the caller can't
// tell them from a stored 0.
qint64 QVDBProject::queryIntegerValue(const QString &sql, const QList<QVSQLValue> &args) const
{
    qint64 value = 0;
    bool first = true;
    const bool ok = runQuery(
        sql, args, "resultSet != nil",
        [](const QVSQLError &error) { return errorText(QStringLiteral("QVDBProject::QueryIntegerValue:Err "), error); }, QString(),
        [&](const QVResultSet &row) {
            // Further rows are still stepped through; without the flag the last row would win
            // instead of the first.
            if (first)
                value = row.longLongIntForColumnIndex(0);
            first = false;
        });
    return ok ? value : 0;
}

// Works like queryIntegerValue, with a null string for no row or a failure.
QString QVDBProject::queryStringValue(const QString &sql, const QList<QVSQLValue> &args) const
{
    QString value;
    bool first = true;
    const bool ok = runQuery(
        sql, args, "resultSet != nil",
        [](const QVSQLError &error) { return errorText(QStringLiteral("QVDBProject::QueryStringValue:Err "), error); }, QString(),
        [&](const QVResultSet &row) {
            if (first)
                value = row.stringForColumnIndex(0);
            first = false;
        });
    return ok ? value : QString();
}

// Takes the first column of each row in statement order, repeated names included;
// findAllNameIncludeCompletedAndTrash removes the repeats itself.
QStringList QVDBProject::queryStringArray(const QString &sql, const QList<QVSQLValue> &args) const
{
    QStringList values;
    const bool ok = runQuery(
        sql, args, "resultSet != nil",
        [](const QVSQLError &error) { return errorText(QStringLiteral("QVDBProject::QueryStringValue:Err "), error); }, QString(),
        [&](const QVResultSet &row) { values << row.stringForColumnIndex(0); });
    return ok ? values : QStringList();
}

// Has three answers: true, false for a query that ran and found no row, and none for a query that
// failed. save gives this to upsert, where taking a failed lookup for an absent row would lead to
// an insert over an existing project.
std::optional<bool> QVDBProject::existence(const QString &uuid) const
{
    std::optional<bool> found;
    const bool ok = runQuery(
        QStringLiteral("select Z_PK from zproject where zuuid = ? limit 1"), {uuid}, "resultSet != nil",
        [](const QVSQLError &error) { return errorText(QStringLiteral("QVDBProject::QueryIntegerValue:Err "), error); },
        QString(), [&](const QVResultSet &row) {
            if (!found)
                found = row.longLongIntForColumnIndex(0) > 0;
        });
    if (!ok)
        return std::nullopt;
    return found.value_or(false);
}

// Folds the failed lookup into "absent". Code that decides between insert and update should ask
// existence instead.
bool QVDBProject::isProjectExist(const QString &uuid) const
{
    if (isEmptyString(uuid)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    return existence(uuid).value_or(false);
}

// ---- Writing -----------------------------------------------------------------------------------

bool QVDBProject::save(const ProjectPtr &project, bool fromServer) const
{
    // The checks come before any statement. After them there are two ways to write: an object for
    // which QVWritesChangedFields holds updates just its changed columns, and another is written
    // whole, as an insert or an update. In both, the row comes first and the copies in its tasks
    // second, and failing copies fail the save.
    if (!QVLogProcessError(SQLiteManager::sharedInstance().db() != nil))
        return false;
    if (!QVLogProcessError(project != nil))
        return false;
    if (isEmptyString(project->uuid())) {
        // A row without its key could never be found, updated or destroyed again.
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    // The notes are a function, so the project's description is put together when a report asks
    // for it and not on each save.
    QVDBReport report = QVDBReport::ofOperation(kWriteCategory, QStringLiteral("-[QVDBProject save:fromServer:]"));
    report.notesWhenReported = [&project] { return project->description(); };
    // A copy of its own, because the reread below overwrites the whole project object while this
    // value is still needed.
    const QString uuid = project->uuid();
    // Title and activity are read from the object when this runs, not when it is defined, so it
    // has to follow any change to the object. It covers all tasks of the project, archived and
    // deleted ones too, unlike the detaching in destroy. The error goes back to the caller, which
    // decides how to report it.
    const auto copyNameIntoTasks = [&](QVSQLError &error) {
        return m_table.run(QStringLiteral("update ztask set ZPROJECT_NAME = ?, ZPROJECT_ACTIVE = ? where ZPROJECT_ID = ?"),
                           {project->title(), project->isActive(), uuid}, error);
    };
    if (QVWritesChangedFields(*project, fromServer)) {
        // The merged row, then its name copies, in the save's transaction.
        QVSQLError copyError;
        // Brings the object in line with the row as it stands after the changed columns were
        // written, including columns that another writer had changed. Answering false makes the
        // save fail; that also happens when the row can't be read back.
        const auto reread = [&] {
            const ProjectPtr stored = findById(uuid);
            if (!stored)
                return false;
            // These values are not columns of the row, so the assignment from the stored project
            // would replace them with those of a freshly read object. They are taken out first and
            // put back after it. QVRestoreOnRollback is called while the object still has its old
            // content and must stay ahead of the assignment.
            const bool observed = project->hasKVObserver();
            const QString group = project->comparableGroupName();
            const QString subgroup = project->comparableSubgroupName();
            const qint64 contextPosition = project->contextPosition();
            QVRestoreOnRollback(project);
            *project = *stored;
            if (observed)
                project->addSelfObservers();
            project->setComparableGroupName(group);
            project->setComparableSubgroupName(subgroup);
            project->setContextPosition(contextPosition);
            // Runs after the assignment so that the tasks get the merged title. If this object
            // changed its notes while the stored title had become "B", the tasks receive "B" and
            // not the older title the object had before.
            if (copyNameIntoTasks(copyError))
                return true;
            QVLogError(QStringLiteral("QVDBProject::save, name copies, Err %1: %2")
                           .arg(QString::number(copyError.code), copyError.message));
            return false;
        };
        // Built whole, though QVChangedColumns then picks the columns to write by way of
        // kProjectFields. A changed context, for instance, picks both ZCONTEXT_ID and
        // ZCONTEXT_NAME, so the id and its name are stored together.
        const json parameters = sqlParametersDictionaryOfProject(project, false);
        if (m_table.saveChangedColumns(parameters, QVChangedColumns(*project, kProjectFields),
                                       QStringLiteral("ZUUID=:ZUUID"), QVSaveNeedsLiveRow(*project), reread, report))
            return true;
        // A failed name copy is reported as a failed save, as a whole write reports it.
        if (copyError.isSQLiteError())
            QVReportLog(report.category, report.text(copyError), project->description());
        return false;
    }
    // The row and the name copies in its tasks are stored together or not at all.
    const bool stored = m_table.upsert([&] { return existence(project->uuid()); },
                          [&](bool existed, QVSQLError &error) {
                              // Runs with the answer of the lookup above: a known uuid gives an
                              // update selected by ZUUID, an unknown one an insert.
                              const json parameters = sqlParametersDictionaryOfProject(project, fromServer);
                              const QString sql = existed
                                                      ? SQLiteManager::sqlForUpdateOfTable(kTable, parameters, kKeyColumn)
                                                      : SQLiteManager::sqlForInsertOfTable(kTable, parameters);
                              // A null statement counts as a failure. The steps are chained, so
                              // the tasks are left alone when the row could not be written, and
                              // false from either step fails the upsert.
                              return !sql.isNull() && m_table.runWithParameterDictionary(sql, parameters, error)
                                     && copyNameIntoTasks(error);
                          },
                          report);
    if (stored)
        QVHoldsStoredRow(project);
    return stored;
}

bool QVDBProject::takeInServiceMedias(const QString &uuid, const QList<MediaPtr> &served) const
{
    // The row is chosen here and the lists are combined by m_table. The uuid serves as the notes
    // of a report, since there is no project object to describe.
    return m_table.takeInServiceMedias(QStringLiteral("zuuid=?"), {uuid}, served,
                                       {kWriteCategory,
                                        [](const QVSQLError &error) {
                                            return errorText(QStringLiteral("QVDBProject::takeInServiceMedias, Err "),
                                                             error);
                                        },
                                        uuid});
}

bool QVDBProject::destroy(const ProjectPtr &project) const
{
    // Removes the row itself, unlike markDeleted and clearInTrashed, which only stamp ZDELETED.
    // Tasks still in use are detached first and stay; archived and deleted tasks keep the id and
    // name of the project that is gone.
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!QVLogProcessError(db != nil))
        return false;
    if (!QVLogProcessError(project != nil))
        return false;
    if (isEmptyString(project->uuid())) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }

    // Ties the detaching and the delete together; without it a failed delete would leave the
    // project in place with its tasks already cut off.
    QVDBTransaction transaction(*db);
    bool bRetCode = transaction.isActive();
    if (!QVLogProcessError(bRetCode))
        return false;

    // Both statements fill the same variable. The second is skipped when the first fails, so the
    // report shows the step that went wrong.
    QVSQLError error;
    bRetCode = m_table.run(QStringLiteral("update ztask set ZPROJECT_ID = NULL, ZPROJECT_NAME = NULL "
                                          "where ZPROJECT_ID = ? and ZARCHIVED is null and ZDELETED is null"),
                           {project->uuid()}, error);
    if (bRetCode)
        bRetCode = m_table.run(QStringLiteral("delete from zproject where ZUUID = ?"), {project->uuid()}, error);
    // Both steps or neither: what succeeded before a failed step is undone.
    if (!QVLogProcessError(bRetCode)) {
        // The rollback comes before the report. An error that did not come from SQLite has just
        // been logged as a process error and gets no report of its own.
        transaction.rollback();
        if (error.isSQLiteError())
            QVReportLog(kWriteCategory,
                        QStringLiteral("%1, Err %2, %3")
                            .arg(QStringLiteral("-[QVDBProject destroy:]"), QString::number(error.code), error.message),
                        project->description());
        return false;
    }
    // The commit can fail as well. The row is then still stored, so the object keeps its mark of
    // having been read from it, and the answer is false.
    bRetCode = transaction.commit();
    // Removed by this object's own hand: a later save of it stores it anew.
    if (bRetCode)
        project->forgetStoreRead();
    return QVLogProcessError(bRetCode);
}

bool QVDBProject::archiveInCompleted() const
{
    // One moment for both columns, so ZARCHIVED and ZUPDATED are equal. Rows archived earlier are
    // left out by the condition, which lets a second call keep their first archive time.
    const QVDate now = QVDate::now();
    return runUpdate(QStringLiteral("update zproject set ZARCHIVED = ?, ZUPDATED = ? where ZCOMPLETED is not null "
                                    "and ZARCHIVED is null and ZTRASHED is null and ZDELETED is null"),
                     {now, now},
                     [](const QVSQLError &error) {
                         return errorText(QStringLiteral("QVDBProject::archiveInCompleted, Err "), error);
                     },
                     QString());
}

bool QVDBProject::clearInTrashed() const
{
    // Trashed rows are only stamped as deleted and remain in the table. Those deleted before keep
    // their earlier time.
    const QVDate now = QVDate::now();
    return runUpdate(
        QStringLiteral("update zproject set ZDELETED = ?, ZUPDATED = ? where ZTRASHED is not null and ZDELETED is null"),
        {now, now},
        [](const QVSQLError &error) { return errorText(QStringLiteral("QVDBProject::clearInTrashed, Err "), error); },
        QString());
}

bool QVDBProject::updateId(const QString &oldId, const QString &newId) const
{
    // The report text names both ids, as in "QVDBProject::updateId(a, b), Err 19: ...". They are
    // captured by reference, so the text has to be made before this method returns.
    return m_table.rekey(oldId, newId,
                         QVDBReport{kWriteCategory,
                                    [&](const QVSQLError &error) {
                                        return errorText(
                                            QStringLiteral("QVDBProject::updateId(%1, %2), Err ").arg(oldId, newId), error);
                                    },
                                    QString()});
}

bool QVDBProject::updateContextId(const QString &oldId, const QString &newId) const
{
    // The new id is bound first, as the "set" comes before the "where", which is the reverse of
    // the parameter order. Completed and trashed projects are moved along; archived and deleted
    // ones keep the old id. ZUPDATED and the stored context name are not touched.
    return runUpdate(QStringLiteral("update zproject set ZCONTEXT_ID = ? where ZCONTEXT_ID = ? "
                                    "and ZARCHIVED is null and ZDELETED is null"),
                     {newId, oldId},
                     [&](const QVSQLError &error) {
                         return errorText(QStringLiteral("QVDBProject::updateContextId(%1, %2), Err ").arg(oldId, newId),
                                          error);
                     },
                     QString());
}

bool QVDBProject::updateGoalId(const QString &oldId, const QString &newId) const
{
    // Same scope and same binding order as updateContextId: new id first, archived and deleted
    // rows left alone, ZGOAL_NAME unchanged.
    return runUpdate(QStringLiteral("update zproject set ZGOAL_ID = ? where ZGOAL_ID = ? "
                                    "and ZARCHIVED is null and ZDELETED is null"),
                     {newId, oldId},
                     [&](const QVSQLError &error) {
                         return errorText(QStringLiteral("QVDBProject::updateGoalId(%1, %2), Err ").arg(oldId, newId),
                                          error);
                     },
                     QString());
}

// ---- Finders -----------------------------------------------------------------------------------

QList<ProjectPtr> QVDBProject::findInactiveProjects() const
{
    // Takes the waiting projects without a start date. Those with one are found by findInTomorrow,
    // findInSchedule and findInactiveWithStartTimeArrived.
    return queryProjects(selectWhere(QStringLiteral("zstartat is null and ") + kInactiveWaiting));
}

QList<ProjectPtr> QVDBProject::findInTomorrow() const
{
    // The range is half open: a start equal to tomorrow() counts and one equal to afterTomorrow()
    // does not, so neighbouring days share no project. A row without a start fails both
    // comparisons.
    return queryProjects(selectWhere(QStringLiteral("zstartat >= ? and zstartat < ? and ") + kInactiveWaiting),
                         {QVDate::tomorrow(), QVDate::afterTomorrow()});
}

QList<ProjectPtr> QVDBProject::findInSchedule(const QVDate &date) const
{
    // There is no upper end, so everything from the date onwards is found. A null date binds NULL,
    // which no row passes.
    return queryProjects(selectWhere(QStringLiteral("zstartat >= ? and ") + kInactiveWaiting), {date});
}

QList<ProjectPtr> QVDBProject::findInTrashed() const
{
    // A failed read shows as an empty trash here; findTrashedToClear keeps the difference.
    return findTrashedToClear().value_or(QList<ProjectPtr>());
}

QList<ProjectPtr> QVDBProject::findInCompleted() const
{
    // As with the trash, a failed read becomes an empty list; findCompletedToArchive tells it
    // apart.
    return findCompletedToArchive().value_or(QList<ProjectPtr>());
}

std::optional<QList<ProjectPtr>> QVDBProject::findTrashedToClear() const
{
    // Selects the same rows that clearInTrashed would stamp, most recently trashed first.
    // Completed and archived projects are included if they are in the trash.
    return queryProjectsOrNone(
        selectWhere(QStringLiteral("ztrashed is not null and zdeleted is null order by ztrashed desc")));
}

std::optional<QList<ProjectPtr>> QVDBProject::findCompletedToArchive() const
{
    // Has the same four tests as archiveInCompleted, so this list is what that statement would
    // archive at the same moment. The most recently completed project comes first.
    return queryProjectsOrNone(selectWhere(QStringLiteral("zcompleted is not null and ztrashed is null and zdeleted "
                                                          "is null and zarchived is null order by zcompleted desc")));
}

bool QVDBProject::markArchived(const QList<ProjectPtr> &projects, const QVDate &time) const
{
    // Rows are chosen by uuid alone, with no second look at their state, so the list should be a
    // current one, such as findCompletedToArchive gives.
    return markStamp(projects, "ZARCHIVED", time);
}

bool QVDBProject::markDeleted(const QList<ProjectPtr> &projects, const QVDate &time) const
{
    return markStamp(projects, "ZDELETED", time);
}

bool QVDBProject::markStamp(const QList<ProjectPtr> &projects, const char *column, const QVDate &time) const
{
    // The column name is pasted into the statement because a name can't be bound; it has to stay a
    // fixed word from the code, as markArchived and markDeleted pass it. The time is bound twice,
    // for the column and for ZUPDATED. The project objects themselves are not changed.
    const QString sql = QStringLiteral("update zproject set %1 = ?, ZUPDATED = ? where ZUUID = ?").arg(QLatin1String(column));
    for (const ProjectPtr &project : projects) {
        // Stops at the first failure. The rows before it have been stamped by then and no
        // transaction is opened here, so a caller that wants all or none must hold one around the
        // call.
        if (!runUpdate(sql, {time, time, project->uuid()},
                       [](const QVSQLError &error) { return errorText(QStringLiteral("QVDBProject::markStamp, Err "), error); },
                       project->description()))
            return false;
    }
    // An empty list also ends here and counts as success.
    return true;
}

QList<ProjectPtr> QVDBProject::findInContextById(const QString &contextId) const
{
    // Neither the status nor the archive time is tested, so active and inactive projects are both
    // found.
    return queryProjects(selectWhere(QStringLiteral(
                             "zcontext_id = ? and zcompleted is null and zdeleted is null and ztrashed is null")),
                         {contextId});
}

QList<ProjectPtr> QVDBProject::findInGoalById(const QString &goalId, bool withCompleted, bool withArchived) const
{
    // The two flags work on separate groups. A project that is completed but not archived needs
    // withCompleted. One that is both completed and archived depends on withArchived alone.
    QString condition = QStringLiteral("zgoal_id = ? and zdeleted is null and ztrashed is null");
    if (!withArchived)
        condition += QStringLiteral(" and zarchived is null");
    // Written as "not (...)" so that archived projects pass: with withArchived true and
    // withCompleted false, a project completed and then archived is found, while one merely
    // completed is not. A plain "zcompleted is null" would lose the first as well.
    if (!withCompleted)
        condition += QStringLiteral(" and not (zcompleted is not null and zarchived is null)");
    return queryProjects(selectWhere(condition), {goalId});
}

QList<ProjectPtr> QVDBProject::findCompletedInGoalById(const QString &goalId) const
{
    // These are the rows findInGoalById leaves out when withCompleted is false.
    return queryProjects(selectWhere(QStringLiteral("zgoal_id = ? and zcompleted is not null and zdeleted is null "
                                                    "and ztrashed is null and zarchived is null")),
                         {goalId});
}

QList<ProjectPtr> QVDBProject::findTrashedInGoalById(const QString &goalId) const
{
    return queryProjects(selectWhere(QStringLiteral(
                             "zgoal_id = ? and ztrashed is not null and zdeleted is null and zarchived is null")),
                         {goalId});
}

QList<ProjectPtr> QVDBProject::findAll() const
{
    // zstatus sorts by its stored text and not by the order of the enum. Within a status the
    // position decides, and for equal positions the newer project comes first.
    return queryProjects(selectWhere(kOpen + QStringLiteral(" order by zstatus asc, zpos asc, zcreated desc")));
}

QStringList QVDBProject::findAllName() const
{
    // Uses the condition and order of findAll. The two lists can still differ in length, because
    // findAll skips rows with an empty name and this one does not.
    return queryStringArray(QStringLiteral("select zname from zproject where ") + kOpen
                            + QStringLiteral(" order by zstatus asc, zpos asc, zcreated desc"));
}

QStringList QVDBProject::findAllNameIncludeCompletedAndTrash() const
{
    const QStringList names = queryStringArray(
        QStringLiteral("select zname from zproject where zdeleted is null order by zpos asc, zcreated desc"));
    // The list keeps the order and the set answers whether a name was seen: A, B, A gives A, B.
    // The comparison respects case, so "Home" and "home" both stay.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &name : names) {
        if (!seen.contains(name)) {
            seen.insert(name);
            distinct << name;
        }
    }
    return distinct;
}

QList<ProjectPtr> QVDBProject::findInactiveWithNotice() const
{
    // A row without a value counts as wanting the notice. It needs a test of its own, since NULL =
    // 1 is not true in SQL.
    return queryProjects(
        selectWhere(QStringLiteral("zstatus = 'inactive' and (zactive_notice = 1 or zactive_notice is null)")));
}

QList<ProjectPtr> QVDBProject::findInactiveWithStartTimeArrived() const
{
    // A start equal to today() counts as arrived.
    return queryProjects(selectWhere(QStringLiteral("zstartat is not null and zstartat <= ? and ") + kInactiveWaiting),
                         {QVDate::today()});
}

QString QVDBProject::findIdByName(const QString &name) const
{
    if (isEmptyString(name))
        return QString();
    // Names need not be unique and the statement sets no order, so with several matches it is not
    // fixed which id is returned.
    return queryStringValue(QStringLiteral("select zuuid from zproject where zname = ? and zdeleted is null "
                                           "and ztrashed is null and zcompleted is null"),
                            {name});
}

QString QVDBProject::findNameById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return QString();
    // Gives a null string for deleted and completed projects, but still names a trashed one.
    return queryStringValue(
        QStringLiteral("select zname from zproject where zuuid = ? and zdeleted is null and zcompleted is null"), {uuid});
}

ProjectPtr QVDBProject::findById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return nullptr;
    // Tests no state, so trashed, archived and deleted projects are found too; save counts on this
    // when it reads its row back. A failed read gives null, just like an absent row.
    const QList<ProjectPtr> projects = queryProjects(QStringLiteral("select * from zproject where zuuid = ?"), {uuid});
    return projects.isEmpty() ? nullptr : projects.first();
}

QList<ProjectPtr> QVDBProject::findByName(const QString &name) const
{
    if (isEmptyString(name))
        return {};
    // Leaves out deleted rows only. findDuplicatedByName starts from this list and drops the
    // archived and trashed ones itself.
    return queryProjects(selectWhere(QStringLiteral("zname = ? and zdeleted is null")), {name});
}

QList<ProjectPtr> QVDBProject::findByFromTask(const QString &taskId) const
{
    if (isEmptyString(taskId))
        return {};
    return queryProjects(selectWhere(QStringLiteral("zfrom_task = ? and zdeleted is null")), {taskId});
}

QList<ProjectPtr> QVDBProject::findProjectByKey(const QString &key) const
{
    if (isEmptyString(key))
        return {};
    const QString pattern = containsPattern(key);
    // The pattern is bound twice, once for the name and once for the notes. The brackets keep "or"
    // below "and": without them a deleted project would be found through its notes. SQLite's LIKE
    // ignores case for ASCII letters by default.
    return queryProjects(selectWhere(QStringLiteral(
                             "zdeleted is null and (zname like ? escape '\\' or znotes like ? escape '\\')")),
                         {pattern, pattern});
}

ProjectPtr QVDBProject::findDuplicated(const ProjectPtr &project) const
{
    if (!project)
        return nullptr;
    return findDuplicatedByName(project->title(), project->uuid());
}

ProjectPtr QVDBProject::findDuplicatedByName(const QString &name, const QString &uuid) const
{
    for (const ProjectPtr &project : findByName(name)) {
        // The uuid test keeps a project from being its own duplicate; with an empty uuid, as for a
        // project not stored yet, any namesake counts. A completed project still counts as a
        // duplicate, an archived or trashed one does not.
        if (project->uuid() != uuid && project->archived().isNull() && project->trashed().isNull())
            return project;
    }
    return nullptr;
}

qint64 QVDBProject::countOfUnCompletedProjectsInGoal(const QString &goalId) const
{
    if (isEmptyString(goalId))
        return 0;
    // Active and inactive projects both count, as kOpen does not look at the status.
    return queryIntegerValue(QStringLiteral("select count(*) from zproject where zgoal_id = ? and ") + kOpen, {goalId});
}

qint64 QVDBProject::maxPosition() const
{
    // Looks at all rows, deleted ones included, so a larger position lies behind everything
    // stored.
    return queryIntegerValue(QStringLiteral("select max(zpos) from zproject"));
}

QList<ProjectPtr> QVDBProject::findProjectsWithPositionBetweenMin(qint64 min, qint64 max) const
{
    // Both ends are included: 3 and 5 find positions 3, 4 and 5. With min above max nothing is
    // found.
    return queryProjects(selectWhere(kOpen + QStringLiteral(" and zpos >= ? and zpos <= ? order by zpos asc")),
                         {min, max});
}

qint64 QVDBProject::positionForProject(const QString &uuid) const
{
    if (isEmptyString(uuid)) {
        QVLogAssert(QStringLiteral("trying init position for null uuid"));
        return 0;
    }
    // An unknown uuid and a failed read also give 0, the same as a project stored at position 0.
    return queryIntegerValue(QStringLiteral("select zpos from zproject where zuuid = ?"), {uuid});
}

QList<ProjectPtr> QVDBProject::findInFilterQuery(const FilterQuery &query) const
{
    // A project row has no priority, parent project, sender or assignee to compare, so a filter
    // that asks for one of these can match no project and the table is not queried.
    if (query.hasPriorities || query.hasProjects || query.hasSenders || query.hasAssignees)
        return {};
    // Projects carry no tags here, so one real tag rules them all out. Null and blank entries do
    // not, and a list made up of those lets the search go on.
    for (const QString &tag : query.tags) {
        if (!tag.isNull() && !isJsonStringBlank(tag))
            return {};
    }

    // These hold for any filter: only inactive projects that are not deleted, archived or trashed
    // are found.
    QStringList conditions{QStringLiteral("zdeleted is null"), QStringLiteral("zarchived is null"),
                           QStringLiteral("ztrashed is null"), QStringLiteral("zstatus = 'inactive'")};
    // The values are matched to the "?" marks by position, so each block below must add its
    // condition and its values in the same order.
    QList<QVSQLValue> args;
    // Any status other than "completed" that is not blank selects the uncompleted projects. A
    // blank one adds no condition, and both kinds are found.
    if (!isJsonStringBlank(query.status))
        conditions << (query.status == QLatin1String("completed") ? QStringLiteral("zcompleted is not null")
                                                                   : QStringLiteral("zcompleted is null"));
    // The start of the range counts and its end does not. Once a range is set, projects without a
    // start date drop out, because a comparison with NULL is not true.
    if (query.startAtRange) {
        conditions << QStringLiteral("zstartat >= ? and zstartat < ?");
        args << query.startAtRange->first << query.startAtRange->second;
    }
    if (query.endAtRange) {
        conditions << QStringLiteral("zendat >= ? and zendat < ?");
        args << query.endAtRange->first << query.endAtRange->second;
    }
    // A blank entry stands for projects without a context. A blank entry followed by c1 gives
    // "(zcontext_id is null or zcontext_id = ?)" with c1 as the one value. The brackets are needed
    // because the conditions are joined with "and" afterwards.
    if (!query.contexts.isEmpty()) {
        QStringList alternatives;
        for (const QString &context : query.contexts) {
            if (isJsonStringBlank(context)) {
                alternatives << QStringLiteral("zcontext_id is null");
            } else {
                alternatives << QStringLiteral("zcontext_id = ?");
                args << context;
            }
        }
        conditions << QLatin1Char('(') + alternatives.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    return queryProjects(selectWhere(conditions.join(QStringLiteral(" and "))), args);
}

QList<ProjectPtr> QVDBProject::findInFilter(const Filter &filter) const
{
    // Translates the stored filter into plain values, and findInFilterQuery then does the search.
    // The lists projects can't satisfy are reduced to flags, as their content does not matter.
    FilterQuery query;
    const FilterConditionPtr condition = filter.condition();
    if (condition) {
        // A missing list and an empty one both mean that the filter sets no limit there.
        const auto nonEmpty = [](const auto &list) { return list.has_value() && !list->isEmpty(); };
        query.hasPriorities = nonEmpty(condition->priorities());
        query.hasProjects = nonEmpty(condition->projects());
        query.hasSenders = nonEmpty(condition->senders());
        query.hasAssignees = nonEmpty(condition->assignees());
        query.tags = condition->tags().value_or(QStringList());
        query.status = condition->status();
        query.contexts = condition->contexts().value_or(QStringList());
        // Read once, so the start and end ranges are worked out with the same first day of the
        // week.
        const qint32 weekStartsOn = QVSettings::getWeekStartsOn();
        // A token without a range binds two NULLs, which no row passes.
        const auto rangeOf = [weekStartsOn](const QString &token) {
            return filterDateRange(token, weekStartsOn).value_or(std::make_pair(QVDate(), QVDate()));
        };
        // A blank token leaves the range unset and the date does not matter. That differs from a
        // token that is present but has no range, which makes the search find nothing.
        if (!isJsonStringBlank(condition->startAt()))
            query.startAtRange = rangeOf(condition->startAt());
        if (!isJsonStringBlank(condition->endAt()))
            query.endAtRange = rangeOf(condition->endAt());
    }
    return findInFilterQuery(query);
}

// ---- The older single-user database -------------------------------------------------------------

ProjectPtr QVDBProject::findProject(const QString &uuid, SQLite::Database &db1_0, bool *failed)
{
    // In the older table the uuid is in zremoteid. The method needs no QVDBProject object and
    // works on the connection it is given.
    const QString sql = QStringLiteral("select * from zproject where zremoteid=?");
    const QVDBReport report =
        QVDBReport::ofOperation(kWriteCategory, QStringLiteral("+[QVDBProject findProject:inDB1_0:]"), sql);
    QList<ProjectPtr> projects;
    const bool ok = legacyQuery(
        db1_0, sql, {uuid}, failed,
        [&projects](const QVResultSet &row) {
            // Several columns are named differently here: ZGROUP_BY for the grouping and ZGOAL for
            // the goal's title. No sequence number is read and markReadFromStore is not called, so
            // the result does not pass for an object read from the current table.
            auto project = std::make_shared<Project>();
            project->setUuid(row.stringForColumn("ZREMOTEID"));
            project->setTitle(row.stringForColumn("ZNAME"));
            project->setNotes(row.stringForColumn("ZNOTES"));
            project->setPosition(row.intForColumn("ZPOS"));
            project->setStatus(projectStatusStrToEnum(row.stringForColumn("ZSTATUS")));
            project->setFromTask(row.stringForColumn("ZFROM_TASK"));
            project->setRepeatNo(row.stringForColumn("ZREPEATNO"));
            project->setGroupBy(row.stringForColumn("ZGROUP_BY"));
            readProjectDates(*project, row);
            project->setActiveNotice(row.boolForColumn("ZACTIVE_NOTICE"));
            project->setContextId(row.stringForColumn("ZCONTEXT_ID"));
            project->setGoalId(row.stringForColumn("ZGOAL_ID"));
            project->setGoalTitle(row.stringForColumn("ZGOAL"));
            project->setLocalAttachments(localAttachmentsFromJsonString(row.stringForColumn("ZLOCAL_ATTACHMENTS")));
            project->setMedias(legacyMediasOfRow(row));
            projects << project;
        },
        report);
    // Null means either no such project or a failed read; `failed` is handed to legacyQuery so
    // that the caller can learn which.
    if (!ok || projects.isEmpty())
        return nullptr;
    // The context names are read once the rows are: each is a statement of its own.
    for (const ProjectPtr &project : std::as_const(projects))
        project->setContextTitle(findContextNameById(project->contextId(), db1_0, failed));
    // Should several rows share the id, the last one read is returned.
    return projects.last();
}

QString QVDBProject::findContextNameById(const QString &contextId, SQLite::Database &db1_0, bool *failed)
{
    // A project without a context ends here with a null name and without a query.
    if (isEmptyString(contextId))
        return {};
    const QVDBReport report =
        QVDBReport::ofOperation(kReadCategory, QStringLiteral("+[QVDBProject findContextNameById:db1_0:]"));
    QString name;
    bool found = false;
    // The answer of legacyQuery is not looked at: with no row the name stays null, and `failed` is
    // passed along for the caller of findProject.
    legacyQuery(
        db1_0, QStringLiteral("select ZNAME from zcontext where zremoteid=?"), {contextId}, failed,
        [&](const QVResultSet &row) {
            // Keeps the name from the first row, should more than one context have the id.
            if (!found)
                name = row.stringForColumnIndex(0);
            found = true;
        },
        report, "resultSet != nil");
    return name;
}
