#pragma once

#include <QtGlobal>
#include <memory>

class Task;
class Project;
class Context;
class Box;
class Filter;
class Goal;

// What an observer is told after a change of an item. 3 and 16 are not used.
enum EditType : qint32 {
    EditTypeCreated = 1,
    EditTypeChanged = 2,                    // also as a side effect of another change
    EditTypeCompleted = 4,
    EditTypeUncompleted = 5,
    EditTypeTrashed = 6,
    EditTypeUntrashed = 7,
    EditTypeSent = 8,                       // a task sent to a contact
    EditTypeProjectActivated = 9,
    EditTypeProjectDeactivated = 10,
    EditTypeGoalCompletionCancelled = 11,
    EditTypeTaskTurnedIntoProject = 12,     // the task that became a project
    EditTypeProjectMadeFromTask = 13,       // the project made from it
    EditTypeMoved = 14,                     // moved to another box or list, or dropped in a list
    EditTypeRemovedWithParent = 15,
    EditTypeSubtaskEdited = 17,
    EditTypeSubtaskDeleted = 18,
};

// The observer of edits: the page, pane or window that started a change, or anything else a rule
// service reports to. Every operation is optional: the defaults do nothing, so an observer
// overrides only the kinds of items it shows. The actor is the sender of the message (a rule
// service, an editor or a page); receivers compare it by identity only.
class QVItemEditDelegate
{
public:
    virtual ~QVItemEditDelegate() = default;

    virtual void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType)
    {
        Q_UNUSED(actor); Q_UNUSED(task); Q_UNUSED(editType);
    }
    virtual void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType)
    {
        Q_UNUSED(actor); Q_UNUSED(project); Q_UNUSED(editType);
    }
    virtual void actorDidEditContext(void *actor, const std::shared_ptr<Context> &context, EditType editType)
    {
        Q_UNUSED(actor); Q_UNUSED(context); Q_UNUSED(editType);
    }
    // Nothing sends it today; kept so that box pages can be told like the others.
    virtual void actorDidEditBox(void *actor, const std::shared_ptr<Box> &box, EditType editType)
    {
        Q_UNUSED(actor); Q_UNUSED(box); Q_UNUSED(editType);
    }
    virtual void actorDidEditFilter(void *actor, const std::shared_ptr<Filter> &filter, EditType editType)
    {
        Q_UNUSED(actor); Q_UNUSED(filter); Q_UNUSED(editType);
    }
    virtual void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType)
    {
        Q_UNUSED(actor); Q_UNUSED(goal); Q_UNUSED(editType);
    }
};
