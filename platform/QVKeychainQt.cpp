#include "QVKeychainQt.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <chrono>

namespace {

constexpr int kJobTimeoutMilliseconds = 120000;
constexpr int kProbeCallTimeoutMilliseconds = 5000;
const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");

QVKeychain::Error mapError(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return QVKeychain::Error::NoError;
    case QKeychain::EntryNotFound:
        return QVKeychain::Error::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return QVKeychain::Error::AccessDenied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return QVKeychain::Error::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    return QVKeychain::Error::Other;
}

template <typename JobType>
JobType *newJob(const QString &service, const QString &account)
{
    auto *job = new JobType(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

// Runs a local event loop (user input excluded) until `source` emits `signal` or the deadline
// passes; `start` runs once the signal is connected, so it may emit at once. Answers whether the
// signal came.
template <typename Source, typename Signal>
bool waitForSignal(Source *source, Signal signal, const QDeadlineTimer &deadline, const std::function<void()> &start)
{
    bool arrived = false;
    QEventLoop loop;
    QObject::connect(source, signal, &loop, [&arrived, &loop] {
        arrived = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    start();
    if (!arrived)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return arrived;
}

// One bus-daemon method call that answers one value; an invalid reply on failure or time-out.
template <typename Value>
QDBusReply<Value> askBus(QDBusConnection &bus, const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kProbeCallTimeoutMilliseconds);
}

QString noAnswerText()
{
    return QStringLiteral("the keychain did not answer in time");
}

} // namespace

QVKeychainQt::QVKeychainQt(Probe probe)
    : m_probe(std::move(probe))
{
    startProbe();
}

QVKeychainQt::~QVKeychainQt() = default;

bool QVKeychainQt::secretServiceReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusReply<bool> owned = askBus<bool>(bus, QStringLiteral("NameHasOwner"), {kSecretServiceName});
    if (owned.isValid() && owned.value())
        return true;
    const QDBusReply<QStringList> names = askBus<QStringList>(bus, QStringLiteral("ListActivatableNames"), {});
    return names.isValid() && names.value().contains(kSecretServiceName);
}

void QVKeychainQt::startProbe()
{
    // The worker holds its own copies: the keychain may be gone before the probe returns.
    auto promise = std::make_shared<QPromise<bool>>();
    m_probeAnswer = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, probe = m_probe] {
        promise->addResult(probe && probe());
        promise->finish();
    });
}

bool QVKeychainQt::waitForProbe(const QDeadlineTimer &deadline)
{
    if (m_probeAnswer.isFinished())
        return true;
    QFutureWatcher<bool> watcher;
    return waitForSignal(&watcher, &QFutureWatcher<bool>::finished, deadline,
                         [this, &watcher] { watcher.setFuture(m_probeAnswer); });
}

bool QVKeychainQt::isAvailable() const
{
    if (!m_probeAnswer.isFinished())
        return m_answerWhileProbing;
    return m_probeAnswer.resultCount() > 0 && m_probeAnswer.result();
}

void QVKeychainQt::startJob(QKeychain::Job *job)
{
    job->start();
}

bool QVKeychainQt::runJob(QKeychain::Job *job, QString *errorText, const std::function<void()> &onSuccess)
{
    if (!QCoreApplication::instance()) {
        delete job;
        return fail(Error::Unavailable, QStringLiteral("the keychain needs a running application"), errorText);
    }
    // QtKeychain's jobs answer on the main thread's event loop: a call from another thread (the
    // sign-in's worker) runs there and waits. The main thread must not be waiting for the caller.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        job->moveToThread(QCoreApplication::instance()->thread());
        bool result = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { result = runJob(job, errorText, onSuccess); },
            Qt::BlockingQueuedConnection);
        return result;
    }

    const QDeadlineTimer deadline(kJobTimeoutMilliseconds);
    if (!waitForProbe(deadline)) {
        delete job;
        return fail(Error::Other, noAnswerText(), errorText);
    }
    if (!isAvailable()) {
        delete job;
        return fail(Error::Unavailable,
                    QStringLiteral("no Secret Service (%1) on the session bus").arg(kSecretServiceName), errorText);
    }

    if (!waitForSignal(job, &QKeychain::Job::finished, deadline, [this, job] { startJob(job); })) {
        // The job is still running inside QtKeychain: let it delete itself when it ends.
        job->setAutoDelete(true);
        return fail(Error::Other, noAnswerText(), errorText);
    }

    const QKeychain::Error error = job->error();
    const QString text = job->errorString();
    if (error == QKeychain::NoError && onSuccess)
        onSuccess();
    // QtKeychain may still be unwinding from the finished signal; delete once it has returned.
    job->deleteLater();
    if (error == QKeychain::NoBackendAvailable) {
        // The store went away since it was probed: it counts as missing until a new probe finds it.
        m_answerWhileProbing = false;
        startProbe();
    }
    if (error != QKeychain::NoError)
        return fail(mapError(error), text.isEmpty() ? QStringLiteral("keychain error %1").arg(int(error)) : text,
                    errorText);
    return succeed();
}

bool QVKeychainQt::savePassword(const QString &service, const QString &account, const QString &password,
                                QString *errorText)
{
    auto *job = newJob<QKeychain::WritePasswordJob>(service, account);
    job->setTextData(password);
    return runJob(job, errorText);
}

QString QVKeychainQt::readPassword(const QString &service, const QString &account, QString *errorText)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(service, account);
    QString password;
    if (!runJob(job, errorText, [job, &password] { password = job->textData(); }))
        return {};
    return password.isNull() ? QStringLiteral("") : password;
}

bool QVKeychainQt::deletePassword(const QString &service, const QString &account, QString *errorText)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(service, account);
    if (runJob(job, errorText))
        return true;
    if (lastError() == Error::NotFound) {
        if (errorText)
            errorText->clear();
        return succeed();
    }
    return false;
}
