#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace SQLite {
class Database;
}

// The local sync service's data: accounts with salted password hashes (PBKDF2-HMAC-SHA256, never
// the password itself), every uploaded object of an account with the sequence number it was
// given, and uploaded files. One SQLite file; every call is safe from any thread.
class SyncServiceStore
{
public:
    struct Account {
        QString uuid;
        QString email;
        QString region;
        quint64 usn = 0;
        nlohmann::json profile;   // the account object the service sends
    };
    struct Object {
        quint64 usn = 0;
        nlohmann::json body;
    };

    SyncServiceStore();
    ~SyncServiceStore();
    // Opens (or makes) the store at `path`; ":memory:" keeps it in memory.
    bool open(const QString &path, QString *error = nullptr);

    // Creates an account; an existing e-mail (any letter case) is kept as it is and false given.
    bool createAccount(const QString &email, const QString &password, const QString &region, QString *error = nullptr);
    std::optional<Account> account(const QString &email);
    // The account when the password is its own.
    std::optional<Account> verify(const QString &email, const QString &password);
    void saveProfile(const Account &account);

    // Raises the account's sequence number by one and gives it.
    quint64 nextUsn(const QString &accountId);
    quint64 maxUsn(const QString &accountId);

    std::optional<Object> object(const QString &accountId, const QString &kind, const QString &uuid, const QString &repeatNo);
    void saveObject(const QString &accountId, const QString &kind, const QString &uuid, const QString &repeatNo,
                    quint64 usn, const nlohmann::json &body);
    // Objects of any kind above `afterUsn`, oldest first, at most `length`: (kind, body).
    // Stores many objects of one kind in one transaction, each with the next sequence number of the
    // account (written into its "usn"); the bodies need a "uuid". For seeding large accounts.
    void addObjects(const QString &accountId, const QString &kind, const std::vector<nlohmann::json> &bodies);
    std::vector<std::pair<QString, nlohmann::json>> objectsAfter(const QString &accountId, quint64 afterUsn, int length);
    std::vector<nlohmann::json> objectsOfKind(const QString &accountId, const QString &kind);

    void saveFile(const QString &accountId, const QString &kind, const QString &name, const QByteArray &data);
    std::optional<QByteArray> file(const QString &accountId, const QString &kind, const QString &name);

    static QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations);

private:
    std::optional<Account> readAccount(const QString &email);
    QMutex m_lock;
    std::unique_ptr<SQLite::Database> m_db;
};
