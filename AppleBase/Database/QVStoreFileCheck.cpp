#include "QVStoreFileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kHeaderSize = 100;
constexpr char kHeaderMagic[] = "SQLite format 3";   // with its closing zero, 16 bytes
constexpr int kWriteAheadVersionOffset = 18;         // 2 in the read and write versions: write-ahead log
constexpr qint64 kWalHeaderSize = 32;                // a -wal no longer than its header holds no frame

// What every version of the store has had: the tables of tasks and of projects, each row keyed by
// Z_PK and naming its object by ZUUID. A file holding either is the store's (an older one lacks
// other tables, which the opening makes, and may have lost one of these); a file that merely shares
// a table name with the store (ZTAG, ZCONTACT, zerror are common ones) is another program's.
constexpr const char *kCoreTables[] = {"ZTASK", "ZPROJECT"};
constexpr const char *kKeyColumns[] = {"Z_PK", "ZUUID"};

bool hasKeyColumns(SQLite::Database &db, const char *table)
{
    SQLite::Statement columns(db, "select upper(name) from pragma_table_info(?)");
    columns.bind(1, table);
    QSet<QString> names;
    while (columns.executeStep())
        names.insert(QString::fromStdString(columns.getColumn(0).getString()));
    return std::all_of(std::cbegin(kKeyColumns), std::cend(kKeyColumns),
                       [&names](const char *column) { return names.contains(QLatin1String(column)); });
}

QVStoreFileCheck found(const QString &path, QVStoreFileState state, const QString &reason)
{
    return {state, path, reason};
}

bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The first bytes of the file, or why the system would not give them.
bool readHeader(const QString &path, QByteArray &header, QString &refusal)
{
    // Not blocking: a pipe put in the file's place must not hold the start up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        refusal = systemMessage(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refusal = S_ISDIR(info.st_mode) ? systemMessage(EISDIR) : QStringLiteral("not a regular file");
        ::close(fd);
        return false;
    }
    header.resize(kHeaderSize);
    qint64 total = 0;
    while (total < kHeaderSize) {
        const ssize_t got = ::read(fd, header.data() + total, size_t(kHeaderSize - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            refusal = systemMessage(errno);
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        total += got;
    }
    ::close(fd);
    header.truncate(total);
    return true;
}

// SQLite's quick check and the tables of the database in `file` (the store itself, or a copy of it
// with its -wal), opened with `flags` and the URI options `options`; the answer names `path`.
QVStoreFileCheck inspect(const QString &path, const QString &file, const QString &options, int flags)
{
    // A URI, so that the path's own characters are never read as options.
    QUrl uri = QUrl::fromLocalFile(file);
    uri.setQuery(options);
    try {
        SQLite::Database db(uri.toString(QUrl::FullyEncoded).toStdString(), flags | SQLITE_OPEN_URI);
        SQLite::Statement check(db, "pragma quick_check(1)");
        if (check.executeStep()) {
            // Its report may run over lines; the log keeps it on one.
            const QString verdict = QString::fromStdString(check.getColumn(0).getString()).simplified();
            if (verdict != QLatin1String("ok"))
                return found(path, QVStoreFileState::Unreadable, verdict);
        }
        SQLite::Statement tables(db, "select upper(name) from sqlite_master where type = 'table'");
        QStringList names;
        while (tables.executeStep())
            names << QString::fromStdString(tables.getColumn(0).getString());
        if (!std::any_of(std::cbegin(kCoreTables), std::cend(kCoreTables),
                         [&db](const char *table) { return hasKeyColumns(db, table); })) {
            names.sort();
            return found(path, QVStoreFileState::Foreign,
                         QStringLiteral("it holds neither of the store's tables ZTASK and ZPROJECT with their keys "
                                        "(Z_PK, ZUUID), but %1 other table(s)%2")
                             .arg(names.size())
                             .arg(names.isEmpty() ? QString()
                                                  : QStringLiteral(": ") + names.mid(0, 5).join(QStringLiteral(", "))
                                                        + (names.size() > 5 ? QStringLiteral(", ...") : QString())));
        }
    } catch (const SQLite::Exception &e) {
        if (isDamage(e.getExtendedErrorCode()))
            return found(path, QVStoreFileState::Unreadable, QString::fromUtf8(e.getErrorStr()));
    }
    return found(path, QVStoreFileState::Usable, QString());
}

} // namespace

QVStoreFileCheck QVCheckStoreFile(const QString &path)
{
    QByteArray header;
    QString refusal;
    if (!readHeader(path, header, refusal))
        return found(path, QVStoreFileState::CannotOpen, refusal);
    if (header.size() < kHeaderSize || !header.startsWith(QByteArray(kHeaderMagic, sizeof kHeaderMagic)))
        return found(path, QVStoreFileState::Unreadable,
                     header.isEmpty() ? QStringLiteral("the file is empty") : QStringLiteral("no SQLite database header"));
    const bool writeAhead = header.at(kWriteAheadVersionOffset) == 2 || header.at(kWriteAheadVersionOffset + 1) == 2;
    if (!writeAhead)
        return inspect(path, path, QStringLiteral("mode=ro"), SQLITE_OPEN_READONLY);

    const QString wal = path + QStringLiteral("-wal");
    if (QFileInfo(wal).size() <= kWalHeaderSize)
        return inspect(path, path, QStringLiteral("immutable=1"), SQLITE_OPEN_READONLY);
    // Committed writes wait in the -wal: SQLite reads them only with a -shm beside the file, which
    // it would make (or write into) there. A copy of both is read instead, in a folder of its own
    // that only this user may enter and that goes with the check.
    QTemporaryDir folder;
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("store.sqlite"));
    if (folder.isValid() && QFile::copy(path, copy) && QFile::copy(wal, copy + QStringLiteral("-wal")))
        return inspect(path, copy, QString(), SQLITE_OPEN_READWRITE);
    // Without a copy the tables the -wal holds cannot be seen: the file is not judged by them.
    return found(path, QVStoreFileState::Usable, QString());
}
