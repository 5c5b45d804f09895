/*
 * Creates, changes and deletes contexts and lists the tasks a context shows. A save or delete
 * checks its input, stores row and operations as one unit and then reloads the cached contexts.
 * deleteWithCheck is the interactive path: it asks if needed, deletes, and then reports the
 * removal to the observer. Calling deleteContext directly skips both the question and the report.
 */
#include "QVBizContext.h"

#include "Project.h"
#include "QVAlertPresenter.h"
#include "QVBizManualSort.h"
#include "QVDBContext.h"
#include "QVDBProject.h"
#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVEditMessagePost.h"
#include "QVGlobalData.h"
#include "QVOperation.h"
#include "QVRuleStore.h"
#include "QVStringHelpers.h"

QVBizContext &QVBizContext::sharedInstance()
{
    static QVBizContext *const instance = new QVBizContext;
    return *instance;
}

bool QVBizContext::saveContext(const ContextPtr &context)
{
    const QVDate now = QVDate::now();
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(context && db, "context"))
        return false;
    if (!QVRuleCheck(context->title().size() > 0, "[context.title length] > 0"))
        return false;
    // Captured before a new context gets its uuid, date and position, so that restore() has the
    // earlier state to work from when the store fails.
    const QVNewItemStamps stamps(*context);
    qint32 opType = OpTypeUpdate;
    // Decided before createUUID() runs. Only a new context takes a position here; an existing one
    // keeps the position it has.
    if (isBlank(context->uuid())) {
        context->setUuid(createUUID());
        context->setCreated(now);
        context->setPosition(QVBizManualSort::newPositionForContext());
        opType = OpTypeCreate;
    }
    context->setUpdated(now);
    bool bRetCode = QVStoreWithOperation([&] { return db->dbContext().save(context, false); },
                                         [&] { return QVOperation::appendOpOfContext(*context, opType); });
    if (!QVLogProcessError(bRetCode)) {
        stamps.restore();
        return false;
    }
    // Reached only after a successful store, so the cache is not rebuilt for a change that was
    // refused.
    QVGlobalData::sharedInstance().reloadContexts();
    return true;
}

bool QVBizContext::deleteContext(const ContextPtr &context)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(context && db, "context"))
        return false;
    if (!QVRuleCheck(context->uuid().size() > 0, "[context.uuid length] > 0"))
        return false;
    // Both lists are read before the transaction starts. markDeleted takes the context off its
    // tasks and projects, so the same queries run afterwards could no longer find them by this
    // uuid.
    const QList<TaskPtr> tasks = db->dbTask().findInContextById(context->uuid());
    const QList<ProjectPtr> projects = db->dbProject().findInContextById(context->uuid());

    // The context, its removal from every task and project, and the updates of the open ones
    // are stored together or not at all.
    bool bRetCode = QVStoreWithOperation([&] { return db->dbContext().markDeleted(context); },
                                         [&] {
                                             // The first append that fails ends the step with
                                             // false, and the whole delete fails with it. With two
                                             // tasks and one project, a full run appends four
                                             // operations: three updates, then the delete of the
                                             // context.
                                             for (const TaskPtr &task : tasks) {
                                                 if (!QVOperation::appendOpOfTask(*task, OpTypeUpdate))
                                                     return false;
                                             }
                                             for (const ProjectPtr &project : projects) {
                                                 if (!QVOperation::appendOpOfProject(*project, OpTypeUpdate))
                                                     return false;
                                             }
                                             return QVOperation::appendOpOfContext(*context, OpTypeDelete);
                                         });
    if (!QVLogProcessError(bRetCode))
        return false;
    QVGlobalData::sharedInstance().reloadContexts();
    return true;
}

bool QVBizContext::preCheckOfDelete(const ContextPtr &context)
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    if (!QVRuleCheck(context && db, "context"))
        return false;
    // Nothing to warn about, so the user is not asked.
    if (db->dbTask().countOfTaskInContext(context->uuid()) == 0)
        return true;
    // Any answer other than OK counts as a cancel.
    return QVAlertPresenter::installed().ask(QVAlertTagDeleteContextWithTasks, 0, context->title()) == QVAlertAnswerOK;
}

bool QVBizContext::deleteWithCheck(const ContextPtr &context, QVItemEditDelegate *observer)
{
    // Asking has to come first, since a later answer could not stop a delete that is already
    // stored.
    if (!preCheckOfDelete(context))
        return false;
    if (!deleteContext(context))
        return false;
    QVEditMessagePost::postContext(context, EditTypeRemovedWithParent, observer, this);
    return true;
}

QList<TaskPtr> QVBizContext::itemsInContext(const ContextPtr &context) const
{
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    QList<TaskPtr> items;
    if (!context || !db)
        return items;
    for (const TaskPtr &task : db->dbTask().findInContextById(context->uuid())) {
        // A task without a project is listed right away; one with a project depends on that
        // project being active, so tasks of inactive projects are missing here although the
        // context is set on them.
        if (isEmptyString(task->projectId()) || task->isProjectActive())
            items.append(task);
    }
    return items;
}
