/*
 * Passes item changes from whoever made them to the window controllers held in a fixed array of
 * slots, and turns a new database column into requests queued on QVOperation. Edits arrive either
 * by a direct call or through the notification centre, and both ways end in
 * itemChangedInWindowController. The slots hold QPointers, so a controller that is destroyed drops
 * out by itself and needs no call to unregister.
 */
#include "QVChangeBroadcast.h"

#include "QVEditMessagePost.h"
#include "QVItemUpdateDelegate.h"
#include "QVLog.h"
#include "QVNotificationCenter.h"
#include "QVOperation.h"
#include "SQLiteManager.h"
#include "Task.h"

#include <nlohmann/json.hpp>

QVChangeBroadcast::QVChangeBroadcast(QObject *parent)
    : QObject(parent)
{
    // One signal carries every notification name, so the handler picks out its two and ignores the
    // rest. Passing this as context ends the connection with the object.
    connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, this,
            [this](const QString &name, const QVariantMap &userInfo) {
                if (name == QVNotificationNameDidEditObject)
                    didEditObject(userInfo);
                else if (name == QVDatabaseColumnDidChangedNotification)
                    onDatabaseColumnChanged(userInfo);
            });
}

QVChangeBroadcast &QVChangeBroadcast::shared()
{
    static QVChangeBroadcast broadcast;
    return broadcast;
}

void QVChangeBroadcast::setWindowController(Slot slot, QObject *controller)
{
    if (slot >= 0 && slot < SlotCount)
        m_controllers[slot] = controller;
}

QObject *QVChangeBroadcast::windowController(Slot slot) const
{
    return slot >= 0 && slot < SlotCount ? m_controllers[slot].data() : nullptr;
}

QList<QObject *> QVChangeBroadcast::recipientsOf(const QObject *sender) const
{
    QList<QObject *> recipients;
    // Walking the array gives the slot order. A null sender equals no live controller, so nobody
    // is left out then.
    for (const QPointer<QObject> &controller : m_controllers) {
        if (controller && controller.data() != sender)
            recipients.append(controller.data());
    }
    return recipients;
}

void QVChangeBroadcast::itemChangedInWindowController(const QVObjectPtr &item, const QObject *sender)
{
    // Taken before the first call: a recipient may close or replace a window while it updates.
    QList<QPointer<QObject>> recipients;
    for (QObject *recipient : recipientsOf(sender))
        recipients.append(recipient);
    for (const QPointer<QObject> &recipient : recipients) {
        // A recipient destroyed by an earlier call reads as null here, and the cast of null is
        // null, so it is skipped like a controller that is no delegate.
        if (auto *receiver = dynamic_cast<QVItemUpdateDelegate *>(recipient.data()))
            receiver->didUpdateItem(item);
    }
}

void QVChangeBroadcast::smartAddDidAddTask(const std::shared_ptr<Task> &task)
{
    itemChangedInWindowController(task, nullptr);
}

void QVChangeBroadcast::didEditObject(const QVariantMap &userInfo)
{
    itemChangedInWindowController(userInfo.value(QVKeyNotificationUserInfoObject).value<QVObjectPtr>(), nullptr);
}

void QVChangeBroadcast::onDatabaseColumnChanged(const QVariantMap &userInfo)
{
    const QString table = userInfo.value(QVDatabaseKeyTable).toString();
    const QString column = userInfo.value(QVDatabaseKeyColumn).toString();
    // The nested braces build the object {"medias": {"$ne": null}}, which selects the records that
    // have media.
    const nlohmann::json withMedia = {{"medias", {{"$ne", nullptr}}}};
    if (table == QVDatabaseTableTask) {
        QVLogInfo(QStringLiteral("task change: %1").arg(column));
        if (column == QStringLiteral("zmedias"))
            QVOperation::appendOpOfFindTaskConfirm(withMedia);
        else
            QVLogAssert(QStringLiteral("The task data altered by the new column %1 must be synced").arg(column));
    } else if (table == QVDatabaseTableProject) {
        QVLogInfo(QStringLiteral("project change: %1").arg(column));
        if (column == QStringLiteral("zmedias"))
            QVOperation::appendOpOfFindProjectConfirm(withMedia);
        else
            QVLogAssert(QStringLiteral("The project data altered by the new column %1 must be synced").arg(column));
    } else {
        QVLogAssert(QStringLiteral("The data of table %1 altered by the new column %2 must be synced").arg(table, column));
    }
    // Reached on all three branches, also for a table that is not handled above.
    QVOperation::appendOpOfGetUserInfo();
}
