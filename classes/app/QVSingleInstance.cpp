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
#include <QDeadlineTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {
// The timer of a connection whose message is still read, and the property that says it is.
constexpr const char *kMessageDeadline = "messageDeadline";
constexpr const char *kReading = "quorvaReading";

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
    // The program's cache folder is the user's alone too, as are its other folders.
    const QString own = QDir(cache).filePath(QStringLiteral("Quorva"));
    const QString folder = QDir(own).filePath(QStringLiteral("run"));
    if (!QVStandardPaths::makePrivateDirectory(own) || !QVStandardPaths::makePrivateDirectory(folder))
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
    // Made with the umask's mode; readable by nobody else, like the program's other files.
    if (!QFile::setPermissions(m_lock->fileName(), QFile::ReadOwner | QFile::WriteOwner))
        QVLogWarning(QStringLiteral("The instance lock could not be made the user's alone"));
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
        socket->setProperty(kReading, true);
        auto *deadline = new QTimer(socket);
        deadline->setObjectName(QString::fromLatin1(kMessageDeadline));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            // What has come by now is read first: a message that is whole is taken, even when the
            // program was too busy to read it as it arrived.
            socket->waitForReadyRead(0);
            if (socket->state() != QLocalSocket::ConnectedState || !socket->property(kReading).toBool())
                return;
            QVLogWarning(QStringLiteral("A start handed over no whole message in time; it is refused"));
            stopReading(socket);
            answer(socket, {false, QStringLiteral("The message did not come whole in time.")});
        });
        deadline->start(m_messageMilliseconds);
    }
}

void QVSingleInstance::stopReading(QLocalSocket *socket)
{
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->setProperty(kReading, false);
    if (auto *deadline = socket->findChild<QTimer *>(QString::fromLatin1(kMessageDeadline), Qt::FindDirectChildrenOnly))
        deadline->stop();
}

void QVSingleInstance::answer(QLocalSocket *socket, const Answer &answer)
{
    socket->write((answer.taken ? QByteArray("ok") : QByteArray("no")) + answer.text.toUtf8().left(maximumAnswerBytes));
    // Closed once the answer is written; what else the sender writes is not read any more.
    socket->setReadBufferSize(1);
    socket->disconnectFromServer();
}

void QVSingleInstance::readArguments(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > maximumMessageBytes) {
        QVLogWarning(QStringLiteral("A start handed over an oversized message; it is refused"));
        stopReading(socket);
        // The only long argument is a text to add: it is far over the limit of those.
        answer(socket, {false, QVQuickAddLengthRefusal(socket->bytesAvailable() / 2)});
        return;
    }
    // Read by hand, not as a QStringList: a list's count is trusted for its allocation, so a few
    // bytes claiming billions of arguments would bring the program down.
    QDataStream in(socket);
    in.startTransaction();
    quint32 count = 0;
    in >> count;
    QStringList arguments;
    if (in.status() == QDataStream::Ok && count > maximumArguments) {
        in.abortTransaction();
    } else {
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString argument;
            in >> argument;   // read in bounded steps, never more than the message holds
            arguments << argument;
        }
        if (!in.commitTransaction() && in.status() == QDataStream::ReadPastEnd)
            return;   // more to come
    }
    if (in.status() != QDataStream::Ok) {
        QVLogWarning(QStringLiteral("A start handed over a message that is no argument list; it is refused"));
        stopReading(socket);
        answer(socket, {false, QStringLiteral("The message is no argument list.")});
        return;
    }
    // One message per connection: answer, then close once the answer is written.
    stopReading(socket);
    arguments = arguments.mid(0, 64);
    const QString refusal = m_refusalCheck ? m_refusalCheck(arguments) : QString();
    if (refusal.isEmpty() && m_picksOutcome && m_outcome && m_picksOutcome(arguments)) {
        // Answered once acted on, from the event loop; a sender that left meanwhile hears nothing.
        QPointer<QLocalSocket> peer(socket);
        QMetaObject::invokeMethod(
            this,
            [this, arguments, peer] {
                const Answer outcome = m_outcome(arguments);
                if (peer && peer->state() == QLocalSocket::ConnectedState)
                    answer(peer, outcome);
            },
            Qt::QueuedConnection);
        return;
    }
    answer(socket, {refusal.isEmpty(), refusal});
    // The receivers may run an event loop of their own (a keychain look-up does), in which this
    // socket can see its peer leave and be deleted: they hear it once this signal has returned.
    QMetaObject::invokeMethod(
        this, [this, arguments] { Q_EMIT activationRequested(arguments); }, Qt::QueuedConnection);
}

QVSingleInstance::Reply QVSingleInstance::handOver(const QStringList &arguments, int timeoutMilliseconds,
                                                   int answerMilliseconds)
{
    const QString path = socketPath();
    if (path.isEmpty())
        return {};
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return {};
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << arguments;
    socket.write(data);
    // A long message may wait on a running program that is busy for as long as its answer would.
    const int answerWait = answerMilliseconds < 0 ? timeoutMilliseconds : answerMilliseconds;
    if (!socket.waitForBytesWritten(std::max(timeoutMilliseconds, answerWait))) {
        // Written only in part (or not at all) when the connection ends here: the running program
        // never reads a whole message, so it acts on none.
        return {};
    }
    // The rest of a long message goes out while the answer is awaited; the running program
    // closes the connection after its answer.
    const QDeadlineTimer deadline(answerWait);
    QByteArray answer;
    while (socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()
           && answer.size() <= 2 + maximumAnswerBytes) {
        socket.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max())));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    const QString text = QString::fromUtf8(answer.mid(2, maximumAnswerBytes));
    if (answer.startsWith("ok"))
        return {Delivery::Taken, text};
    if (answer.startsWith("no"))
        return {Delivery::Refused, text};
    return {Delivery::Unanswered, QString()};
}

bool QVSingleInstance::sendToRunningInstance(const QStringList &arguments, int timeoutMilliseconds, QString *refusal)
{
    const Reply reply = handOver(arguments, timeoutMilliseconds);
    if (reply.delivery == Delivery::Refused && refusal)
        *refusal = reply.text;
    return reply.delivery == Delivery::Taken;
}
