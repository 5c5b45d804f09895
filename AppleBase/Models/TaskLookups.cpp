#include "TaskLookups.h"

#include "QVDBTableAccess.h"
#include "QVDatabase.h"
#include "QVStringHelpers.h"

namespace {

bool canLookUp(const QString &uuid)
{
    return !isEmptyString(uuid) && QVDatabase::current() != nullptr;
}

// The count of rows of `table` tied to one task row through `taskColumn` and ZREPEATNO.
qint64 countForTaskRow(const QVDBTableAccess &table, const QString &taskColumn, const QString &uuid,
                       const QString &repeatNo, const QString &liveClause)
{
    if (!canLookUp(uuid))
        return 0;
    if (!isEmptyString(repeatNo))
        return table.queryLonglongValue(QStringLiteral("select count(*) from %1 where %2=? and zrepeatno=?%3")
                                            .arg(table.table(), taskColumn, liveClause),
                                        {uuid, repeatNo});
    return table.queryLonglongValue(
        QStringLiteral("select count(*) from %1 where %2=? and (zrepeatno is null or zrepeatno = '')%3")
            .arg(table.table(), taskColumn, liveClause),
        {uuid});
}

} // namespace

QString taskContextNameById(const QString &contextId)
{
    if (!canLookUp(contextId))
        return {};
    static const QVDBTableAccess contexts(QStringLiteral("QVDBContext"), QStringLiteral("zcontext"),
                                          QStringLiteral("ZUUID"), QStringLiteral("context"));
    return contexts.queryStringValue(QStringLiteral("select zname from zcontext where zuuid = ?"), {contextId});
}

QString taskGoalNameById(const QString &goalId)
{
    if (!canLookUp(goalId))
        return {};
    static const QVDBTableAccess goals(QStringLiteral("QVDBGoal"), QStringLiteral("zgoal"), QStringLiteral("ZUUID"),
                                       QStringLiteral("goal"));
    const QStringList names = goals.queryStringArray(QStringLiteral("select ztitle from zgoal where zuuid=?"), {goalId});
    return names.size() == 1 ? names.first() : QString();
}

qint64 taskStoredPosition(const QString &uuid, const QString &repeatNo)
{
    if (!canLookUp(uuid))
        return 0;
    static const QVDBTableAccess tasks(QStringLiteral("QVDBTask"), QStringLiteral("ztask"), QStringLiteral("ZUUID"),
                                       QStringLiteral("task"), QStringLiteral("database"));
    if (!isEmptyString(repeatNo))
        return tasks.queryLonglongValue(QStringLiteral("select zpos from ztask where zuuid = ? and zrepeatno = ?"),
                                        {uuid, repeatNo});
    return tasks.queryLonglongValue(
        QStringLiteral("select zpos from ztask where zuuid = ? and (zrepeatno is null or zrepeatno = '')"), {uuid});
}

qint64 taskSubtaskCount(const QString &uuid, const QString &repeatNo)
{
    static const QVDBTableAccess subtasks(QStringLiteral("QVDBSubtask"), QStringLiteral("zsubtask"),
                                          QStringLiteral("ZUUID"), QStringLiteral("subtask"));
    return countForTaskRow(subtasks, QStringLiteral("ztask_id"), uuid, repeatNo, QStringLiteral(" and zdeleted is null"));
}

qint64 taskAudioCount(const QString &uuid, const QString &repeatNo)
{
    static const QVDBTableAccess audios(QStringLiteral("QVDBAudio"), QStringLiteral("zaudio"), QStringLiteral("ZUUID"),
                                        QStringLiteral("audio"));
    return countForTaskRow(audios, QStringLiteral("ztask_id"), uuid, repeatNo, QString());
}
