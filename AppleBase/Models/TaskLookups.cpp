#include "TaskLookups.h"

#include "QVDatabase.h"
#include "QVStringHelpers.h"

namespace {

// The open database when the look-up can run: a uuid and a database.
std::shared_ptr<QVDatabase> databaseFor(const QString &uuid)
{
    if (isEmptyString(uuid))
        return nullptr;
    return QVDatabase::current();
}

} // namespace

QString taskContextNameById(const QString &contextId)
{
    const std::shared_ptr<QVDatabase> database = databaseFor(contextId);
    return database ? database->dbContext().findNameById(contextId) : QString();
}

QString taskGoalNameById(const QString &goalId)
{
    const std::shared_ptr<QVDatabase> database = databaseFor(goalId);
    return database ? database->dbGoal().findNameById(goalId) : QString();
}

qint64 taskStoredPosition(const QString &uuid, const QString &repeatNo)
{
    const std::shared_ptr<QVDatabase> database = databaseFor(uuid);
    return database ? database->dbTask().positionForTask(uuid, repeatNo) : 0;
}

qint64 taskSubtaskCount(const QString &uuid, const QString &repeatNo)
{
    const std::shared_ptr<QVDatabase> database = databaseFor(uuid);
    return database ? database->dbSubTask().countOfSubTasksInTask(uuid, repeatNo) : 0;
}

qint64 taskAudioCount(const QString &uuid, const QString &repeatNo)
{
    const std::shared_ptr<QVDatabase> database = databaseFor(uuid);
    return database ? database->dbAudio().counOfAudioInTask(uuid, repeatNo) : 0;
}
