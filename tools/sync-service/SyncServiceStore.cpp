#include "SyncServiceStore.h"

#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUuid>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {
constexpr int kIterations = 20000;

std::string text(const QString &value)
{
    return value.toStdString();
}

QString qtext(const SQLite::Column &column)
{
    return QString::fromStdString(column.getString());
}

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

SyncServiceStore::SyncServiceStore() = default;
SyncServiceStore::~SyncServiceStore() = default;

bool SyncServiceStore::open(const QString &path, QString *error)
{
    QMutexLocker locker(&m_lock);
    try {
        m_db = std::make_unique<SQLite::Database>(text(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        m_db->exec("PRAGMA journal_mode=WAL");
        m_db->exec("CREATE TABLE IF NOT EXISTS accounts (uuid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                   " salt BLOB NOT NULL, hash BLOB NOT NULL, iterations INTEGER NOT NULL, region TEXT NOT NULL,"
                   " usn INTEGER NOT NULL DEFAULT 0, profile TEXT NOT NULL)");
        m_db->exec("CREATE TABLE IF NOT EXISTS objects (account TEXT NOT NULL, kind TEXT NOT NULL, uuid TEXT NOT NULL,"
                   " repeat_no TEXT NOT NULL, usn INTEGER NOT NULL, body TEXT NOT NULL,"
                   " PRIMARY KEY (account, kind, uuid, repeat_no))");
        m_db->exec("CREATE INDEX IF NOT EXISTS objects_usn ON objects (account, usn)");
        m_db->exec("CREATE TABLE IF NOT EXISTS files (account TEXT NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL,"
                   " data BLOB NOT NULL, PRIMARY KEY (account, kind, name))");
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        m_db.reset();
        return false;
    }
}

QByteArray SyncServiceStore::hashPassword(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
}

bool SyncServiceStore::createAccount(const QString &email, const QString &password, const QString &region, QString *error)
{
    if (email.trimmed().isEmpty() || password.isEmpty()) {
        if (error)
            *error = QStringLiteral("an account needs an e-mail and a password");
        return false;
    }
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    const QByteArray hash = hashPassword(password, salt, kIterations);
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const nlohmann::json profile = {{"uuid", text(uuid)}, {"email", text(email)}, {"account", text(email)},
                                    {"nickname", text(email.section(QLatin1Char('@'), 0, 0))},
                                    {"created", now}, {"updated", now}, {"usn", 0}};
    QMutexLocker locker(&m_lock);
    try {
        SQLite::Statement insert(*m_db, "INSERT INTO accounts (uuid, email, salt, hash, iterations, region, profile)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, text(uuid));
        insert.bind(2, text(email));
        insert.bind(3, salt.constData(), int(salt.size()));
        insert.bind(4, hash.constData(), int(hash.size()));
        insert.bind(5, kIterations);
        insert.bind(6, text(region));
        insert.bind(7, profile.dump());
        insert.exec();
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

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
    account.profile = nlohmann::json::parse(query.getColumn(4).getString(), nullptr, false);
    if (!account.profile.is_object())
        account.profile = nlohmann::json::object();
    account.profile["usn"] = account.usn;
    return account;
}

std::optional<SyncServiceStore::Account> SyncServiceStore::account(const QString &email)
{
    QMutexLocker locker(&m_lock);
    try {
        return readAccount(email);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<SyncServiceStore::Account> SyncServiceStore::verify(const QString &email, const QString &password)
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
    {
        QMutexLocker locker(&m_lock);
        try {
            SQLite::Statement query(*m_db, "SELECT salt, hash, iterations FROM accounts WHERE email = ?");
            query.bind(1, text(email));
            if (!query.executeStep())
                return std::nullopt;
            const SQLite::Column saltColumn = query.getColumn(0);
            salt = QByteArray(static_cast<const char *>(saltColumn.getBlob()), saltColumn.getBytes());
            const SQLite::Column hashColumn = query.getColumn(1);
            hash = QByteArray(static_cast<const char *>(hashColumn.getBlob()), hashColumn.getBytes());
            iterations = query.getColumn(2).getInt();
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    if (!sameBytes(hashPassword(password, salt, iterations), hash))
        return std::nullopt;
    return account(email);
}

void SyncServiceStore::saveProfile(const Account &account)
{
    QMutexLocker locker(&m_lock);
    SQLite::Statement update(*m_db, "UPDATE accounts SET profile = ? WHERE uuid = ?");
    update.bind(1, account.profile.dump());
    update.bind(2, text(account.uuid));
    update.exec();
}

quint64 SyncServiceStore::nextUsn(const QString &accountId)
{
    QMutexLocker locker(&m_lock);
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

void SyncServiceStore::saveObject(const QString &accountId, const QString &kind, const QString &uuid,
                                  const QString &repeatNo, quint64 usn, const nlohmann::json &body)
{
    QMutexLocker locker(&m_lock);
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
    for (nlohmann::json body : bodies) {
        body["usn"] = ++usn;
        upsert.bind(1, text(accountId));
        upsert.bind(2, text(kind));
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

void SyncServiceStore::saveFile(const QString &accountId, const QString &kind, const QString &name, const QByteArray &data)
{
    QMutexLocker locker(&m_lock);
    SQLite::Statement upsert(*m_db, "INSERT INTO files (account, kind, name, data) VALUES (?, ?, ?, ?)"
                                    " ON CONFLICT (account, kind, name) DO UPDATE SET data = excluded.data");
    upsert.bind(1, text(accountId));
    upsert.bind(2, text(kind));
    upsert.bind(3, text(name));
    upsert.bind(4, data.constData(), int(data.size()));
    upsert.exec();
}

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
    return QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes());
}
