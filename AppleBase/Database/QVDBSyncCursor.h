#pragma once

#include "QVDBTableAccess.h"

#include <optional>

// The store's copy of the pull cursor (zsynccursor, one row): the highest sequence number of the
// service whose objects the store holds. The sync information keeps the cursor the pull goes by;
// this copy is written after the rows it counts, in the store's own order of commits, so a store
// that loses committed writes (a damaged write-ahead frame, a file put back from a backup) loses
// the copy with them and the pull can go back to it. The opening sets it to 0 when it had to make a
// table of synced objects anew (QVAddMissingTemplateSchema), so that the pull starts over.
class QVDBSyncCursor
{
public:
    // The stored copy; none when the store has none yet (or it cannot be read).
    std::optional<quint64> storedUsn() const;
    // Stores `usn` as the copy, in the caller's transaction when one is open.
    bool setStoredUsn(quint64 usn) const;

private:
    QVDBTableAccess m_table{QStringLiteral("QVDBSyncCursor"), QStringLiteral("zsynccursor"), QStringLiteral("Z_PK"),
                            QStringLiteral("database")};
};
