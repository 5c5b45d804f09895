/*
 * Wraps the queries of the older database and decodes two of its column formats, a JSON text and
 * an archived blob, treating an absent value as nothing to read.
 */
#include "QVLegacyRows.h"

#include "QVEntityListConversion.h"
#include "QVKeyedArchive.h"
#include "QVResultSet.h"

bool legacyQuery(SQLite::Database &db1_0, const QString &sql, const QList<QVSQLValue> &arguments, bool *failed,
                 const std::function<void(const QVResultSet &)> &eachRow, const QVDBReport &report,
                 const char *failedCheck)
{
    const bool ok = QVDBTableAccess::query(sql, arguments, failedCheck, report, eachRow, &db1_0);
    // The flag is set but not cleared here, so several queries can share one; the caller must
    // start it at false.
    if (!ok && failed)
        *failed = true;
    return ok;
}

QList<MediaPtr> legacyMediasOfRow(const QVResultSet &row)
{
    const QVColumn medias = row.column("zmedias");
    if (medias.index < 0)
        return {};
    const QVSQLValue value = row.objectForColumn(medias);
    if (value.type() != QVSQLValue::Type::Text)
        return {};
    return mediasFromJsonString(value.toString());
}

std::optional<QStringList> legacyArchivedTexts(const QVResultSet &row, const char *column)
{
    const QByteArray blob = row.dataForColumn(column);
    // NULL and empty blobs leave here, before the archive reader would log a warning for them.
    if (blob.isEmpty())
        return std::nullopt;
    return QVKeyedArchiveStringList(blob);
}
