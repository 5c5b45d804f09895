/*
 * Passes news of edits, reminders and finished syncs to whoever should hear it. Edits go straight
 * to the target given with the call, or to all listeners of the notification centre when
 * broadcast. Reminder and sync news goes to the one registered application delegate and is moved
 * to the main thread: reminder calls return without waiting for a queued run, while postSyncDone()
 * waits until its receiver has finished. The delegate pointer is the only shared state.
 */
#include "QVEditMessagePost.h"

#include "KWMainThread.h"
#include "QVAppDelegateInterface.h"
#include "QVLog.h"
#include "QVNotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <QVariant>

#include <atomic>

namespace {
// Atomic because posts from other threads read it while the main thread may set or clear it. It
// protects the pointer only, not the lifetime of the delegate.
std::atomic<QVAppDelegateInterface *> s_appDelegate{nullptr};
}

void QVEditMessagePost::setAppDelegate(QVAppDelegateInterface *delegate)
{
    s_appDelegate.store(delegate);
}

QVAppDelegateInterface *QVEditMessagePost::getAppDelegate()
{
    return s_appDelegate.load();
}

// Without a target the edit is dropped silently and is not broadcast instead; the other four edit
// posts work the same way.
void QVEditMessagePost::postTask(const std::shared_ptr<Task> &task, EditType editType,
                                 QVItemEditDelegate *target, void *sender)
{
    if (target)
        target->actorDidEditTask(sender, task, editType);
}

void QVEditMessagePost::postProject(const std::shared_ptr<Project> &project, EditType editType,
                                    QVItemEditDelegate *target, void *sender)
{
    if (target)
        target->actorDidEditProject(sender, project, editType);
}

void QVEditMessagePost::postContext(const std::shared_ptr<Context> &context, EditType editType,
                                    QVItemEditDelegate *target, void *sender)
{
    if (target)
        target->actorDidEditContext(sender, context, editType);
}

void QVEditMessagePost::postFilter(const std::shared_ptr<Filter> &filter, EditType editType,
                                   QVItemEditDelegate *target, void *sender)
{
    if (target)
        target->actorDidEditFilter(sender, filter, editType);
}

void QVEditMessagePost::postGoal(const std::shared_ptr<Goal> &goal, EditType editType,
                                 QVItemEditDelegate *target, void *sender)
{
    if (target)
        target->actorDidEditGoal(sender, goal, editType);
}

namespace {
// The reminder calls reach the delegate on the main thread; from another thread (the first
// download after sign-in stores tasks on one) they are queued there, and the delegate is looked
// up when they run.
template <class Call>
void callDelegateOnMainThread(Call call)
{
    // The call is captured by value, and with it the shared pointer to the task, so the task stays
    // alive until a queued call has run.
    KWRunOnMainThread([call] {
        if (QVAppDelegateInterface *delegate = QVEditMessagePost::getAppDelegate())
            call(*delegate);
    });
}
} // namespace

void QVEditMessagePost::postScheduleRemindersOfTask(const std::shared_ptr<Task> &task)
{
    callDelegateOnMainThread([task](QVAppDelegateInterface &delegate) { delegate.scheduleSingleTaskReminders(task); });
}

void QVEditMessagePost::postUpdateRemindersOfTask(const std::shared_ptr<Task> &task)
{
    callDelegateOnMainThread([task](QVAppDelegateInterface &delegate) { delegate.updateSingleTaskReminders(task); });
}

void QVEditMessagePost::postCancelRemindersOfTask(const std::shared_ptr<Task> &task)
{
    callDelegateOnMainThread([task](QVAppDelegateInterface &delegate) { delegate.cancelSingleTaskReminders(task); });
}

void QVEditMessagePost::postSyncDone(const QVSyncResult &result)
{
    QVAppDelegateInterface *delegate = getAppDelegate();
    // Returns early so that a background thread does not block on the main thread when there is
    // nobody to tell.
    if (!delegate)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call to the caller's own thread would deadlock, so on the main thread the
    // delegate is called directly.
    if (!app || QThread::currentThread() == app->thread()) {
        delegate->onSyncDone(result);
        return;
    }
    // The result stays alive while we wait, so the main thread may read it by reference. The
    // delegate is looked up again there: it may have been cleared in the meantime.
    const QVSyncResult *resultPtr = &result;
    QMetaObject::invokeMethod(
        app,
        [resultPtr] {
            if (QVAppDelegateInterface *current = getAppDelegate())
                current->onSyncDone(*resultPtr);
        },
        Qt::BlockingQueuedConnection);
}

void QVEditMessagePost::broadcastDidEditObjectNotification(const QVObjectPtr &item, EditType editType)
{
    if (!item) {
        QVLogAssert(QStringLiteral("broadcastDidEditObjectNotification: the item must not be nil"));
        return;
    }
    QVariantMap userInfo;
    userInfo.insert(QVKeyNotificationUserInfoObject, QVariant::fromValue(item));
    // Stored as a plain qint32 rather than as the enum, so listeners read it back as an integer.
    userInfo.insert(QVKeyNotificationUserInfoEditType, QVariant::fromValue(qint32(editType)));
    QVNotificationCenter::defaultCenter().post(QVNotificationNameDidEditObject, userInfo);
}
