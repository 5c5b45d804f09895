/*
 * Forwards each task look-up to the open database's QVEntityLookups object. Every function first
 * asks lookupsFor whether the query can run, and answers a null text or 0 when it cannot, so
 * callers need no check of their own.
 */
#include "TaskLookups.h"

#include "QVEntityLookups.h"
#include "QVStringHelpers.h"

namespace {

// The open database's look-ups when the look-up can run: a uuid and a database.
std::shared_ptr<const QVEntityLookups> lookupsFor(const QString &uuid)
{
    if (isEmptyString(uuid))
        return nullptr;
    return QVEntityLookups::current();
}

} // namespace

// The local shared pointer keeps the look-ups object alive until the query returns, even if the
// current one is replaced meanwhile; the functions below do the same.
QString taskContextNameById(const QString &contextId)
{
    const std::shared_ptr<const QVEntityLookups> lookups = lookupsFor(contextId);
    return lookups ? lookups->contextNameById(contextId) : QString();
}

QString taskGoalNameById(const QString &goalId)
{
    const std::shared_ptr<const QVEntityLookups> lookups = lookupsFor(goalId);
    return lookups ? lookups->goalNameById(goalId) : QString();
}

// A 0 can be a stored position as well as the answer when no look-up ran, so it does not prove
// that the row is missing.
qint64 taskStoredPosition(const QString &uuid, const QString &repeatNo)
{
    const std::shared_ptr<const QVEntityLookups> lookups = lookupsFor(uuid);
    return lookups ? lookups->positionForTask(uuid, repeatNo) : 0;
}

qint64 taskSubtaskCount(const QString &uuid, const QString &repeatNo)
{
    const std::shared_ptr<const QVEntityLookups> lookups = lookupsFor(uuid);
    return lookups ? lookups->countOfSubTasksInTask(uuid, repeatNo) : 0;
}

qint64 taskAudioCount(const QString &uuid, const QString &repeatNo)
{
    const std::shared_ptr<const QVEntityLookups> lookups = lookupsFor(uuid);
    return lookups ? lookups->countOfAudioInTask(uuid, repeatNo) : 0;
}
