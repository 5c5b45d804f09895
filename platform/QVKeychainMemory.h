#pragma once

#include "QVKeychain.h"

#include <QHash>
#include <QPair>

// A keychain held in memory for the life of the object, for tests. It can be told to fail every
// operation, to show how callers handle a refusing store.
class QVKeychainMemory : public QVKeychain
{
public:
    bool isAvailable() const override { return true; }
    bool savePassword(const QString &service, const QString &account, const QString &password,
                      QString *errorText = nullptr) override;
    QString readPassword(const QString &service, const QString &account, QString *errorText = nullptr) override;
    bool deletePassword(const QString &service, const QString &account, QString *errorText = nullptr) override;

    // While set, every operation fails with AccessDenied and the given text.
    void setFailure(const QString &text) { m_failure = text; }
    void clearFailure() { m_failure.clear(); }

    // What is stored, for checks.
    bool contains(const QString &service, const QString &account) const;
    qsizetype count() const { return m_items.size(); }
    QList<QPair<QString, QString>> items() const { return m_items.keys(); }   // (service, account)

private:
    QHash<QPair<QString, QString>, QString> m_items;
    QString m_failure;
};
