#pragma once

#include "QVItemEditDelegate.h"
#include "QVObject.h"

#include <QString>
#include <memory>

class QVAppDelegateInterface;
class QVSyncResult;

// Posted on QVNotificationCenter's default centre for a change that has no target to report to.
// Details: the changed item (QVObjectPtr) under QVKeyNotificationUserInfoObject and the edit type
// as an integer under QVKeyNotificationUserInfoEditType.
inline const QString QVNotificationNameDidEditObject = QStringLiteral("QVNotificationNameDidEditObject");
inline const QString QVKeyNotificationUserInfoObject = QStringLiteral("QVKeyNotificationUserInfoObject");
inline const QString QVKeyNotificationUserInfoEditType = QStringLiteral("QVKeyNotificationUserInfoEditType");

// How news of a change travels: to the observer a rule service or editor reports to, to the
// application delegate (reminders, end of sync) and, for a change without a target, to everyone
// through the notification QVNotificationNameDidEditObject. Class operations only.
//
// Every post runs synchronously on the calling thread (the main thread in practice), except
// postSyncDone, which always runs its receiver on the main thread, and the reminder posts, which
// from another thread are queued to the main thread.
class QVEditMessagePost
{
public:
    QVEditMessagePost() = delete;

    // The application delegate, registered once at launch; it is not owned and is cleared by
    // passing nullptr. The reminder and sync posts reach it through getAppDelegate().
    static void setAppDelegate(QVAppDelegateInterface *delegate);
    static QVAppDelegateInterface *getAppDelegate();

    // Tells the target (when there is one) that the item was edited, with the sender as actor.
    static void postTask(const std::shared_ptr<Task> &task, EditType editType, QVItemEditDelegate *target,
                         void *sender);
    static void postProject(const std::shared_ptr<Project> &project, EditType editType,
                            QVItemEditDelegate *target, void *sender);
    static void postContext(const std::shared_ptr<Context> &context, EditType editType,
                            QVItemEditDelegate *target, void *sender);
    static void postFilter(const std::shared_ptr<Filter> &filter, EditType editType, QVItemEditDelegate *target,
                           void *sender);
    static void postGoal(const std::shared_ptr<Goal> &goal, EditType editType, QVItemEditDelegate *target,
                         void *sender);

    // Reminder requests to the application delegate; nothing happens without one.
    static void postScheduleRemindersOfTask(const std::shared_ptr<Task> &task);
    static void postUpdateRemindersOfTask(const std::shared_ptr<Task> &task);
    static void postCancelRemindersOfTask(const std::shared_ptr<Task> &task);

    // Runs the application delegate's onSyncDone on the main thread and returns once it has
    // finished. On the main thread it is a direct call. From another thread the caller blocks
    // until the main thread's event loop has run it, so it must hold nothing the main thread
    // waits for. Without an application object the call is made on the calling thread.
    static void postSyncDone(const QVSyncResult &result);

    // Posts QVNotificationNameDidEditObject with the item and the edit type. The item is
    // required: a null item is logged and nothing is posted.
    static void broadcastDidEditObjectNotification(const QVObjectPtr &item, EditType editType);
};
