/*
 * Reads and overwrites the row with key 1 that holds the pull cursor; a missing row, a NULL number
 * and a failed read all give none.
 */
#include "QVDBSyncCursor.h"

std::optional<quint64> QVDBSyncCursor::storedUsn() const
{
    std::optional<quint64> usn;
    const bool read = m_table.query(QStringLiteral("select ZUSN from zsynccursor where Z_PK = 1 and ZUSN is not null"), {},
                                    [&usn](const QVResultSet &row) { usn = row.unsignedLongLongIntForColumn("ZUSN"); });
    return read ? usn : std::nullopt;
}

bool QVDBSyncCursor::setStoredUsn(quint64 usn) const
{
    // The fixed key makes every write replace the same row.
    return m_table.run(QStringLiteral("insert or replace into zsynccursor (Z_PK, ZUSN) values (1, ?)"), {usn},
                       QVDBReport::ofOperation(QStringLiteral("database"), QStringLiteral("-[QVDBSyncCursor setStoredUsn:]")));
}
