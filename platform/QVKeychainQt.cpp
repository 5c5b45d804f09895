#include "QVKeychainQt.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

constexpr int kJobTimeoutMilliseconds = 120000;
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

} // namespace

bool QVKeychainQt::secretServiceReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *busInterface = bus.interface();
    if (!busInterface)
        return false;
    if (busInterface->isServiceRegistered(kSecretServiceName).value())
        return true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusReply<QStringList> names = bus.call(call, QDBus::Block, 5000);
    return names.isValid() && names.value().contains(kSecretServiceName);
}

bool QVKeychainQt::isAvailable() const
{
    return secretServiceReachable();
}

bool QVKeychainQt::runJob(QKeychain::Job *job, QString *errorText, const std::function<void()> &onSuccess)
{
    if (!QCoreApplication::instance()) {
        delete job;
        return fail(Error::Unavailable, QStringLiteral("the keychain needs a running application"), errorText);
    }

    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(kJobTimeoutMilliseconds);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        // The job is still running inside QtKeychain: let it delete itself when it ends.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        return fail(Error::Other, QStringLiteral("the keychain did not answer in time"), errorText);
    }

    const QKeychain::Error error = job->error();
    const QString text = job->errorString();
    if (error == QKeychain::NoError && onSuccess)
        onSuccess();
    // QtKeychain may still be unwinding from the finished signal; delete once it has returned.
    job->deleteLater();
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
