/*
 * Sends notifications over D-Bus and translates the service's ids back to the tokens callers hold.
 * notify() returns a token before the service has answered; the reply then files the id in two
 * hashes, one for each direction, which close() and the signal slots read. A close that comes
 * before the reply waits in m_closeWhenKnown. An id leaves the hashes when the service reports the
 * notification closed, not when close() asks for it.
 */
#include "QVDesktopNotifications.h"

#include "QVLog.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// Shared by instance() and setInstance(); it stays empty until one of them fills it.
std::unique_ptr<QVDesktopNotifications> &current()
{
    static std::unique_ptr<QVDesktopNotifications> instance;
    return instance;
}

} // namespace

QVDesktopNotifications::~QVDesktopNotifications() = default;

QVDesktopNotifications &QVDesktopNotifications::instance()
{
    std::unique_ptr<QVDesktopNotifications> &slot = current();
    // The choice is made once and kept: a session bus that connects later is not noticed until the
    // slot has been emptied by setInstance(nullptr).
    if (!slot) {
        if (QDBusConnection::sessionBus().isConnected())
            slot = std::make_unique<QVDBusDesktopNotifications>();
        else
            slot = std::make_unique<QVNullDesktopNotifications>();
    }
    return *slot;
}

void QVDesktopNotifications::setInstance(std::unique_ptr<QVDesktopNotifications> notifications)
{
    current() = std::move(notifications);
}

QString QVDBusDesktopNotifications::serviceName()
{
    return kInterface;
}

QVDBusDesktopNotifications::QVDBusDesktopNotifications()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The empty service name accepts the signal from whichever sender owns the service. The
    // signature in SLOT is matched as text, so it must change together with the slot's
    // declaration.
    bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(quint32, QString)));
    bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(quint32, quint32)));
}

bool QVDBusDesktopNotifications::isAvailable() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // interface() is null without a connection, so this check has to come before the query.
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(kInterface).value();
}

QString QVDBusDesktopNotifications::escapedBody(const QString &body)
{
    QString escaped;
    escaped.reserve(body.size());
    // A single pass over the source, so the "&" of an entity just written is not escaped again, as
    // would happen if "<" were replaced first and "&" afterwards.
    for (const QChar c : body) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

quint32 QVDBusDesktopNotifications::notify(const QString &title, const QString &body, const QVariantMap &hints)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kInterface, kPath, kInterface, QStringLiteral("Notify"));
    // Servers that take markup in bodies would read a task's "<" or "&" as markup: the body goes
    // escaped (the summary is plain text to every server).
    call << QStringLiteral("Quorva") << quint32(0) << QStringLiteral("quorva") << title << escapedBody(body)
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << qint32(-1);
    // Counting starts at 1, which leaves 0 free to mean that nothing was sent.
    const quint32 token = m_nextToken++;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, token](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isError()) {
            QVLogWarning(QStringLiteral("The notification service refused a notification: ") + reply.error().message());
            m_closeWhenKnown.remove(token);
            Q_EMIT refused(token);
            return;
        }
        const quint32 id = reply.value();
        // take() reads and removes the mark in one step, and answers false for a token that was
        // not closed early.
        if (m_closeWhenKnown.take(token)) {
            sendClose(id);
            return;
        }
        m_idOfToken.insert(token, id);
        m_tokenOfId.insert(id, token);
    });
    return token;
}

void QVDBusDesktopNotifications::close(quint32 token)
{
    if (!m_idOfToken.contains(token)) {
        // Only tokens that notify() has handed out may leave a mark; 0 and numbers not yet reached
        // are ignored, so a later notification cannot be closed by a stray call.
        if (token != 0 && token < m_nextToken)
            m_closeWhenKnown.insert(token, true);
        return;
    }
    sendClose(m_idOfToken.value(token));
}

void QVDBusDesktopNotifications::sendClose(quint32 id)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kInterface, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    // The reply is not awaited; the NotificationClosed signal is what clears the hashes.
    QDBusConnection::sessionBus().asyncCall(call);
}

void QVDBusDesktopNotifications::onActionInvoked(quint32 id, const QString &action)
{
    // Other programs' notifications share the signal: only ours have a token.
    const auto it = m_tokenOfId.constFind(id);
    // The entry stays filed, because the notification counts as shown until NotificationClosed
    // arrives.
    if (it != m_tokenOfId.constEnd())
        Q_EMIT activated(it.value(), action);
}

void QVDBusDesktopNotifications::onNotificationClosed(quint32 id, quint32 reason)
{
    Q_UNUSED(reason);
    const auto it = m_tokenOfId.find(id);
    if (it == m_tokenOfId.end())
        return;
    // Copied first, since erasing the entry invalidates the iterator.
    const quint32 token = it.value();
    m_tokenOfId.erase(it);
    m_idOfToken.remove(token);
    Q_EMIT closed(token);
}
