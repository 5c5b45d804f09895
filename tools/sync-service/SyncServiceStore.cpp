/*
 * Keeps accounts, synced objects and uploaded files in one SQLite database, and checks passwords
 * against salted hashes. Changes are ordered by a number counted per account: a save raises the
 * counter and stamps the object with it, and objectsAfter later hands out what lies above a given
 * number. A successful open must come before the methods that use the database. They share one
 * connection behind m_lock, which the helpers ending in Locked, readAccount and addFixedBoxes
 * expect their caller to hold. Password derivation is slow and runs outside that lock, and verify
 * remembers proven credentials in memory to skip it.
 */
#include "SyncServiceStore.h"

#include <QDateTime>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSet>
#include <QRandomGenerator>
#include <QUuid>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// How long matched credentials are remembered after their last use, and how many at most.
constexpr qint64 kVerifiedLifetimeMs = SyncServiceStore::rememberedLifetimeMs;
constexpr qsizetype kVerifiedMax = 1024;

// The size has to be a multiple of 4: the generator fills whole 32-bit words, so 16 bytes are 4
// words, and a remainder would stay uninitialized.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// The salt an unknown e-mail is hashed with, so that it costs what a known one costs.
const QByteArray &dummySalt()
{
    // Made on first use and then kept for the life of the process, so later calls do not pay for
    // new random bytes.
    static const QByteArray salt = randomBytes(16);
    return salt;
}

std::string text(const QString &value)
{
    return value.toStdString();
}

QString qtext(const SQLite::Column &column)
{
    return QString::fromStdString(column.getString());
}

// Looks at every byte even after a difference, so the time taken does not tell how much of a hash
// matched. Differences are gathered with OR: 0x41 against 0x43 leaves 0x02 in diff, and no later
// equal byte can clear it.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}
} // namespace

// The order counts: addFixedBoxes stores the index of a type as the "pos" of its box, so inbox
// gets 0 and projects gets 9. Moving an entry changes the positions of boxes made from then on,
// not of those already stored.
const QStringList &SyncServiceStore::fixedBoxTypes()
{
    static const QStringList types{QStringLiteral("inbox"),     QStringLiteral("today"),   QStringLiteral("next"),
                                   QStringLiteral("tomorrow"),  QStringLiteral("scheduled"), QStringLiteral("someday"),
                                   QStringLiteral("waiting"),   QStringLiteral("trash"),   QStringLiteral("completed"),
                                   QStringLiteral("projects")};
    return types;
}

// The cache key is drawn anew for each store object, so digests of remembered credentials mean
// nothing to another instance or after a restart.
SyncServiceStore::SyncServiceStore() : m_cacheKey(randomBytes(32)) {}
SyncServiceStore::~SyncServiceStore() = default;

void SyncServiceStore::setPasswordIterations(int iterations)
{
    // At least 1, because PBKDF2 has no meaning with fewer rounds. Existing accounts keep the
    // count saved in their row until verify next derives their password and sees that it differs.
    m_iterations.store(std::max(1, iterations));
}

// The observer is told the iteration count just before each derivation. It is called without
// m_lock, on the thread that derives, so it may run on several threads at once.
void SyncServiceStore::setDerivationObserver(std::function<void(int)> observer)
{
    QMutexLocker locker(&m_lock);
    m_derivationObserver = std::move(observer);
}

namespace {
// The store and the files SQLite keeps beside it readable and writable by their owner only: the
// store is made so before SQLite opens it (which then makes its journal files with the store's
// mode), and files left by an earlier run are narrowed.
bool makeStoreFilesPrivate(const QString &path, QString *error)
{
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        const QByteArray native = QFile::encodeName(file);
        const bool store = file == path;
        // Only the store itself is created here. The two side files are opened if they exist and
        // otherwise left for SQLite to make.
        const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | (store ? O_CREAT : 0), 0600);
        if (fd < 0) {
            // A missing side file is normal, for example on the first run, while a store that
            // cannot be opened is an error.
            if (!store && errno == ENOENT)
                continue;
            if (error)
                *error = QStringLiteral("cannot open %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        struct stat info {};
        // Checked and changed through the open descriptor, so both steps apply to the same file
        // even if the path is replaced meanwhile. Anything but a regular file is refused.
        bool narrow = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        // The mask takes in the set-id and sticky bits as well as the permissions: 0644 and 04600
        // are both brought to 0600, and a file already at 0600 is left alone.
        if (narrow && (info.st_mode & 07777) != 0600)
            narrow = ::fchmod(fd, 0600) == 0;
        ::close(fd);
        if (!narrow) {
            if (error)
                *error = QStringLiteral("cannot make %1 readable by its owner only").arg(file);
            return false;
        }
    }
    return true;
}
} // namespace

// Can be run on a new or an existing store: tables and index are made only if absent, and boxes
// are added only where missing. On failure m_db is left empty and the reason goes to error, if the
// caller gave one.
bool SyncServiceStore::open(const QString &path, QString *error)
{
    QMutexLocker locker(&m_lock);
    // An in-memory database has no files to narrow. For a real path this has to come before SQLite
    // opens it, since the side files take their mode from the store.
    if (path != QLatin1String(":memory:") && !makeStoreFilesPrivate(path, error)) {
        m_db.reset();
        return false;
    }
    try {
        m_db = std::make_unique<SQLite::Database>(text(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        m_db->exec("PRAGMA journal_mode=WAL");
        m_db->exec("CREATE TABLE IF NOT EXISTS accounts (uuid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                   " salt BLOB NOT NULL, hash BLOB NOT NULL, iterations INTEGER NOT NULL, region TEXT NOT NULL,"
                   " usn INTEGER NOT NULL DEFAULT 0, profile TEXT NOT NULL)");
        // An object is identified by all four key columns. repeat_no is an empty string, not NULL,
        // for an object without one, so that the primary key still catches duplicates.
        m_db->exec("CREATE TABLE IF NOT EXISTS objects (account TEXT NOT NULL, kind TEXT NOT NULL, uuid TEXT NOT NULL,"
                   " repeat_no TEXT NOT NULL, usn INTEGER NOT NULL, body TEXT NOT NULL,"
                   " PRIMARY KEY (account, kind, uuid, repeat_no))");
        // Serves objectsAfter, which picks one account's rows above a number and wants them in
        // number order.
        m_db->exec("CREATE INDEX IF NOT EXISTS objects_usn ON objects (account, usn)");
        m_db->exec("CREATE TABLE IF NOT EXISTS files (account TEXT NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL,"
                   " data BLOB NOT NULL, PRIMARY KEY (account, kind, name))");
        // Accounts made before every account held the fixed boxes get them now.
        SQLite::Transaction transaction(*m_db);
        // The accounts are read into a list first, so the updates below do not change the table
        // while it is still being scanned.
        SQLite::Statement accounts(*m_db, "SELECT uuid, usn FROM accounts");
        std::vector<std::pair<QString, quint64>> found;
        while (accounts.executeStep())
            found.emplace_back(qtext(accounts.getColumn(0)), quint64(accounts.getColumn(1).getInt64()));
        for (const auto &[accountId, usn] : found) {
            // Getting the same number back means that no box was added, and the account row needs
            // no write.
            const quint64 raised = addFixedBoxes(accountId, usn);
            if (raised == usn)
                continue;
            SQLite::Statement update(*m_db, "UPDATE accounts SET usn = ? WHERE uuid = ?");
            update.bind(1, static_cast<int64_t>(raised));
            update.bind(2, text(accountId));
            update.exec();
        }
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        m_db.reset();
        return false;
    }
}

// Gives a 32-byte PBKDF2 key with SHA-256, or an empty array if OpenSSL reports failure. Callers
// must test for empty before they store or compare the result.
QByteArray SyncServiceStore::hashPassword(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return QByteArray();
    return key;
}

// Call it without m_lock held: it takes the lock just long enough to copy the observer, then
// derives unlocked so that other requests can go on meanwhile.
QByteArray SyncServiceStore::derive(const QString &password, const QByteArray &salt, int iterations)
{
    std::function<void(int)> observer;
    {
        QMutexLocker locker(&m_lock);
        observer = m_derivationObserver;
    }
    if (observer)
        observer(iterations);
    return hashPassword(password, salt, iterations);
}

// The cache is keyed by this digest, so it holds no readable password. The zero byte keeps the two
// parts apart: "ab" with "c" and "a" with "bc" would otherwise give the same input. The e-mail is
// case-folded so its spelling does not matter, while the password stays exact.
QByteArray SyncServiceStore::credentialKey(const QString &email, const QString &password) const
{
    return QMessageAuthenticationCode::hash(email.toCaseFolded().toUtf8() + '\0' + password.toUtf8(), m_cacheKey,
                                            QCryptographicHash::Sha256);
}

// Adds a box for each fixed type the account lacks and returns the raised number, which the caller
// must write to the account row in the same transaction. From 0 with no boxes, ten are numbered 1
// to 10 and 10 is returned. From 41 with only projects missing, that box gets 42. With the feature
// switched off the number comes back unchanged.
quint64 SyncServiceStore::addFixedBoxes(const QString &accountId, quint64 usn)
{
    if (!m_fixedBoxes.load())
        return usn;
    QSet<QString> held;
    SQLite::Statement query(*m_db, "SELECT body FROM objects WHERE account = ? AND kind = 'boxes'");
    query.bind(1, text(accountId));
    while (query.executeStep()) {
        // Parsing without exceptions turns an unreadable body into a value that is not an object,
        // so that row is passed over and its type does not count as held.
        const nlohmann::json box = nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
        if (box.is_object() && box.contains("type") && box["type"].is_string())
            held.insert(QString::fromStdString(box["type"].get<std::string>()));
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    SQLite::Statement insert(*m_db, "INSERT INTO objects (account, kind, uuid, repeat_no, usn, body) VALUES (?, 'boxes', ?, '', ?, ?)");
    const QStringList &types = fixedBoxTypes();
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (held.contains(types.at(i)))
            continue;
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Raised before use, so the first box gets a number above everything the account has given
        // out so far. The same number goes into the row and into the body.
        ++usn;
        const nlohmann::json box = {{"uuid", text(uuid)}, {"type", text(types.at(i))}, {"hidden", 0}, {"pos", i},
                                    {"created", now},     {"updated", now},            {"usn", usn}};
        insert.bind(1, text(accountId));
        insert.bind(2, text(uuid));
        insert.bind(3, static_cast<int64_t>(usn));
        insert.bind(4, box.dump());
        insert.exec();
        // Needed before the statement can be bound and run again for the next type.
        insert.reset();
    }
    return usn;
}

// The account row, its boxes and its final number are committed together or not at all. An e-mail
// already in use breaks the UNIQUE rule, and the resulting exception becomes false with SQLite's
// message in error.
bool SyncServiceStore::createAccount(const QString &email, const QString &password, const QString &region, QString *error)
{
    // Blanks are trimmed only for this test: the e-mail is stored as given, and a password of
    // blanks alone is accepted.
    if (email.trimmed().isEmpty() || password.isEmpty()) {
        if (error)
            *error = QStringLiteral("an account needs an e-mail and a password");
        return false;
    }
    const QByteArray salt = randomBytes(16);
    const int iterations = m_iterations.load();
    // Derived before the lock is taken, so making an account does not hold up other requests for
    // the length of a derivation.
    const QByteArray hash = derive(password, salt, iterations);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot hash the password");
        return false;
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const nlohmann::json profile = {{"uuid", text(uuid)}, {"email", text(email)}, {"account", text(email)},
                                    {"nickname", text(email.section(QLatin1Char('@'), 0, 0))},
                                    {"email_to_task_address", text(newTaskMailboxAddress())},
                                    {"created", now}, {"updated", now}, {"usn", 0}};
    QMutexLocker locker(&m_lock);
    try {
        SQLite::Transaction transaction(*m_db);
        SQLite::Statement insert(*m_db, "INSERT INTO accounts (uuid, email, salt, hash, iterations, region, usn, profile)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, text(uuid));
        insert.bind(2, text(email));
        insert.bind(3, salt.constData(), int(salt.size()));
        insert.bind(4, hash.constData(), int(hash.size()));
        insert.bind(5, iterations);
        insert.bind(6, text(region));
        insert.bind(7, static_cast<int64_t>(0));
        insert.bind(8, profile.dump());
        insert.exec();
        // The row has to start at 0 and be raised afterwards, because the count is known only once
        // the boxes are in. With all ten added the account ends at 10.
        const quint64 usn = addFixedBoxes(uuid, 0);
        SQLite::Statement raise(*m_db, "UPDATE accounts SET usn = ? WHERE uuid = ?");
        raise.bind(1, static_cast<int64_t>(usn));
        raise.bind(2, text(uuid));
        raise.exec();
        transaction.commit();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

// The local part is a random 64-bit number in hexadecimal, padded with zeros to 16 digits: 255
// would give 00000000000000ff. Its uniqueness rests on chance and is not checked against other
// accounts.
QString SyncServiceStore::newTaskMailboxAddress()
{
    return QStringLiteral("%1@inbox.localhost").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

// Expects m_lock to be held and lets database exceptions through to the caller. It can also write,
// when the stored profile has no usable mailbox address.
std::optional<SyncServiceStore::Account> SyncServiceStore::readAccount(const QString &email)
{
    SQLite::Statement query(*m_db, "SELECT uuid, email, region, usn, profile FROM accounts WHERE email = ?");
    query.bind(1, text(email));
    if (!query.executeStep())
        return std::nullopt;
    Account account;
    account.uuid = qtext(query.getColumn(0));
    account.email = qtext(query.getColumn(1));
    account.region = qtext(query.getColumn(2));
    account.usn = quint64(query.getColumn(3).getInt64());
    // A profile that does not parse, or is not an object, is replaced by an empty one in memory,
    // so the lookups by key below can rely on an object.
    account.profile = nlohmann::json::parse(query.getColumn(4).getString(), nullptr, false);
    if (!account.profile.is_object())
        account.profile = nlohmann::json::object();
    // An account made before every account had a task mailbox gets one now, kept from then on.
    const auto mailbox = account.profile.find("email_to_task_address");
    if (mailbox == account.profile.end() || !mailbox->is_string() || mailbox->get<std::string>().empty()) {
        account.profile["email_to_task_address"] = text(newTaskMailboxAddress());
        SQLite::Statement update(*m_db, "UPDATE accounts SET profile = ? WHERE uuid = ?");
        // Saved before the "usn" in the profile is overwritten below, so the stored copy keeps the
        // number of the profile's own last change.
        update.bind(1, account.profile.dump());
        update.bind(2, text(account.uuid));
        update.exec();
    }
    // The profile keeps the number of its own last change; the account's copy the service answers
    // at sign-in carries the account's highest number.
    if (const auto own = account.profile.find("usn"); own != account.profile.end() && own->is_number_integer()
        && own->get<qint64>() > 0)
        account.profileUsn = own->get<quint64>();
    // Must come after profileUsn is read, or that number would be lost. With 7 in the stored
    // profile and 12 on the account, profileUsn is 7 and the returned profile says 12.
    account.profile["usn"] = account.usn;
    return account;
}

// A database error and an unknown e-mail look the same to the caller: both give nothing.
std::optional<SyncServiceStore::Account> SyncServiceStore::account(const QString &email)
{
    QMutexLocker locker(&m_lock);
    try {
        return readAccount(email);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The clock decides when remembered credentials expire. The created and updated times of stored
// data come from the system clock regardless. An empty function brings the system clock back here
// too.
void SyncServiceStore::setClock(std::function<qint64()> clock)
{
    QMutexLocker locker(&m_lock);
    m_clock = std::move(clock);
}

qint64 SyncServiceStore::nowLocked() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// Only looks: unlike verify it does not extend the time. An entry counts while its end lies
// strictly in the future, so one ending at 5000 is already over at 5000.
bool SyncServiceStore::remembers(const QString &email, const QString &password)
{
    const QByteArray remembered = credentialKey(email, password);
    QMutexLocker locker(&m_lock);
    const auto it = m_verified.constFind(remembered);
    return it != m_verified.cend() && *it > nowLocked();
}

// Tries the remembered credentials first, then derives with the account's own salt and count and
// compares. After a match it brings the hash up to the current count if needed and remembers the
// credentials. The lock is taken in short stretches with the derivations between them, so the
// account may change in the meantime.
std::optional<SyncServiceStore::Account> SyncServiceStore::verify(const QString &email, const QString &password)
{
    const QByteArray remembered = credentialKey(email, password);
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_verified.find(remembered);
        if (it != m_verified.end() && *it > nowLocked()) {
            // Credentials in use stay remembered: a client that keeps working never has to pay
            // a derivation again (nor wait behind wrong passwords tried for its account).
            *it = nowLocked() + kVerifiedLifetimeMs;
            try {
                // readAccount is called directly because the lock is already held here. If the
                // account cannot be read the answer is nothing, without falling back to a
                // derivation.
                if (auto found = readAccount(email))
                    return found;
            } catch (const std::exception &) {
            }
            return std::nullopt;
        }
    }
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
    bool known = false;
    {
        QMutexLocker locker(&m_lock);
        try {
            SQLite::Statement query(*m_db, "SELECT salt, hash, iterations FROM accounts WHERE email = ?");
            query.bind(1, text(email));
            if (query.executeStep()) {
                const SQLite::Column saltColumn = query.getColumn(0);
                // Copied out, since the column's bytes are valid only as long as the statement
                // stays on this row.
                salt = QByteArray(static_cast<const char *>(saltColumn.getBlob()), saltColumn.getBytes());
                const SQLite::Column hashColumn = query.getColumn(1);
                hash = QByteArray(static_cast<const char *>(hashColumn.getBlob()), hashColumn.getBytes());
                iterations = query.getColumn(2).getInt();
                known = true;
            }
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    if (!known) {
        // As long as a wrong password of a known e-mail takes.
        derive(password, dummySalt(), m_iterations.load());
        return std::nullopt;
    }
    // Uses the count saved with the hash, not the current setting, as another count would give
    // another key for the same password.
    const QByteArray derived = derive(password, salt, iterations);
    // The test for empty keeps a failed derivation from ever counting as a match.
    if (derived.isEmpty() || !sameBytes(derived, hash))
        return std::nullopt;

    const int wanted = m_iterations.load();
    // The plain password is at hand only now, so this is the moment to move an account to another
    // count. A row saved with 1000 while 5000 is wanted gets a new salt and hash. Lower settings
    // are followed as well as higher ones.
    if (iterations != wanted) {
        const QByteArray newSalt = randomBytes(16);
        const QByteArray newHash = derive(password, newSalt, wanted);
        if (!newHash.isEmpty()) {
            QMutexLocker locker(&m_lock);
            try {
                // The condition on the old hash means that if the password was changed during the
                // derivation, no row matches and the newer hash stays.
                SQLite::Statement update(*m_db, "UPDATE accounts SET salt = ?, hash = ?, iterations = ? WHERE email = ?"
                                                " AND hash = ?");
                update.bind(1, newSalt.constData(), int(newSalt.size()));
                update.bind(2, newHash.constData(), int(newHash.size()));
                update.bind(3, wanted);
                update.bind(4, text(email));
                update.bind(5, hash.constData(), int(hash.size()));
                update.exec();
            } catch (const std::exception &) {
                // The old hash stays; it still matches.
            }
        }
    }
    {
        QMutexLocker locker(&m_lock);
        // At 1024 entries the whole cache is dropped, not just the expired part. That bounds the
        // memory, at the price of one more derivation for each client still in use.
        if (m_verified.size() >= kVerifiedMax)
            m_verified.clear();
        // Reached only after the password has matched, so wrong guesses never fill the cache.
        m_verified.insert(remembered, nowLocked() + kVerifiedLifetimeMs);
    }
    // Read afresh rather than kept from above, and only after the lock was given back, because
    // account takes it itself.
    return account(email);
}

// Takes no new number and leaves the account's counter alone. Database exceptions reach the
// caller, unlike in saveProfileWithNextUsn, which answers 0.
void SyncServiceStore::saveProfile(const Account &account)
{
    QMutexLocker locker(&m_lock);
    SQLite::Statement update(*m_db, "UPDATE accounts SET profile = ? WHERE uuid = ?");
    update.bind(1, account.profile.dump());
    update.bind(2, text(account.uuid));
    update.exec();
}

quint64 SyncServiceStore::saveProfileWithNextUsn(Account &account)
{
    QMutexLocker locker(&m_lock);
    try {
        SQLite::Transaction transaction(*m_db);
        const quint64 usn = nextUsnLocked(account.uuid);
        // No such account. Leaving without a commit rolls the transaction back.
        if (usn == 0)
            return 0;
        account.profile["usn"] = usn;
        SQLite::Statement update(*m_db, "UPDATE accounts SET profile = ? WHERE uuid = ?");
        update.bind(1, account.profile.dump());
        update.bind(2, text(account.uuid));
        update.exec();
        transaction.commit();
        // Set only after the commit, so a failed save does not move these two. They are equal
        // because the number just taken is the account's highest.
        account.profileUsn = usn;
        account.usn = usn;
        return usn;
    } catch (const std::exception &) {
        return 0;
    }
}

// The number is used up even if nothing is saved under it. saveWithNextUsn is the way to tie the
// number to an object in one transaction.
quint64 SyncServiceStore::nextUsn(const QString &accountId)
{
    QMutexLocker locker(&m_lock);
    return nextUsnLocked(accountId);
}

// Raising and reading happen in one statement, so an account at 41 goes to 42 and 42 is returned.
// The counter starts at 0 and is raised first, which leaves 0 free to mean that the account does
// not exist.
quint64 SyncServiceStore::nextUsnLocked(const QString &accountId)
{
    SQLite::Statement update(*m_db, "UPDATE accounts SET usn = usn + 1 WHERE uuid = ? RETURNING usn");
    update.bind(1, text(accountId));
    return update.executeStep() ? quint64(update.getColumn(0).getInt64()) : 0;
}

quint64 SyncServiceStore::maxUsn(const QString &accountId)
{
    QMutexLocker locker(&m_lock);
    SQLite::Statement query(*m_db, "SELECT usn FROM accounts WHERE uuid = ?");
    query.bind(1, text(accountId));
    return query.executeStep() ? quint64(query.getColumn(0).getInt64()) : 0;
}

// Nothing is returned when no row has this exact key. A row whose body does not parse still comes
// back, with a discarded JSON value as its body.
std::optional<SyncServiceStore::Object> SyncServiceStore::object(const QString &accountId, const QString &kind,
                                                                  const QString &uuid, const QString &repeatNo)
{
    QMutexLocker locker(&m_lock);
    SQLite::Statement query(*m_db, "SELECT usn, body FROM objects WHERE account = ? AND kind = ? AND uuid = ? AND repeat_no = ?");
    query.bind(1, text(accountId));
    query.bind(2, text(kind));
    query.bind(3, text(uuid));
    query.bind(4, text(repeatNo));
    if (!query.executeStep())
        return std::nullopt;
    return Object{quint64(query.getColumn(0).getInt64()), nlohmann::json::parse(query.getColumn(1).getString(), nullptr, false)};
}

// Stores the number as given: neither the account's counter nor a "usn" inside the body is
// touched, so the caller has to keep the three in step.
void SyncServiceStore::saveObject(const QString &accountId, const QString &kind, const QString &uuid,
                                  const QString &repeatNo, quint64 usn, const nlohmann::json &body)
{
    QMutexLocker locker(&m_lock);
    upsertObjectLocked(accountId, kind, uuid, repeatNo, usn, body);
}

// Saving an object again moves its single row to the new number. One saved at 5 and again at 9 is
// found once by a client asking for what follows 7, with the latest body.
void SyncServiceStore::upsertObjectLocked(const QString &accountId, const QString &kind, const QString &uuid,
                                          const QString &repeatNo, quint64 usn, const nlohmann::json &body)
{
    SQLite::Statement upsert(*m_db, "INSERT INTO objects (account, kind, uuid, repeat_no, usn, body) VALUES (?, ?, ?, ?, ?, ?)"
                                    " ON CONFLICT (account, kind, uuid, repeat_no) DO UPDATE SET usn = excluded.usn,"
                                    " body = excluded.body");
    upsert.bind(1, text(accountId));
    upsert.bind(2, text(kind));
    upsert.bind(3, text(uuid));
    upsert.bind(4, text(repeatNo));
    upsert.bind(5, static_cast<int64_t>(usn));
    upsert.bind(6, body.dump());
    upsert.exec();
}

// Numbers the bodies in a row and writes the counter back once at the end: an account at 10 given
// three bodies stores 11, 12 and 13 and ends at 13. An exception on the way rolls back the whole
// batch and reaches the caller.
void SyncServiceStore::addObjects(const QString &accountId, const QString &kind, const std::vector<nlohmann::json> &bodies)
{
    QMutexLocker locker(&m_lock);
    SQLite::Transaction transaction(*m_db);
    SQLite::Statement usnQuery(*m_db, "SELECT usn FROM accounts WHERE uuid = ?");
    usnQuery.bind(1, text(accountId));
    quint64 usn = usnQuery.executeStep() ? quint64(usnQuery.getColumn(0).getInt64()) : 0;
    SQLite::Statement upsert(*m_db, "INSERT INTO objects (account, kind, uuid, repeat_no, usn, body) VALUES (?, ?, ?, '', ?, ?)"
                                    " ON CONFLICT (account, kind, uuid, repeat_no) DO UPDATE SET usn = excluded.usn,"
                                    " body = excluded.body");
    // Taken by value, because the number is written into each body and the caller's list must stay
    // as it was.
    for (nlohmann::json body : bodies) {
        body["usn"] = ++usn;
        upsert.bind(1, text(accountId));
        upsert.bind(2, text(kind));
        // The row's key comes from the body. Bodies without a "uuid" share the empty one, so
        // within a kind the later would replace the earlier.
        upsert.bind(3, body.value("uuid", std::string()));
        upsert.bind(4, static_cast<int64_t>(usn));
        upsert.bind(5, body.dump());
        upsert.exec();
        upsert.reset();
    }
    SQLite::Statement update(*m_db, "UPDATE accounts SET usn = ? WHERE uuid = ?");
    update.bind(1, static_cast<int64_t>(usn));
    update.bind(2, text(accountId));
    update.exec();
    transaction.commit();
}

// A notice is an ordinary object of kind notices, so it gets a number and reaches clients through
// objectsAfter like other changes. The returned uuid is the one it is stored under.
QString SyncServiceStore::addNotice(const QString &accountId, const QString &title, const QString &body,
                                   const QString &type, const QString &senderNickname)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    nlohmann::json notice = {{"uuid", uuid.toStdString()},
                             {"notice_type", type.toStdString()},
                             {"title", title.toStdString()},
                             {"body", body.toStdString()},
                             {"created", now},
                             {"updated", now},
                             {"force_popup", 0}};
    // Without a nickname the key is left out altogether instead of being sent empty.
    if (!senderNickname.isEmpty())
        notice["sender_nickname"] = senderNickname.toStdString();
    addObjects(accountId, QStringLiteral("notices"), {notice});
    return uuid;
}

// Gives one page in number order, and the caller goes on from the last number received. With 11,
// 12 and 13 stored, asking after 11 with length 1 gives 12. Gaps are normal, as profile saves and
// uploads without an object take numbers too. SQLite reads a negative length as no limit.
std::vector<std::pair<QString, nlohmann::json>> SyncServiceStore::objectsAfter(const QString &accountId, quint64 afterUsn, int length)
{
    QMutexLocker locker(&m_lock);
    SQLite::Statement query(*m_db, "SELECT kind, body FROM objects WHERE account = ? AND usn > ? ORDER BY usn LIMIT ?");
    query.bind(1, text(accountId));
    query.bind(2, static_cast<int64_t>(afterUsn));
    query.bind(3, length);
    std::vector<std::pair<QString, nlohmann::json>> found;
    while (query.executeStep())
        found.emplace_back(qtext(query.getColumn(0)), nlohmann::json::parse(query.getColumn(1).getString(), nullptr, false));
    return found;
}

// Ordered by last change, oldest first, so saving an object again moves it to the end.
std::vector<nlohmann::json> SyncServiceStore::objectsOfKind(const QString &accountId, const QString &kind)
{
    QMutexLocker locker(&m_lock);
    SQLite::Statement query(*m_db, "SELECT body FROM objects WHERE account = ? AND kind = ? ORDER BY usn");
    query.bind(1, text(accountId));
    query.bind(2, text(kind));
    std::vector<nlohmann::json> found;
    while (query.executeStep())
        found.push_back(nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false));
    return found;
}

// The counter and the object change together or not at all, so no failed save leaves a used number
// behind. The result is 0 both for an unknown account and for a database error.
quint64 SyncServiceStore::saveWithNextUsn(const QString &accountId, const QString &kind, const QString &uuid,
                                         const QString &repeatNo, nlohmann::json body)
{
    QMutexLocker locker(&m_lock);
    try {
        SQLite::Transaction transaction(*m_db);
        const quint64 usn = nextUsnLocked(accountId);
        if (usn == 0)
            return 0;
        body["usn"] = usn;
        upsertObjectLocked(accountId, kind, uuid, repeatNo, usn, body);
        transaction.commit();
        return usn;
    } catch (const std::exception &) {
        return 0;
    }
}

quint64 SyncServiceStore::saveUpload(const QString &accountId, const QString &kind, const QString &name,
                                     const QByteArray &data, std::optional<nlohmann::json> object)
{
    QMutexLocker locker(&m_lock);
    try {
        SQLite::Transaction transaction(*m_db);
        // Inside the transaction, so if the account turns out not to exist the file is undone
        // along with everything else.
        saveFileLocked(accountId, kind, name, data);
        const quint64 usn = nextUsnLocked(accountId);
        if (usn == 0)
            return 0;
        // The file's name doubles as the object's uuid, which links the two. Without an object the
        // number is still taken and returned.
        if (object) {
            (*object)["usn"] = usn;
            upsertObjectLocked(accountId, kind, name, QString(), usn, *object);
        }
        transaction.commit();
        return usn;
    } catch (const std::exception &) {
        return 0;
    }
}

// Takes no number, so the change does not show up in objectsAfter. saveUpload is the variant that
// counts it.
void SyncServiceStore::saveFile(const QString &accountId, const QString &kind, const QString &name, const QByteArray &data)
{
    QMutexLocker locker(&m_lock);
    saveFileLocked(accountId, kind, name, data);
}

void SyncServiceStore::saveFileLocked(const QString &accountId, const QString &kind, const QString &name, const QByteArray &data)
{
    SQLite::Statement upsert(*m_db, "INSERT INTO files (account, kind, name, data) VALUES (?, ?, ?, ?)"
                                    " ON CONFLICT (account, kind, name) DO UPDATE SET data = excluded.data");
    upsert.bind(1, text(accountId));
    upsert.bind(2, text(kind));
    upsert.bind(3, text(name));
    // An empty array is bound as a blob of length zero, not as NULL, which the column would
    // refuse.
    upsert.bind(4, data.constData(), int(data.size()));
    upsert.exec();
}

// No value means there is no such file, while an empty array means a stored file without content.
std::optional<QByteArray> SyncServiceStore::file(const QString &accountId, const QString &kind, const QString &name)
{
    QMutexLocker locker(&m_lock);
    SQLite::Statement query(*m_db, "SELECT data FROM files WHERE account = ? AND kind = ? AND name = ?");
    query.bind(1, text(accountId));
    query.bind(2, text(kind));
    query.bind(3, text(name));
    if (!query.executeStep())
        return std::nullopt;
    const SQLite::Column column = query.getColumn(0);
    // Makes its own copy of the bytes, which SQLite frees when the statement goes away at the end
    // of the method.
    return QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes());
}
