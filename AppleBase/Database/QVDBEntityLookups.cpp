/*
 * Answers the entities' look-ups by passing each one to the matching table object of a single
 * database. The class keeps only a reference to that database, so it must not outlive it. The
 * provider at the top guards this for outside callers: it hands out a pointer that shares
 * ownership of the whole database. No result is cached or altered here, so the rules for missing
 * or empty ids are those of the tables.
 */
#include "QVDBEntityLookups.h"

#include "QVDatabase.h"

namespace {

std::shared_ptr<const QVEntityLookups> currentDatabaseLookups()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    // Without a current database the provider answers null, which callers of the look-ups have to
    // expect.
    if (!database)
        return nullptr;
    // The aliasing constructor of shared_ptr points at the look-ups but counts as an owner of the
    // database. A caller who still holds the result after the current database was replaced
    // therefore keeps the old one alive, and m_database stays valid.
    return std::shared_ptr<const QVEntityLookups>(database, &database->entityLookups());
}

} // namespace

void QVDBEntityLookups::install()
{
    // Registers the function, not a result: it asks for the current database whenever it is
    // called.
    QVEntityLookups::setProvider(&currentDatabaseLookups);
}

QString QVDBEntityLookups::contextNameById(const QString &uuid) const
{
    // Finds the names of deleted contexts too, and answers an empty uuid without a query.
    return m_database.dbContext().findNameById(uuid);
}

QString QVDBEntityLookups::goalNameById(const QString &uuid) const
{
    return m_database.dbGoal().findNameById(uuid);
}

QStringList QVDBEntityLookups::projectNamesIncludeCompletedAndTrash() const
{
    return m_database.dbProject().findAllNameIncludeCompletedAndTrash();
}

qint64 QVDBEntityLookups::positionForTask(const QString &uuid, const QString &repeatNo) const
{
    // Uuid and repeatNo are both plain strings, so swapping them would compile and simply look for
    // the wrong task.
    return m_database.dbTask().positionForTask(uuid, repeatNo);
}

qint64 QVDBEntityLookups::positionForProject(const QString &uuid) const
{
    return m_database.dbProject().positionForProject(uuid);
}

qint64 QVDBEntityLookups::positionForContext(const QString &uuid) const
{
    // A 0 can be a real position or mean that no row has that uuid.
    return m_database.dbContext().positionForContext(uuid);
}

qint64 QVDBEntityLookups::positionForGoal(const QString &uuid) const
{
    return m_database.dbGoal().positionForGoal(uuid);
}

qint64 QVDBEntityLookups::positionForSubtask(const QString &uuid) const
{
    return m_database.dbSubTask().positionForSubtask(uuid);
}

qint64 QVDBEntityLookups::countOfSubTasksInTask(const QString &taskId, const QString &repeatNo) const
{
    return m_database.dbSubTask().countOfSubTasksInTask(taskId, repeatNo);
}

qint64 QVDBEntityLookups::countOfAudioInTask(const QString &taskId, const QString &repeatNo) const
{
    return m_database.dbAudio().counOfAudioInTask(taskId, repeatNo);
}

TaskPtr QVDBEntityLookups::findTaskById(const QString &uuid, const QString &repeatNo) const
{
    return m_database.dbTask().findById(uuid, repeatNo);
}

TaskPtr QVDBEntityLookups::findTaskByIdWithoutFilter(const QString &uuid, const QString &repeatNo) const
{
    return m_database.dbTask().findByIdWithoutFilter(uuid, repeatNo);
}

QList<TaskPtr> QVDBEntityLookups::findTasksInProjectById(const QString &projectId, bool withArchived,
                                                         bool withCompleted, bool withTrashed) const
{
    // The three flags must keep the order archived, completed, trashed; the compiler would not
    // notice an exchange.
    return m_database.dbTask().findInProjectById(projectId, withArchived, withCompleted, withTrashed);
}

ProjectPtr QVDBEntityLookups::findProjectById(const QString &uuid) const
{
    return m_database.dbProject().findById(uuid);
}

ContextPtr QVDBEntityLookups::findContextById(const QString &uuid) const
{
    return m_database.dbContext().findById(uuid);
}

GoalPtr QVDBEntityLookups::findGoalById(const QString &uuid) const
{
    return m_database.dbGoal().findById(uuid);
}

SubTaskPtr QVDBEntityLookups::findSubTaskById(const QString &uuid) const
{
    return m_database.dbSubTask().findById(uuid);
}

TaskCommentPtr QVDBEntityLookups::findCommentById(const QString &uuid) const
{
    return m_database.dbComment().findById(uuid);
}

ContactPtr QVDBEntityLookups::findContactByUserId(const QString &userId) const
{
    return m_database.dbContact().findByUserId(userId);
}

ContactPtr QVDBEntityLookups::findContactByEmail(const QString &email) const
{
    return m_database.dbContact().findByEmail(email);
}

TagPtr QVDBEntityLookups::findTagByName(const QString &name) const
{
    return m_database.dbTag().findByName(name);
}
