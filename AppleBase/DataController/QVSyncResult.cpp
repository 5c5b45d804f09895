/*
 * Holds the record of what a sync pass came to and the few operations on it. A pass calls reset()
 * at its start, and mergeFlags() then gathers what further records report, so a flag once set
 * stays set until the next reset().
 */
#include "QVSyncResult.h"

QVSyncResult QVSyncResult::syncResultWithCode(qint64 statusCode)
{
    QVSyncResult result;
    result.statusCode = statusCode;
    return result;
}

void QVSyncResult::reset()
{
    // The assignment below puts every field back to its default, so the maximum sequence number
    // has to be saved first and restored after it.
    const quint64 keptMaxUsn = maxUsn;
    *this = QVSyncResult();
    maxUsn = keptMaxUsn;
}

bool QVSyncResult::hasUpdateFromSync() const
{
    return tagsUpdated || projectsUpdated || contextsUpdated || tasksUpdated || boxesUpdated || filtersUpdated
           || commentsUpdated || subTasksUpdated || goalsUpdated || noticesUpdated;
}

// Tasks changed in one record and tags in another leave both flags on. A new flag must be added
// here too, or it is lost in merging.
void QVSyncResult::mergeFlags(const QVSyncResult &other)
{
    tasksUpdated |= other.tasksUpdated;
    projectsUpdated |= other.projectsUpdated;
    contextsUpdated |= other.contextsUpdated;
    goalsUpdated |= other.goalsUpdated;
    subTasksUpdated |= other.subTasksUpdated;
    boxesUpdated |= other.boxesUpdated;
    filtersUpdated |= other.filtersUpdated;
    contactsUpdated |= other.contactsUpdated;
    tagsUpdated |= other.tagsUpdated;
    commentsUpdated |= other.commentsUpdated;
    noticesUpdated |= other.noticesUpdated;
    guideTipUpdated |= other.guideTipUpdated;
    dailyReviewUpdated |= other.dailyReviewUpdated;
    hasExceptionLog |= other.hasExceptionLog;
}

QString QVSyncResult::description() const
{
    const auto flag = [](bool value) { return QString::number(value ? 1 : 0); };
    // This form of arg() takes at most nine strings, so the fourteen values need two calls: the
    // first fills %1 to %9, the second %10 to %14. The order of the arguments must follow the
    // labels.
    return QStringLiteral("\n----- QVSyncResult -----\n             status code: %1 \n             task updated: %2 "
                          "\n             project updated: %3 \n             context updated: %4 "
                          "\n             goal updated: %5 \n             subTask updated: %6 "
                          "\n             box updated: %7 \n             contacts updated: %8 "
                          "\n             tag updated: %9 \n             comments updated: %10 "
                          "\n             notice updated: %11 \n             guide tip updated: %12 "
                          "\n             daily review updated: %13 \n             has exception log: %14 "
                          "\n             ")
        .arg(QString::number(statusCode), flag(tasksUpdated), flag(projectsUpdated), flag(contextsUpdated),
             flag(goalsUpdated), flag(subTasksUpdated), flag(boxesUpdated), flag(contactsUpdated), flag(tagsUpdated))
        .arg(flag(commentsUpdated), flag(noticesUpdated), flag(guideTipUpdated), flag(dailyReviewUpdated),
             flag(hasExceptionLog));
}
