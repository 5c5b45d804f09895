#include "QVSingleInstance.h"

#include "QVLog.h"
#include "QVStandardPaths.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {
constexpr QFile::Permissions kOthersAccess = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
    | QFile::WriteOther | QFile::ExeOther;

// A folder of this user that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isAbsolute() && info.isDir() && info.ownerId() == ::geteuid() && !(info.permissions() & kOthersAccess);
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

QString QVSingleInstance::privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QDir(runtime).absolutePath();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString folder = QDir(cache).filePath(QStringLiteral("Quorva/run"));
    if (!QVStandardPaths::makePrivateDirectory(folder))
        return QString();
    return isPrivateFolder(folder) ? folder : QString();
}

QString QVSingleInstance::socketPath() const
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(m_key + QStringLiteral(".socket"));
}

bool QVSingleInstance::claim()
{
    const QString folder = privateFolder();
    if (folder.isEmpty()) {
        QVLogError(QStringLiteral("No private folder for the instance lock and socket"));
        return false;
    }
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);   // a lock is stale only when its process is gone
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            QVLogError(QStringLiteral("The instance lock could not be made"));
        m_lock.reset();
        return false;
    }
    const QString path = socketPath();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);   // left by a program that crashed; we hold the lock
    if (!m_server->listen(path))
        QVLogError(QStringLiteral("The instance socket could not listen: %1").arg(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, &QVSingleInstance::acceptConnections);
    return true;
}

void QVSingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readArguments(socket); });
    }
}

void QVSingleInstance::readArguments(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > maximumMessageBytes) {
        QVLogWarning(QStringLiteral("A start handed over an oversized message; the connection is dropped"));
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.startTransaction();
    QStringList arguments;
    in >> arguments;
    if (!in.commitTransaction())
        return;   // more to come
    // One message per connection: answer, then close once the answer is written.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    arguments = arguments.mid(0, 64);
    const QString refusal = m_refusalCheck ? m_refusalCheck(arguments) : QString();
    socket->write(refusal.isEmpty() ? QByteArray("ok") : QByteArray("no") + refusal.toUtf8().left(1024));
    socket->disconnectFromServer();
    // The receivers may run an event loop of their own (a keychain look-up does), in which this
    // socket can see its peer leave and be deleted: they hear it once this signal has returned.
    QMetaObject::invokeMethod(
        this, [this, arguments] { Q_EMIT activationRequested(arguments); }, Qt::QueuedConnection);
}

bool QVSingleInstance::sendToRunningInstance(const QStringList &arguments, int timeoutMilliseconds, QString *refusal)
{
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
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
    const QByteArray answer = socket.read(2);
    if (answer == "ok")
        return true;
    if (answer == "no" && refusal) {
        // The reason follows; the running program closes the connection after it.
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(timeoutMilliseconds)) {
        }
        *refusal = QString::fromUtf8(socket.readAll().left(1024));
    }
    return false;
}
