/*
 * Keeps passwords in a hash keyed by the (service, account) pair, with a failure text that is
 * checked before the hash is touched.
 */
#include "QVKeychainMemory.h"

bool QVKeychainMemory::savePassword(const QString &service, const QString &account, const QString &password,
                                    QString *errorText)
{
    // The text itself is the switch: setFailure() with an empty string leaves the operations
    // working.
    if (!m_failure.isEmpty())
        return fail(Error::AccessDenied, m_failure, errorText);
    m_items.insert(qMakePair(service, account), password);
    return succeed();
}

QString QVKeychainMemory::readPassword(const QString &service, const QString &account, QString *errorText)
{
    if (!m_failure.isEmpty()) {
        fail(Error::AccessDenied, m_failure, errorText);
        return {};
    }
    const auto it = m_items.constFind(qMakePair(service, account));
    if (it == m_items.cend()) {
        fail(Error::NotFound, QStringLiteral("no such item in the keychain"), errorText);
        return {};
    }
    succeed();
    // Null means failure to callers, so a password saved as a null string is read back as an
    // empty, non-null one.
    return it.value().isNull() ? QStringLiteral("") : it.value();
}

bool QVKeychainMemory::deletePassword(const QString &service, const QString &account, QString *errorText)
{
    if (!m_failure.isEmpty())
        return fail(Error::AccessDenied, m_failure, errorText);
    // Removing a missing key does nothing, so a second delete succeeds as well.
    m_items.remove(qMakePair(service, account));
    return succeed();
}

bool QVKeychainMemory::contains(const QString &service, const QString &account) const
{
    return m_items.contains(qMakePair(service, account));
}
