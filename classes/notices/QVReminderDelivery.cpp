/*
 * Turns a fired reminder or an immediate message into a visible notice. A reminder first gets its
 * title and text from the stored task; both kinds then go through one show step, which tries the
 * desktop service and falls back to a panel. Each notification the service takes is remembered by
 * its token with its text, and the service's later signals are matched against those tokens:
 * activation closes it and runs the handler, closing forgets it, and refusal shows the remembered
 * text in a panel.
 */
#include "QVReminderDelivery.h"

#include "QVDBTask.h"
#include "QVDatabase.h"
#include "QVDesktopNotifications.h"
#include "QVLog.h"
#include "QVRemindersGenerator.h"
#include "Task.h"

QVReminderDelivery::QVReminderDelivery(QObject *parent) : QObject(parent)
{
}

QVReminderDelivery::~QVReminderDelivery()
{
    // The handlers use m_sent and the panels, so they are cut off before these members are
    // destroyed.
    disconnect(m_activated);
    disconnect(m_closed);
    disconnect(m_refused);
}

void QVReminderDelivery::setNotifications(QVDesktopNotifications *notifications)
{
    // Disconnecting also empties the three handles, so the next show connects to the new source.
    // Tokens are cleared because they belong to the old source.
    disconnect(m_activated);
    disconnect(m_closed);
    disconnect(m_refused);
    m_notifications = notifications;
    m_sent.clear();
}

QVDesktopNotifications &QVReminderDelivery::notifications() const
{
    return m_notifications ? *m_notifications : QVDesktopNotifications::instance();
}

void QVReminderDelivery::connectNotifications()
{
    // One handle stands for all three connections, which are made and dropped together; without
    // this test each notice would add another set of handlers.
    if (m_activated)
        return;
    QVDesktopNotifications *source = &notifications();
    m_activated = connect(source, &QVDesktopNotifications::activated, this, [this, source](quint32 token, const QString &) {
        // Tokens that this object didn't send, or has already forgotten, are ignored.
        if (!m_sent.remove(token))
            return;
        source->close(token);
        if (m_onActivate)
            m_onActivate();
    });
    m_closed = connect(source, &QVDesktopNotifications::closed, this, [this](quint32 token) { m_sent.remove(token); });
    // A notification the service refused is shown in our own panel instead, so that it is not lost.
    m_refused = connect(source, &QVDesktopNotifications::refused, this, [this](quint32 token) {
        const auto sent = m_sent.constFind(token);
        if (sent == m_sent.constEnd())
            return;
        // The texts are copied out before erase() invalidates the iterator. For such a notice,
        // delivered is emitted a second time, now with false, after the earlier true.
        const auto [title, body] = *sent;
        m_sent.erase(sent);
        panels().createAndShowNotificationWithTitle(title, body);
        Q_EMIT delivered(title, body, false);
    });
}

QVNotificationPanelManager &QVReminderDelivery::panels()
{
    // Made on first use, so a session whose notices all go to the desktop never creates the
    // manager.
    if (!m_panels)
        m_panels = std::make_unique<QVNotificationPanelManager>();
    return *m_panels;
}

QString QVReminderDelivery::bodyText(const std::shared_ptr<Task> &task)
{
    QString text = QVRemindersGenerator::formatTaskTimeInfoForReminder(task);
    if (text.isEmpty())
        return text;
    // The pair goes first so that it becomes one space; replacing its two characters separately
    // would leave two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

QVReminderScheduleInfo QVReminderDelivery::completedReminder(const QVReminderScheduleInfo &info)
{
    QVReminderScheduleInfo completed = info;
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    // Without a database or a stored task, the plan goes out with the title and text it already
    // carries.
    if (!database)
        return completed;
    TaskPtr task = database->dbTask().findByIdWithoutFilter(info.taskId(), info.taskRepNo());
    // An instance without a row of its own is derived from the task stored under the empty repeat
    // number. If the plan has no start, the error is logged and the repeating task's own dates
    // supply the text.
    if (!task && !info.taskRepNo().isEmpty()) {
        task = database->dbTask().findByIdWithoutFilter(info.taskId(), QString());
        if (task) {
            if (info.startAt().isValid())
                task->convertToRepeateInstanceWithRepeatNo(info.taskRepNo(), info.startAt().ymd());
            else
                QVLogError(QStringLiteral("Show task from reminder error: can't find startAt for sub repeat task"));
        }
    }
    if (!task)
        return completed;
    completed.setTitle(task->title());
    completed.setInfo(bodyText(task));
    return completed;
}

void QVReminderDelivery::didFireReminder(const QVReminderScheduleInfo &info)
{
    const QVReminderScheduleInfo completed = completedReminder(info);
    show(completed.title(), completed.info(),
         {{QStringLiteral("QVTaskId"), completed.taskId()}, {QStringLiteral("QVRepeatNo"), completed.taskRepNo()}});
}

void QVReminderDelivery::raiseNotificationImmediately(const QString &title, const QString &message)
{
    show(title, message, {});
}

void QVReminderDelivery::show(const QString &title, const QString &body, const QVariantMap &hints)
{
    QVDesktopNotifications &service = notifications();
    if (service.isAvailable()) {
        // Connected before sending, so the handlers are in place when the service reports on the
        // new token.
        connectNotifications();
        // A token of 0 means that nothing was sent, and the notice falls through to a panel, as it
        // does when the service is unavailable. The hints are lost on that path.
        if (const quint32 token = service.notify(title, body, hints)) {
            m_sent.insert(token, {title, body});
            Q_EMIT delivered(title, body, true);
            return;
        }
    }
    panels().createAndShowNotificationWithTitle(title, body);
    Q_EMIT delivered(title, body, false);
}

void QVReminderDelivery::removeAll()
{
    // The tokens are copied and the table emptied first, so a closed signal arriving during the
    // loop can't change what is being walked through.
    const QList<quint32> tokens = m_sent.keys();
    m_sent.clear();
    for (const quint32 token : tokens)
        notifications().close(token);
    // Tests the member instead of calling panels(), which would create a manager just to empty it.
    if (m_panels)
        m_panels->removeAll();
}
