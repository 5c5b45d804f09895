#include "QVKeychain.h"

#include "QVKeychainQt.h"
#include "QVKeychainUnavailable.h"

#include <QMutex>

namespace {

QMutex s_instanceMutex;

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
        if (QVKeychainQt::secretServiceReachable())
            slot = std::make_unique<QVKeychainQt>();
        else
            slot = std::make_unique<QVKeychainUnavailable>(
                QStringLiteral("no Secret Service (org.freedesktop.secrets) on the session bus"));
    }
    return *slot;
}

void QVKeychain::setInstance(std::unique_ptr<QVKeychain> keychain)
{
    QMutexLocker lock(&s_instanceMutex);
    instanceSlot() = std::move(keychain);
}
