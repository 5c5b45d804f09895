#include "QVSingleInstance.h"

#include "QVLog.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
QString runtimeFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}
} // namespace

QVSingleInstance::QVSingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key) {}

QVSingleInstance::~QVSingleInstance()
{
    if (m_server)
        m_server->close();
}

QString QVSingleInstance::defaultKey()
{
    // One per user (by home folder); the socket name stays short whatever the path.
    const QByteArray digest = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("quorva-%1").arg(QString::fromLatin1(digest.toHex().left(24)));
}

bool QVSingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(QDir(runtimeFolder()).filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);   // a lock is stale only when its process is gone
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            QVLogError(QStringLiteral("The instance lock could not be made"));
        m_lock.reset();
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_key);   // left by a program that crashed; we hold the lock
    if (!m_server->listen(m_key))
        QVLogError(QStringLiteral("The instance socket could not listen: %1").arg(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &QVSingleInstance::readConnection);
    return true;
}

void QVSingleInstance::readConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            QStringList arguments;
            in >> arguments;
            if (!in.commitTransaction())
                return;   // more to come
            socket->write("ok");
            socket->flush();
            Q_EMIT activationRequested(arguments.mid(0, 64));
        });
    }
}

bool QVSingleInstance::sendToRunningInstance(const QStringList &arguments, int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << arguments;
    socket.write(data);
    if (!socket.waitForBytesWritten(timeoutMilliseconds))
        return false;
    while (socket.bytesAvailable() < 2)
        if (!socket.waitForReadyRead(timeoutMilliseconds))
            return false;
    return socket.read(2) == "ok";
}
