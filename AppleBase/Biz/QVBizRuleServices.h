#pragma once

#include "QVRuleServices.h"

// The rule services as the task rules and the manual positions reach them: the project, goal,
// context, subtask and task-state services. QVInstallServices installs it.
class QVBizRuleServices final : public QVRuleServices
{
public:
    bool saveProject(const std::shared_ptr<Project> &project) override;
    bool saveContext(const std::shared_ptr<Context> &context) override;
    bool saveGoal(const std::shared_ptr<Goal> &goal) override;
    bool saveSubTask(const std::shared_ptr<SubTask> &subtask) override;
    void suggestCompletingGoalOfTask(const std::shared_ptr<Task> &task) override;
    void suggestActivatingProjectOfTask(const std::shared_ptr<Task> &task,
                                        const std::shared_ptr<Project> &project) override;
};
