#pragma once

// The local sync service on its own thread, on loopback with a certificate made for "localhost"
// only, an account on it, and the client's settings pointed at it: both region hosts, the
// certificate as the trusted CA file, the in-memory keychain.

#include "SyncService.h"

#include "QVDNSBreaker.h"
#include "QVHttpClient.h"
#include "QVHttpSettings.h"
#include "QVKeychainMemory.h"
#include "QVServerRegion.h"
#include "QVSynchronizer.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <memory>

namespace LocalServiceTest {

inline const QString email = QStringLiteral("user@example.org");
inline const QString password = QStringLiteral("pass: wörd 1");

class LocalService
{
public:
    bool start()
    {
        if (!m_dir.isValid())
            return false;
        m_certificate = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QString error;
        // The tests count the objects they seed: accounts start without the fixed boxes. Their
        // password hashes are quick to derive.
        m_service.store().setFixedBoxes(false);
        m_service.store().setPasswordIterations(1000);
        if (!makeServiceCertificate(m_certificate, key, {QStringLiteral("localhost")}, &error)
            || !m_service.start(m_dir.filePath(QStringLiteral("service.sqlite")), m_certificate, key, 0, 0, &error)) {
            qWarning("local service: %s", qPrintable(error));
            return false;
        }
        if (!m_service.store().createAccount(email, password, QString::fromLatin1(SyncService::international), &error))
            return false;
        QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
        defaults.setObject(hostOf(SyncService::international), QVKeyAPIHostInternational);
        defaults.setObject(hostOf(SyncService::mainlandChina), QVKeyAPIHostMainlandChina);
        defaults.setObject(m_certificate, QVKeyServerCAFile);
        return true;
    }

    QString hostOf(const char *region) { return QStringLiteral("localhost:%1").arg(port(region)); }
    quint16 port(const char *region) { return m_service.service().port(QString::fromLatin1(region)); }
    SyncService &service() { return m_service.service(); }
    SyncServiceStore &store() { return m_service.store(); }
    QString certificate() const { return m_certificate; }

private:
    QTemporaryDir m_dir;
    QString m_certificate;
    SyncServiceThread m_service;
};

// Fresh per test: in-memory keychain, empty account and address cache, default time-outs, a new
// client of the international region.
inline QVKeychainMemory *resetClientState()
{
    auto keychain = std::make_unique<QVKeychainMemory>();
    QVKeychainMemory *raw = keychain.get();
    QVKeychain::setInstance(std::move(keychain));
    QVUserAccount::resetCurrentAccount();
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    for (const QString &key : {QVKeyIPCache, QVKeyHttpTimeoutQueued, QVKeyHttpTimeoutBlocking, QVKeyHttpTimeoutSynchronous})
        defaults.removeObjectForKey(key);
    defaults.setObject(true, QVKeyHasIPSetDefault);
    QVServerRegion::forget();
    QVHttpClient::reset();
    return raw;
}

// Signs the current account in locally: its e-mail set and its password in the keychain.
inline void storeAccount(const QString &accountEmail, const QString &accountPassword)
{
    QVUserAccount::currentAccount().setEmail(accountEmail);
    QVUserAccount::keychainSaveAccount(accountEmail, accountPassword);
}

// A new account of the international region on the service under a fresh e-mail, signed in
// locally; its uuid on the service, empty when it could not be made.
inline QString signInNewAccount(LocalService &service)
{
    const QString email = QStringLiteral("u-%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128));
    if (!service.store().createAccount(email, password, QString::fromLatin1(SyncService::international)))
        return {};
    storeAccount(email, password);
    return service.store().account(email)->uuid;
}

// Runs one pass of the engine and answers its status; -1000 when it did not end within a minute.
inline qint64 runPass(QVSynchronizer &sync)
{
    QSignalSpy done(&sync, &QVSynchronizer::syncDone);
    sync.startSyncOperations();
    if (!done.wait(60000))
        return -1000;
    return done.first().first().toLongLong();
}

// One field of the object the service holds for the account (the task itself for a task); null
// when there is no such object or field.
inline nlohmann::json servedField(LocalService &service, const QString &accountId, const QString &kind,
                                  const QString &uuid, const char *field)
{
    const std::optional<SyncServiceStore::Object> object = service.store().object(accountId, kind, uuid, QString());
    if (!object || !object->body.is_object() || !object->body.contains(field))
        return nullptr;
    return object->body.at(field);
}

// A loopback port that nothing listens on (it was free a moment ago): a connection is refused.
inline quint16 closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    return server.serverPort();
}

// Points the international region at a port of 127.0.0.1 where nothing listens.
inline void pointAtClosedPort()
{
    QVUserDefaults::standardUserDefaults().setObject(QStringLiteral("127.0.0.1:%1").arg(closedPort()), QVKeyAPIHostInternational);
    QVHttpClient::reset();
}

} // namespace LocalServiceTest
