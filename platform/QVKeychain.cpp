/*
 * Holds the process-wide keychain and the outcome record that backends share. instance() fills an
 * empty slot under a mutex, and setInstance() swaps the slot under the same mutex. Backends end an
 * operation through succeed() or fail(), which set what lastError() and errorString() answer.
 */
#include "QVKeychain.h"

#include "QVKeychainQt.h"
#include "QVKeychainUnavailable.h"

#include <QDBusConnection>
#include <QMutex>

#include <atomic>

namespace {

QMutex s_instanceMutex;
std::atomic<quint64> s_instanceGeneration{0};

// A function-local static is built at first use, so the slot does not depend on the initialization
// order of other files.
std::unique_ptr<QVKeychain> &instanceSlot()
{
    static std::unique_ptr<QVKeychain> slot;
    return slot;
}

} // namespace

QVKeychain::~QVKeychain() = default;

bool QVKeychain::succeed()
{
    m_lastError = Error::NoError;
    m_errorString.clear();
    return true;
}

bool QVKeychain::fail(Error error, const QString &text, QString *errorText)
{
    m_lastError = error;
    m_errorString = text;
    if (errorText)
        *errorText = text;
    return false;
}

QVKeychain &QVKeychain::instance()
{
    QMutexLocker lock(&s_instanceMutex);
    std::unique_ptr<QVKeychain> &slot = instanceSlot();
    if (!slot) {
        // Only the connection to the bus is made here; whether it offers a Secret Service is
        // probed off this thread by the QtKeychain keychain.
        if (QDBusConnection::sessionBus().isConnected())
            slot = std::make_unique<QVKeychainQt>();
        else
            slot = std::make_unique<QVKeychainUnavailable>(
                QStringLiteral("no D-Bus session bus, so no Secret Service (org.freedesktop.secrets)"));
    }
    return *slot;
}

void QVKeychain::setInstance(std::unique_ptr<QVKeychain> keychain)
{
    QMutexLocker lock(&s_instanceMutex);
    instanceSlot() = std::move(keychain);
    // A null keychain counts too; the instance() call that later refills the slot does not raise
    // the number.
    ++s_instanceGeneration;
}

quint64 QVKeychain::instanceGeneration()
{
    return s_instanceGeneration.load();
}
