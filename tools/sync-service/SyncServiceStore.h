#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace SQLite {
class Database;
}

// The local sync service's data: accounts with salted password hashes (PBKDF2-HMAC-SHA256 with the
// iteration count stored beside each hash, never the password itself), every uploaded object of an
// account with the sequence number it was given, and uploaded files. Every account holds the fixed
// boxes (one per box type) from its creation on; an account that lacks some gets them when the
// store is opened. One SQLite file; every call is safe from any thread.
class SyncServiceStore
{
public:
    struct Account {
        QString uuid;
        QString email;
        QString region;
        quint64 usn = 0;
        nlohmann::json profile;   // the account object the service sends
        quint64 profileUsn = 0;   // the sequence number of the profile's last change (0: never changed)
    };
    struct Object {
        quint64 usn = 0;
        nlohmann::json body;
    };

    // PBKDF2 iterations of new hashes, after current guidance for HMAC-SHA256.
    static constexpr int defaultPasswordIterations = 600000;
    // The box types every account holds, in the order the client lists them.
    static const QStringList &fixedBoxTypes();
    // A new task mailbox address ("<16 hex digits>@inbox.localhost"): every account has one, as
    // the service's accounts do; the reset request gives another.
    static QString newTaskMailboxAddress();

    SyncServiceStore();
    ~SyncServiceStore();
    // Opens (or makes) the store at `path`; ":memory:" keeps it in memory. Accounts that lack a
    // fixed box get it here.
    bool open(const QString &path, QString *error = nullptr);

    // The iteration count of hashes made from now on (new accounts, rehashes at sign-in). Hashes of
    // other counts keep working: each is checked with its own stored count.
    void setPasswordIterations(int iterations);
    int passwordIterations() const { return m_iterations.load(); }
    // Whether accounts get the fixed boxes (at creation and at open); on unless turned off before.
    // Tests of the pull and upload logic that count an account's objects turn it off.
    void setFixedBoxes(bool give) { m_fixedBoxes.store(give); }
    // Called with the iteration count of every key derivation (tests count them).
    void setDerivationObserver(std::function<void(int iterations)> observer);

    // Creates an account with its fixed boxes; an existing e-mail (any letter case) is kept as it
    // is and false given.
    bool createAccount(const QString &email, const QString &password, const QString &region, QString *error = nullptr);
    std::optional<Account> account(const QString &email);
    // The account when the password is its own. An unknown e-mail costs one key derivation too, so
    // it takes as long as a wrong password. A hash of another iteration count than the current
    // one is replaced after a match. Credentials that matched are remembered for
    // `rememberedLifetimeMs` after their last use (under a keyed digest, never in the clear), so
    // that a client's stream of requests does not pay a derivation each.
    std::optional<Account> verify(const QString &email, const QString &password);
    // Whether verify() would take these credentials without a key derivation: they matched a
    // few minutes ago.
    bool remembers(const QString &email, const QString &password);
    static constexpr qint64 rememberedLifetimeMs = 5 * 60 * 1000;
    // The clock of the remembered credentials, in milliseconds (tests move it on); none: the
    // system's.
    void setClock(std::function<qint64()> clock);
    void saveProfile(const Account &account);
    // Stores the account's profile under the account's next sequence number (written into its
    // "usn"), in one transaction, so that a pull from below that number brings it; the number, or 0
    // when nothing was stored.
    quint64 saveProfileWithNextUsn(Account &account);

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
    // Gives the account a notice from the service: unread, of `type` ("SYSTEM": a message of the
    // service itself, shown with its title and body), created now, under the account's next
    // sequence number. Its uuid. For tests and for trying the notices out. A sender's nickname,
    // when given, goes with it ("INVITE": a contact invitation from that user).
    QString addNotice(const QString &accountId, const QString &title, const QString &body = QString(),
                      const QString &type = QStringLiteral("SYSTEM"), const QString &senderNickname = QString());
    std::vector<std::pair<QString, nlohmann::json>> objectsAfter(const QString &accountId, quint64 afterUsn, int length);
    std::vector<nlohmann::json> objectsOfKind(const QString &accountId, const QString &kind);

    // Stores the object under the account's next sequence number (written into its "usn") in one
    // transaction; the number, or 0 when nothing was stored.
    quint64 saveWithNextUsn(const QString &accountId, const QString &kind, const QString &uuid, const QString &repeatNo,
                            nlohmann::json body);
    // An uploaded file and, when `object` is given, its object under the next sequence number, in
    // one transaction: all or nothing. The number, or 0 when nothing was stored.
    quint64 saveUpload(const QString &accountId, const QString &kind, const QString &name, const QByteArray &data,
                       std::optional<nlohmann::json> object);
    void saveFile(const QString &accountId, const QString &kind, const QString &name, const QByteArray &data);
    std::optional<QByteArray> file(const QString &accountId, const QString &kind, const QString &name);

    static QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations);

private:
    std::optional<Account> readAccount(const QString &email);
    QByteArray derive(const QString &password, const QByteArray &salt, int iterations);
    QByteArray credentialKey(const QString &email, const QString &password) const;
    qint64 nowLocked() const;
    // Adds the fixed boxes the account lacks, after its sequence number `usn`; the new number.
    quint64 addFixedBoxes(const QString &accountId, quint64 usn);
    // With m_lock held.
    quint64 nextUsnLocked(const QString &accountId);
    void upsertObjectLocked(const QString &accountId, const QString &kind, const QString &uuid, const QString &repeatNo,
                            quint64 usn, const nlohmann::json &body);
    void saveFileLocked(const QString &accountId, const QString &kind, const QString &name, const QByteArray &data);

    QMutex m_lock;
    std::unique_ptr<SQLite::Database> m_db;
    std::atomic<int> m_iterations{defaultPasswordIterations};
    std::atomic<bool> m_fixedBoxes{true};
    std::function<void(int)> m_derivationObserver;
    QByteArray m_cacheKey;                        // random, per store object
    QHash<QByteArray, qint64> m_verified;         // keyed digest of matched credentials -> expiry (ms)
    std::function<qint64()> m_clock;
};
