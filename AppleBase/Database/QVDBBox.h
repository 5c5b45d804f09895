#pragma once

#include "Box.h"
#include "QVDBTableAccess.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The box table (zbox), keyed by ZUUID: per fixed box type, whether the user hides it, its
// manual position and the grouping of its list. The type is stored as its wire string. Every
// write is one statement and runs in the caller's transaction when one is open; there is no soft
// deletion and no date column.
//
// Failures answer false or an empty list after a process error; when SQLite reported the error,
// a local error report follows under "box". Every outside value is bound as a parameter.
class QVDBBox
{
public:
    // Inserts the row or updates the row of the same uuid. A box without uuid is refused.
    bool save(const BoxPtr &box, bool fromServer) const;
    bool save(const BoxPtr &box) const { return save(box, false); }
    // Deletes the row for good; true also when no row had that uuid.
    bool destroy(const BoxPtr &box) const;
    // Whether a row has that uuid; an empty uuid logs "Empty UUID" and answers false.
    bool isExist(const QString &uuid) const;
    // The boxes whose hidden flag is 0 (not hidden, not NULL), by position ascending.
    QList<BoxPtr> findAll() const;
    // The first box with that uuid, hidden or not; none for an empty uuid (without a query).
    BoxPtr findById(const QString &uuid) const;

    // Column name → value of the box's row; ZUSN only for a box from the server.
    nlohmann::json sqlParametersDictionaryOfBox(const BoxPtr &box, bool fromServer) const;
    // One box per row, none skipped; an empty list on failure.
    QList<BoxPtr> queryBoxes(const QString &sql, const QList<QVSQLValue> &args = {}) const;

private:
    QVDBTableAccess m_table{QStringLiteral("QVDBBox"), QStringLiteral("zbox"), QStringLiteral("ZUUID"),
                            QStringLiteral("box")};
};
