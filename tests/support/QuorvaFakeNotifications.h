#pragma once

// A small org.freedesktop.Notifications service for tests on a private session bus: it records
// Notify and CloseNotification and sends ActionInvoked and NotificationClosed when told. It runs
// on a thread and a bus connection of its own, so the program's calls reach it over the bus as
// they would reach a desktop's service.

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

namespace QuorvaTest {

class FakeNotificationService
{
public:
    struct Notification
    {
        quint32 id = 0;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    FakeNotificationService();
    ~FakeNotificationService();

    // Takes the service's name on the bus (true when it got it) and gives it up.
    bool start();
    void stop();

    QList<Notification> notifications() const;
    QList<quint32> closed() const;
    void clear();

    // As the desktop does when the user clicks (`action` "default") or when a notification goes.
    void invokeAction(quint32 id, const QString &action = QStringLiteral("default"));
    void sendClosed(quint32 id, quint32 reason = 2);
    // While on, every Notify is answered with an error, as a service that refuses does.
    void setRefusing(bool refusing);
    bool isRefusing() const;

    // Called by the bus object on the service's thread.
    quint32 recordNotify(const Notification &notification);
    void recordClose(quint32 id);

private:
    mutable QMutex m_mutex;
    QList<Notification> m_notifications;
    QList<quint32> m_closed;
    quint32 m_nextId = 1;
    QThread m_thread;
    QObject *m_object = nullptr;
    QString m_connectionName;
    bool m_started = false;
    bool m_refusing = false;
};

} // namespace QuorvaTest
