#pragma once

#include <QString>
#include <memory>

// Generic passwords kept by the system's secret store, each named by a service and an account.
// Secrets are never stored in the clear: a backend that cannot reach a secure store fails.
// Every operation answers whether it succeeded; on failure the reason is in lastError() and
// errorString() and, when asked for, in `errorText`. Use on the main thread: a backend may run a
// local event loop until the store answers.
class QVKeychain
{
public:
    enum class Error {
        NoError,
        NotFound,       // no item of that service and account
        AccessDenied,   // the store refused (locked, denied by the user)
        Unavailable,    // no secret store is reachable
        Other,
    };

    virtual ~QVKeychain();

    virtual bool isAvailable() const = 0;

    // Stores the password, replacing an item of the same service and account.
    virtual bool savePassword(const QString &service, const QString &account, const QString &password,
                              QString *errorText = nullptr) = 0;
    // The stored password; a null QString on failure (lastError() NotFound when there is none).
    virtual QString readPassword(const QString &service, const QString &account, QString *errorText = nullptr) = 0;
    // Removes the item. An item that is not there counts as removed.
    virtual bool deletePassword(const QString &service, const QString &account, QString *errorText = nullptr) = 0;

    // The outcome of the last operation; NoError and an empty text after a success.
    Error lastError() const { return m_lastError; }
    QString errorString() const { return m_errorString; }

    // The process-wide keychain. The first call picks the backend: the Secret Service through
    // QtKeychain when a session bus is connected (that keychain probes for the service in the
    // background, see QVKeychainQt), else a keychain that is unavailable.
    static QVKeychain &instance();
    // Replaces the process-wide keychain (tests install the in-memory one). A null pointer
    // returns to the probed backend at the next instance() call. References obtained earlier must
    // not be used afterwards.
    static void setInstance(std::unique_ptr<QVKeychain> keychain);
    // Raised by every setInstance(): what a caller kept from the keychain of an earlier value
    // came from a keychain no longer in use. Any thread.
    static quint64 instanceGeneration();

protected:
    bool succeed();
    bool fail(Error error, const QString &text, QString *errorText);

private:
    Error m_lastError = Error::NoError;
    QString m_errorString;
};
