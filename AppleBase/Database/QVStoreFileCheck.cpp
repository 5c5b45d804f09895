#include "QVStoreFileCheck.h"

#include <QFile>
#include <QSet>
#include <QUrl>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace {

constexpr qint64 kHeaderSize = 100;
constexpr char kHeaderMagic[] = "SQLite format 3";   // with its closing zero, 16 bytes
constexpr int kWriteAheadVersionOffset = 18;         // 2 in the read and write versions: write-ahead log

// Tables every store has had, whatever template it was made from (the two the opening itself
// upgrades among them).
const char *const kStoreTables[] = {"ZTASK", "ZPROJECT", "ZBOX"};

QVStoreFileCheck found(const QString &path, QVStoreFileState state, const QString &reason)
{
    return {state, path, reason};
}

bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

QVStoreFileCheck QVCheckStoreFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found(path, QVStoreFileState::Unreadable, file.errorString());
    const QByteArray header = file.read(kHeaderSize);
    file.close();
    if (header.size() < kHeaderSize || !header.startsWith(QByteArray(kHeaderMagic, sizeof kHeaderMagic)))
        return found(path, QVStoreFileState::Unreadable,
                     header.isEmpty() ? QStringLiteral("the file is empty") : QStringLiteral("no SQLite database header"));
    const bool writeAhead = header.at(kWriteAheadVersionOffset) == 2 || header.at(kWriteAheadVersionOffset + 1) == 2;

    // A URI, so that the path's own characters are never read as options.
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(writeAhead ? QStringLiteral("immutable=1") : QStringLiteral("mode=ro"));
    try {
        SQLite::Database db(uri.toString(QUrl::FullyEncoded).toStdString(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        SQLite::Statement check(db, "pragma quick_check(1)");
        if (check.executeStep()) {
            // Its report may run over lines; the log keeps it on one.
            const QString verdict = QString::fromStdString(check.getColumn(0).getString()).simplified();
            if (verdict != QLatin1String("ok"))
                return found(path, QVStoreFileState::Unreadable, verdict);
        }
        SQLite::Statement tables(db, "select upper(name) from sqlite_master where type = 'table'");
        QSet<QString> names;
        while (tables.executeStep())
            names.insert(QString::fromStdString(tables.getColumn(0).getString()));
        QStringList missing;
        for (const char *table : kStoreTables) {
            if (!names.contains(QLatin1String(table)))
                missing << QLatin1String(table);
        }
        if (!missing.isEmpty())
            return found(path, QVStoreFileState::Foreign,
                         QStringLiteral("it lacks the table(s) %1 and holds %2 other(s)")
                             .arg(missing.join(QStringLiteral(", ")))
                             .arg(names.size()));
    } catch (const SQLite::Exception &e) {
        if (isDamage(e.getExtendedErrorCode()))
            return found(path, QVStoreFileState::Unreadable, QString::fromUtf8(e.getErrorStr()));
    }
    return found(path, QVStoreFileState::Usable, QString());
}
