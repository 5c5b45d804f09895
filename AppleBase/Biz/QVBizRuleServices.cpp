/*
 * Passes each call on to the process-wide service that holds the rules for that kind of item, and
 * keeps no state itself. The save calls hand back the service's answer unchanged, while the two
 * suggestions return nothing, so their caller learns no outcome.
 */
#include "QVBizRuleServices.h"

#include "QVBizContext.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizSubTask.h"
#include "QVBizTaskState.h"

bool QVBizRuleServices::saveProject(const std::shared_ptr<Project> &project)
{
    return QVBizProject::sharedInstance().saveProject(project);
}

bool QVBizRuleServices::saveContext(const std::shared_ptr<Context> &context)
{
    return QVBizContext::sharedInstance().saveContext(context);
}

bool QVBizRuleServices::saveGoal(const std::shared_ptr<Goal> &goal)
{
    return QVBizGoal::sharedInstance().saveGoal(goal);
}

bool QVBizRuleServices::saveSubTask(const std::shared_ptr<SubTask> &subtask)
{
    return QVBizSubTask::sharedInstance().saveSubTask(subtask);
}

void QVBizRuleServices::suggestCompletingGoalOfTask(const std::shared_ptr<Task> &task)
{
    QVBizTaskState::sharedInstance().suggestCompletingGoalOfTask(task);
}

void QVBizRuleServices::suggestActivatingProjectOfTask(const std::shared_ptr<Task> &task,
                                                       const std::shared_ptr<Project> &project)
{
    // The interface supplies the task as well, but the suggestion is made from the project alone.
    Q_UNUSED(task);
    QVBizTaskState::sharedInstance().suggestActivatingProject(project);
}
