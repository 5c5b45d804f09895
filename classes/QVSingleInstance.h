#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running program per user: the first start holds a lock file and listens on a local socket,
// both in the user's private runtime folder; a later start hands its arguments to it and leaves.
// The running one hears them as activationRequested (a plain start, or "quorva://launch" from the
// starter), always from the event loop, never from inside the socket's own signals.
class QVSingleInstance : public QObject
{
    Q_OBJECT
public:
    // `key` names the lock and the socket (one per user by default).
    explicit QVSingleInstance(const QString &key = defaultKey(), QObject *parent = nullptr);
    ~QVSingleInstance() override;

    // True when this process is the running one (it then listens); false when another holds the
    // lock (use sendToRunningInstance) or the lock cannot be made.
    bool claim();
    // Hands the arguments to the running program; true once it took them. When it refused them,
    // false with its reason in `refusal`.
    bool sendToRunningInstance(const QStringList &arguments, int timeoutMilliseconds = 5000, QString *refusal = nullptr);
    // Asked as each message arrives: "" takes it, a text refuses it and goes back to the sender.
    // Either way activationRequested follows.
    void setRefusalCheck(std::function<QString(const QStringList &arguments)> check) { m_refusalCheck = std::move(check); }

    // The absolute path of the socket: in the private folder, never a bare name that would land
    // in a shared temporary folder. Empty when no private folder can be had.
    QString socketPath() const;

    static QString defaultKey();
    // The folder of the lock and the socket: XDG_RUNTIME_DIR when it is a folder of this user
    // that nobody else may enter; otherwise a folder of ours under the user's cache folder, made
    // private (0700). Empty when neither can be had.
    static QString privateFolder();

    // A message longer than this is not an argument list of ours: the connection is dropped.
    static constexpr qint64 maximumMessageBytes = 64 * 1024;

Q_SIGNALS:
    void activationRequested(const QStringList &arguments);

private:
    void acceptConnections();
    void readArguments(QLocalSocket *socket);

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<QString(const QStringList &)> m_refusalCheck;
};
