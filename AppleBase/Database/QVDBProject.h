#pragma once

#include "Project.h"
#include "QVDBTableAccess.h"
#include "QVSQLError.h"
#include "QVSQLValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class Filter;
class QVResultSet;

namespace SQLite {
class Database;
}

// The project table (zproject): one row per project, keyed by ZUUID. Holds no state; every
// operation takes the shared connection of SQLiteManager anew and runs on the caller's thread.
//
// Task rows carry a copy of their project's name and active flag (ZPROJECT_NAME,
// ZPROJECT_ACTIVE) beside its uuid (ZPROJECT_ID); saving a project rewrites those copies and
// destroying it detaches its live tasks, in the same transaction as the project's own row.
//
// Failures answer false, none, an empty list or 0 after a process error naming the failed
// condition ("db != nil", "bRetCode", "results != nil", "resultSet != nil"); when SQLite reported
// the error, a local error report follows, under "project" for writes and "database" for reads.
// Every outside value is bound as a parameter.
class QVDBProject
{
public:
    // ---- Writing ----
    // Inserts the row or updates the row of the same uuid, then copies the project's name and
    // active flag into every task row of the project (any state, every repeat instance). Joins
    // the caller's transaction, or runs in one of its own that is committed only when both steps
    // (and the commit) succeeded and rolled back otherwise. A project without uuid is refused.
    // A save from the server clears the mark of links not yet received (zmedias_unreceived),
    // which a local save leaves as it is (see takeInServiceMedias).
    bool save(const ProjectPtr &project, bool fromServer) const;
    // The row of that uuid takes in the service's media links of the version it holds, when it
    // has not received them (marked, or zmedias NULL): its links become the service's followed by
    // those the user added meanwhile, and the mark goes. No other column changes; a row that has
    // received its links is left as it is. True when the statements ran, whether or not a row
    // matched.
    bool takeInServiceMedias(const QString &uuid, const QList<MediaPtr> &served) const;
    // Detaches the project's tasks that are neither archived nor deleted (project id and name
    // cleared) and deletes the row, both or neither: a failed step undoes the other in an owned
    // transaction.
    bool destroy(const ProjectPtr &project) const;
    // Archives every completed project (not archived, trashed or deleted); one statement.
    bool archiveInCompleted() const;
    // Marks every trashed project deleted; one statement.
    bool clearInTrashed() const;
    // Re-keys one row, or re-points the context or goal reference of the rows that are neither
    // archived nor deleted. None opens a transaction.
    bool updateId(const QString &oldId, const QString &newId) const;
    bool updateContextId(const QString &oldId, const QString &newId) const;
    bool updateGoalId(const QString &oldId, const QString &newId) const;

    // ---- Building blocks ----
    // Column name → value of the project's row. ZUSN (and the cleared zmedias_unreceived) only
    // from the server, ZLOCAL_ATTACHMENTS only from a local save; zmedias only when its JSON text
    // could be made.
    nlohmann::json sqlParametersDictionaryOfProject(const ProjectPtr &project, bool fromServer) const;
    // One project per row; rows without a name are skipped. An empty list on failure.
    QList<ProjectPtr> queryProjects(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    qint64 queryIntegerValue(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    QString queryStringValue(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    QStringList queryStringArray(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // Whether a row has that uuid; an empty uuid logs "Empty UUID" and counts as absent.
    bool isProjectExist(const QString &uuid) const;

    // ---- Finders (open = none of deleted, trashed, completed, archived) ----
    QList<ProjectPtr> findInactiveProjects() const;
    QList<ProjectPtr> findInTomorrow() const;
    QList<ProjectPtr> findInSchedule(const QVDate &date) const;
    QList<ProjectPtr> findInTrashed() const;
    QList<ProjectPtr> findInCompleted() const;
    // The same two lists (the rows clearInTrashed and archiveInCompleted would change); none when
    // the query fails.
    std::optional<QList<ProjectPtr>> findTrashedToClear() const;
    std::optional<QList<ProjectPtr>> findCompletedToArchive() const;
    // Sets archived (deleted) and updated to `time` on exactly the rows of these projects, one
    // kept statement run per row, meant to run inside the caller's transaction.
    bool markArchived(const QList<ProjectPtr> &projects, const QVDate &time) const;
    bool markDeleted(const QList<ProjectPtr> &projects, const QVDate &time) const;
    QList<ProjectPtr> findInContextById(const QString &contextId) const;
    QList<ProjectPtr> findInGoalById(const QString &goalId, bool withCompleted, bool withArchived) const;
    QList<ProjectPtr> findCompletedInGoalById(const QString &goalId) const;
    QList<ProjectPtr> findTrashedInGoalById(const QString &goalId) const;
    QList<ProjectPtr> findAll() const;
    QStringList findAllName() const;
    QStringList findAllNameIncludeCompletedAndTrash() const;
    QList<ProjectPtr> findInactiveWithNotice() const;
    QList<ProjectPtr> findInactiveWithStartTimeArrived() const;
    QString findIdByName(const QString &name) const;
    QString findNameById(const QString &uuid) const;
    ProjectPtr findById(const QString &uuid) const;
    QList<ProjectPtr> findByName(const QString &name) const;
    // The projects, not deleted, made from the task of that uuid (ZFROM_TASK), whatever their name.
    QList<ProjectPtr> findByFromTask(const QString &taskId) const;
    // The projects, not deleted, whose name or notes contain the text literally ("%", "_" and
    // "\" match only themselves).
    QList<ProjectPtr> findProjectByKey(const QString &key) const;
    ProjectPtr findDuplicated(const ProjectPtr &project) const;
    ProjectPtr findDuplicatedByName(const QString &name, const QString &uuid) const;
    qint64 countOfUnCompletedProjectsInGoal(const QString &goalId) const;
    qint64 maxPosition() const;
    QList<ProjectPtr> findProjectsWithPositionBetweenMin(qint64 min, qint64 max) const;
    // The stored position of the row with that uuid; 0 without one. An empty uuid logs the
    // "[Assert]" line "trying init position for null uuid" and answers 0 without a query.
    qint64 positionForProject(const QString &uuid) const;

    // The condition of a saved filter as the project query reads it: each date range is the
    // period of the condition's token, already resolved to instants (start inclusive, end
    // exclusive).
    struct FilterQuery
    {
        bool hasPriorities = false;
        bool hasProjects = false;
        bool hasSenders = false;
        bool hasAssignees = false;
        QStringList tags;                         // null entries are skipped
        QString status;                           // "completed", another text, or blank
        std::optional<std::pair<QVDate, QVDate>> startAtRange;
        std::optional<std::pair<QVDate, QVDate>> endAtRange;
        QStringList contexts;                     // a blank entry stands for "no context"
    };
    // The inactive, open-ended projects (not deleted, archived or trashed) that the condition
    // selects; conditions no project can meet give an empty list.
    QList<ProjectPtr> findInFilterQuery(const FilterQuery &query) const;
    // The projects a saved filter lists: its condition as a FilterQuery, each date token resolved
    // to its range with weeks from the account's week start. An unknown token selects nothing.
    QList<ProjectPtr> findInFilter(const Filter &filter) const;

    // ---- The older single-user database (read once by the migration) ----
    // Like the task table's readers of that file: they never touch the user's database, give none
    // when nothing matches or a statement fails, and set `*failed` on a failure when given.
    //
    // The project of that uuid (of several rows, the last), with the name of its context read
    // from the older zcontext table, its local attachments and linked notes.
    static ProjectPtr findProject(const QString &uuid, SQLite::Database &db1_0, bool *failed = nullptr);
    // The name of the older database's context of that uuid, or none.
    static QString findContextNameById(const QString &contextId, SQLite::Database &db1_0, bool *failed = nullptr);

private:
    ProjectPtr projectFromRow(const QVResultSet &row) const;
    std::optional<QList<ProjectPtr>> queryProjectsOrNone(const QString &sql) const;
    bool markStamp(const QList<ProjectPtr> &projects, const char *column, const QVDate &time) const;
    // Whether the row exists; none when the test failed.
    std::optional<bool> existence(const QString &uuid) const;
    bool runQuery(const QString &sql, const QList<QVSQLValue> &args, const char *failedCheck,
                  const std::function<QString(const QVSQLError &)> &reportText, const QString &notes,
                  const std::function<void(const QVResultSet &)> &eachRow) const;
    bool runUpdate(const QString &sql, const QList<QVSQLValue> &args,
                   const std::function<QString(const QVSQLError &)> &reportText, const QString &notes) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBProject"), QStringLiteral("zproject"), QStringLiteral("ZUUID"),
                            QStringLiteral("project"), QStringLiteral("database")};
};
