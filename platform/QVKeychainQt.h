#pragma once

#include "QVKeychain.h"

#include <functional>

namespace QKeychain {
class Job;
}

// The keychain over QtKeychain, which keeps the items in the desktop's Secret Service (GNOME
// Keyring, KWallet). QtKeychain works asynchronously; each operation here starts its job and
// runs a local event loop (user input excluded) until the job finishes or two minutes pass,
// since unlocking the store may ask the user. The insecure fallback that would write secrets
// into a plain settings file is always off.
class QVKeychainQt : public QVKeychain
{
public:
    // Whether the session bus has, or can start, a Secret Service.
    static bool secretServiceReachable();

    bool isAvailable() const override;
    bool savePassword(const QString &service, const QString &account, const QString &password,
                      QString *errorText = nullptr) override;
    QString readPassword(const QString &service, const QString &account, QString *errorText = nullptr) override;
    bool deletePassword(const QString &service, const QString &account, QString *errorText = nullptr) override;

private:
    // Runs the job to its end and calls onSuccess while the job still exists; the job is deleted
    // afterwards (or deletes itself when it outlives the wait).
    bool runJob(QKeychain::Job *job, QString *errorText, const std::function<void()> &onSuccess = {});
};
