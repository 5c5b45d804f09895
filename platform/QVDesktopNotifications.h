#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

// Notifications shown by the desktop: the org.freedesktop.Notifications service on the session
// bus when one owns that name, else nothing (isAvailable() false, and callers show their own
// panels). Every notification sent gets a token of ours at once; the service's own id arrives
// later and stays behind the token. Main thread only.
class QVDesktopNotifications : public QObject
{
    Q_OBJECT
public:
    ~QVDesktopNotifications() override;

    // Whether a service shows notifications now (asked afresh on every call).
    virtual bool isAvailable() const = 0;
    // Sends one notification with a default action (a click on it); `hints` go along as the
    // notification's hints. Answers our token, 0 when nothing was sent.
    virtual quint32 notify(const QString &title, const QString &body, const QVariantMap &hints) = 0;
    // Removes a notification sent earlier (also one whose id has not arrived yet).
    virtual void close(quint32 token) = 0;

    // The process-wide instance: the session bus service when a session bus is connected, else
    // the null one.
    static QVDesktopNotifications &instance();
    // Replaces the process-wide instance; null returns to the default at the next instance() call.
    static void setInstance(std::unique_ptr<QVDesktopNotifications> notifications);

Q_SIGNALS:
    // The user clicked the notification (`action` "default") or one of its actions.
    void activated(quint32 token, const QString &action);
    // The notification left the screen (timed out, dismissed, closed by us).
    void closed(quint32 token);
    // The service answered the notification with an error: it never reached the screen.
    void refused(quint32 token);
};

// Shows nothing; there is never a service.
class QVNullDesktopNotifications : public QVDesktopNotifications
{
    Q_OBJECT
public:
    bool isAvailable() const override { return false; }
    quint32 notify(const QString &, const QString &, const QVariantMap &) override { return 0; }
    void close(quint32) override {}
};

// org.freedesktop.Notifications on the session bus; bodies go with their markup characters
// escaped. Calls never block: Notify's reply (the
// service's id) is awaited asynchronously, and a close asked for before it arrived is sent then.
class QVDBusDesktopNotifications : public QVDesktopNotifications
{
    Q_OBJECT
public:
    QVDBusDesktopNotifications();

    bool isAvailable() const override;
    quint32 notify(const QString &title, const QString &body, const QVariantMap &hints) override;
    void close(quint32 token) override;

    static QString serviceName();
    // The body as sent: "&", "<" and ">" as entities, since servers may read bodies as markup.
    static QString escapedBody(const QString &body);

private Q_SLOTS:
    void onActionInvoked(quint32 id, const QString &action);
    void onNotificationClosed(quint32 id, quint32 reason);

private:
    void sendClose(quint32 id);

    quint32 m_nextToken = 1;
    QHash<quint32, quint32> m_idOfToken;   // token -> service id, once the reply came
    QHash<quint32, quint32> m_tokenOfId;
    QHash<quint32, bool> m_closeWhenKnown;  // tokens closed before their id arrived
};
