#pragma once

#include "QVNotificationPanel.h"
#include "QVRemindersManager.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QVDesktopNotifications;

// Shows fired reminders and immediate notices: through the desktop's notification service when
// one owns org.freedesktop.Notifications, else in the program's own panels. A reminder's title
// and body are made afresh from its task at the moment it fires. A click on a notification
// removes it and brings the main window forward (no task opens).
class QVReminderDelivery : public QObject, public QVReminderDelegate
{
    Q_OBJECT
public:
    explicit QVReminderDelivery(QObject *parent = nullptr);
    ~QVReminderDelivery() override;

    // Where notifications go (the process-wide instance unless set); not owned.
    void setNotifications(QVDesktopNotifications *notifications);
    // What a click on a notification does besides removing it (the main window comes forward).
    void setActivationHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }

    // The reminder completed from its task: the task's title and the start and due lines on one
    // line ("Starts at: …  Due at: …"). A reminder of a repeating task whose instance row is not
    // stored yet reads the repeating task, moved to the instance's day.
    static QVReminderScheduleInfo completedReminder(const QVReminderScheduleInfo &info);
    // The body text of a task: empty without start and due date.
    static QString bodyText(const std::shared_ptr<Task> &task);

    void didFireReminder(const QVReminderScheduleInfo &info) override;
    // Shows a notice at once.
    void raiseNotificationImmediately(const QString &title, const QString &message);
    // Removes every notification this run sent and every panel (sign-out).
    void removeAll();

    QVNotificationPanelManager &panels();

Q_SIGNALS:
    // A notice was shown: through the service (`onDesktop`) or in a panel.
    void delivered(const QString &title, const QString &body, bool onDesktop);

private:
    QVDesktopNotifications &notifications() const;
    void show(const QString &title, const QString &body, const QVariantMap &hints);
    void connectNotifications();

    QVDesktopNotifications *m_notifications = nullptr;
    std::unique_ptr<QVNotificationPanelManager> m_panels;
    // Notifications sent to the desktop, by token: their title and body, for a panel when the
    // service refuses one.
    QHash<quint32, std::pair<QString, QString>> m_sent;
    std::function<void()> m_onActivate;
    QMetaObject::Connection m_activated;
    QMetaObject::Connection m_closed;
    QMetaObject::Connection m_refused;
};
