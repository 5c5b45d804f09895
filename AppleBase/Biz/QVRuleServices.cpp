/*
 * Keeps one atomic pointer to the rule services in use. installed() reads it on each call and,
 * while it is null, answers with a default object made on first need, whose stores report failure.
 */
#include "QVRuleServices.h"

#include <atomic>

namespace {

QVRuleServices &defaultServices()
{
    // Allocated and never deleted, so a reference handed out by installed() stays usable even
    // while static objects are destroyed at exit.
    static QVRuleServices *const services = new QVRuleServices;
    return *services;
}

std::atomic<QVRuleServices *> s_installed{nullptr};

} // namespace

QVRuleServices &QVRuleServices::installed()
{
    QVRuleServices *services = s_installed.load();
    return services ? *services : defaultServices();
}

void QVRuleServices::install(QVRuleServices *services)
{
    s_installed.store(services);
}

bool QVRuleServices::saveProject(const std::shared_ptr<Project> &)
{
    return false;
}

bool QVRuleServices::saveContext(const std::shared_ptr<Context> &)
{
    return false;
}

bool QVRuleServices::saveGoal(const std::shared_ptr<Goal> &)
{
    return false;
}

bool QVRuleServices::saveSubTask(const std::shared_ptr<SubTask> &)
{
    return false;
}

void QVRuleServices::suggestCompletingGoalOfTask(const std::shared_ptr<Task> &)
{
}

void QVRuleServices::suggestActivatingProjectOfTask(const std::shared_ptr<Task> &, const std::shared_ptr<Project> &)
{
}
