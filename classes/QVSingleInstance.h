#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <memory>

class QLocalServer;

// One running program per user: the first start holds a lock file and listens on a local socket;
// a later start hands its arguments to it and leaves. The running one hears them as
// activationRequested (a plain start, or "quorva://launch" from the starter).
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
    // Hands the arguments to the running program; true once it took them.
    bool sendToRunningInstance(const QStringList &arguments, int timeoutMilliseconds = 5000);

    static QString defaultKey();

Q_SIGNALS:
    void activationRequested(const QStringList &arguments);

private:
    void readConnection();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
