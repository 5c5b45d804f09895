#pragma once

// The texts of a task most tasks leave unset, with their getter and setter and, for those a row
// stores as they are set, the column: null, empty and set must stay apart however a task is
// copied, saved or read.

#include "Task.h"

#include <QList>
#include <QString>

namespace QuorvaTest {

struct SeldomTaskText
{
    const char *name;
    const char *column;   // null: not stored as set (derived at the save, or never stored)
    QString (Task::*get)() const;
    void (Task::*set)(const QString &);
};

inline const QList<SeldomTaskText> &seldomTaskTexts()
{
    static const QList<SeldomTaskText> list = {
        {"fromSubtask", "zfrom_subtask", &Task::fromSubtask, &Task::setFromSubtask},
        {"source", "zsource", &Task::source, &Task::setSource},
        {"sender", "ZSENDER", &Task::sender, &Task::setSender},
        {"senderEmail", "ZSENDER_EMAIL", &Task::senderEmail, &Task::setSenderEmail},
        {"sentOrigin", "ZSENT_ORIGIN", &Task::sentOrigin, &Task::setSentOrigin},
        {"goalId", "ZGOAL_ID", &Task::goalId, &Task::setGoalId},
        {"goalTitle", "ZGOAL_NAME", &Task::goalTitle, &Task::setGoalTitle},
        {"assignmentJson", nullptr, &Task::assignmentJson, &Task::setAssignmentJson},
        {"localAttachmentsJson", nullptr, &Task::localAttachmentsJson, &Task::setLocalAttachmentsJson},
        {"comparableGroupName", nullptr, &Task::comparableGroupName, &Task::setComparableGroupName},
        {"comparableSubgroupName", nullptr, &Task::comparableSubgroupName, &Task::setComparableSubgroupName},
    };
    return list;
}

} // namespace QuorvaTest
