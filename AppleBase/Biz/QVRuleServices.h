#pragma once

#include <memory>

class Context;
class Goal;
class Project;
class SubTask;
class Task;

// What the task rules and the manual positions ask of the project, goal, context and subtask
// rule services. Those services install their implementation at start-up (QVInstallServices);
// until then the default below answers: stores fail (false, nothing written) and suggestions
// show nothing.
class QVRuleServices
{
public:
    virtual ~QVRuleServices() = default;

    // The installed services, or the default; never null.
    static QVRuleServices &installed();
    // Installs `services` (not owned; must outlive its installation); nullptr returns to the default.
    static void install(QVRuleServices *services);

    // Store an item changed by rule code: `updated` stamped, the row written and one update
    // operation appended, in one transaction.
    virtual bool saveProject(const std::shared_ptr<Project> &project);
    virtual bool saveContext(const std::shared_ptr<Context> &context);
    virtual bool saveGoal(const std::shared_ptr<Goal> &goal);
    virtual bool saveSubTask(const std::shared_ptr<SubTask> &subtask);

    // A task was just stored as completed: the goal rules may suggest completing its goal.
    virtual void suggestCompletingGoalOfTask(const std::shared_ptr<Task> &task);
    // A task of an inactive project now starts today: the project rules may suggest activating it.
    virtual void suggestActivatingProjectOfTask(const std::shared_ptr<Task> &task,
                                                const std::shared_ptr<Project> &project);
};
