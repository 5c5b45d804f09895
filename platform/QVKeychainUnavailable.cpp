/*
 * Refuses each save, read and delete through fail() with the reason given at construction, so
 * callers get the same text from errorString() and errorText.
 */
#include "QVKeychainUnavailable.h"

QVKeychainUnavailable::QVKeychainUnavailable(const QString &reason)
    : m_reason(reason)
{
}

bool QVKeychainUnavailable::savePassword(const QString &, const QString &, const QString &, QString *errorText)
{
    return fail(Error::Unavailable, m_reason, errorText);
}

QString QVKeychainUnavailable::readPassword(const QString &, const QString &, QString *errorText)
{
    fail(Error::Unavailable, m_reason, errorText);
    // The null string marks the failure, as distinct from an empty password.
    return {};
}

bool QVKeychainUnavailable::deletePassword(const QString &, const QString &, QString *errorText)
{
    return fail(Error::Unavailable, m_reason, errorText);
}
