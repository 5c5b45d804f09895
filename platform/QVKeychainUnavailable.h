#pragma once

#include "QVKeychain.h"

// The keychain where no secret store exists: every operation fails with the given reason and
// nothing is kept anywhere.
class QVKeychainUnavailable : public QVKeychain
{
public:
    explicit QVKeychainUnavailable(const QString &reason);

    bool isAvailable() const override { return false; }
    bool savePassword(const QString &service, const QString &account, const QString &password,
                      QString *errorText = nullptr) override;
    QString readPassword(const QString &service, const QString &account, QString *errorText = nullptr) override;
    bool deletePassword(const QString &service, const QString &account, QString *errorText = nullptr) override;

private:
    QString m_reason;
};
