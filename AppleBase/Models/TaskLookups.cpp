#include "TaskLookups.h"

#include "QVDBTableAccess.h"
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
    if (!databaseFor(contextId))
        return {};
    static const QVDBTableAccess contexts(QStringLiteral("QVDBContext"), QStringLiteral("zcontext"),
                                          QStringLiteral("ZUUID"), QStringLiteral("context"));
    return contexts.queryStringValue(QStringLiteral("select zname from zcontext where zuuid = ?"), {contextId});
}

QString taskGoalNameById(const QString &goalId)
{
    if (!databaseFor(goalId))
        return {};
    static const QVDBTableAccess goals(QStringLiteral("QVDBGoal"), QStringLiteral("zgoal"), QStringLiteral("ZUUID"),
                                       QStringLiteral("goal"));
    const QStringList names = goals.queryStringArray(QStringLiteral("select ztitle from zgoal where zuuid=?"), {goalId});
    return names.size() == 1 ? names.first() : QString();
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
