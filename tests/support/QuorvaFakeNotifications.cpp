/*
 * Answers desktop notification calls over the session bus and keeps what it was sent for the test
 * to read. Calls arrive at an exported object living on the service's own thread, which passes
 * them on to the service. The test reads and changes the same records from its thread, so a mutex
 * guards them and the refusing switch. Signals go out over the service's named connection, looked
 * up afresh by that name each time.
 */
#include "QuorvaFakeNotifications.h"

#include <QDBusMessage>
#include <QMetaObject>
#include <QMutexLocker>
#include <QUuid>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The class info sets the interface name callers must use; QDBusContext lets a slot answer with an
// error.
class NotificationsObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationsObject(QuorvaTest::FakeNotificationService *service) : m_service(service) {}

public Q_SLOTS:
    quint32 Notify(const QString &appName, quint32 replacesId, const QString &appIcon, const QString &summary,
                   const QString &body, const QStringList &actions, const QVariantMap &hints, qint32 timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        Q_UNUSED(timeout);
        if (m_service->isRefusing()) {
            // The error reply replaces the normal one, so the 0 below is not sent. A refused call
            // is not recorded and uses up no id.
            sendErrorReply(QDBusError::Failed, QStringLiteral("Notifications are switched off"));
            return 0;
        }
        QuorvaTest::FakeNotificationService::Notification notification;
        notification.appName = appName;
        notification.summary = summary;
        notification.body = body;
        notification.actions = actions;
        notification.hints = hints;
        return m_service->recordNotify(notification);
    }
    void CloseNotification(quint32 id) { m_service->recordClose(id); }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    QuorvaTest::FakeNotificationService *m_service;
};

} // namespace

namespace QuorvaTest {

FakeNotificationService::FakeNotificationService()
    : m_connectionName(QStringLiteral("fake-notifications-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    m_object = new NotificationsObject(this);
    m_thread.start();
    // Qt delivers bus calls on the object's thread, so they are answered even while the test's
    // thread is blocked.
    m_object->moveToThread(&m_thread);
    connection.registerObject(kPath, m_object, QDBusConnection::ExportAllSlots);
}

FakeNotificationService::~FakeNotificationService()
{
    stop();
    QDBusConnection connection(m_connectionName);
    connection.unregisterObject(kPath);
    QObject *object = m_object;
    // The object is deleted on its own thread, which must still run its event loop: after quit()
    // this blocking call would never return.
    QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeNotificationService::start()
{
    // The object is exported since construction, so a caller finding the name also finds the
    // object. False when the name is not obtained.
    m_started = QDBusConnection(m_connectionName).registerService(kService);
    return m_started;
}

void FakeNotificationService::setRefusing(bool refusing)
{
    QMutexLocker lock(&m_mutex);
    m_refusing = refusing;
}

bool FakeNotificationService::isRefusing() const
{
    QMutexLocker lock(&m_mutex);
    return m_refusing;
}

void FakeNotificationService::stop()
{
    if (m_started)
        QDBusConnection(m_connectionName).unregisterService(kService);
    m_started = false;
}

QList<FakeNotificationService::Notification> FakeNotificationService::notifications() const
{
    QMutexLocker lock(&m_mutex);
    return m_notifications;
}

QList<quint32> FakeNotificationService::closed() const
{
    QMutexLocker lock(&m_mutex);
    return m_closed;
}

void FakeNotificationService::clear()
{
    QMutexLocker lock(&m_mutex);
    // The id counter is kept: after ids 1 and 2, the next notification gets 3 even when cleared.
    m_notifications.clear();
    m_closed.clear();
}

quint32 FakeNotificationService::recordNotify(const Notification &notification)
{
    QMutexLocker lock(&m_mutex);
    Notification stored = notification;
    // Ids start at 1, and replacements get a new one too, since the replaced id is ignored.
    stored.id = m_nextId++;
    m_notifications.append(stored);
    return stored.id;
}

void FakeNotificationService::recordClose(quint32 id)
{
    {
        QMutexLocker lock(&m_mutex);
        m_closed.append(id);
    }
    // Sent after the lock is released, and for unknown ids as well.
    sendClosed(id, 3);
}

void FakeNotificationService::invokeAction(quint32 id, const QString &action)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << action;
    QDBusConnection(m_connectionName).send(signal);
}

void FakeNotificationService::sendClosed(quint32 id, quint32 reason)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    QDBusConnection(m_connectionName).send(signal);
}

} // namespace QuorvaTest

#include "QuorvaFakeNotifications.moc"
