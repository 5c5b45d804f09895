#pragma once

#include "QVDBTableAccess.h"
#include "Tag.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

namespace SQLite {
class Database;
}

// The tag table (ztag), keyed by ZUUID. Tasks name their tags in their own tag list and hold no
// tag id, so nothing here touches a task row: renaming or removing a tag leaves every task's tag
// names as they were. Every write is one statement and runs in the caller's transaction when one
// is open; soft deletion is a save with the deleted time set.
//
// A live tag is one whose row has no deleted time; rows with a blank name are never read back.
// Failures answer false, none or an empty list after a process error; when SQLite reported the
// error, a local error report follows under "tag". Every outside value is bound as a parameter.
class QVDBTag
{
public:
    // ---- Writing ----
    // Inserts the row or updates the row of the same uuid. A tag without uuid is refused.
    bool save(const TagPtr &tag, bool fromServer) const;
    bool save(const TagPtr &tag) const { return save(tag, false); }
    // Deletes the row for good.
    bool destroy(const TagPtr &tag) const;
    // Re-keys the row. Refuses an empty id.
    bool updateId(const QString &oldId, const QString &newId) const;

    // ---- Finders ----
    // Whether a row (live or not) has that uuid; an empty uuid logs "Empty UUID" and answers false.
    bool isIdExisted(const QString &uuid) const;
    // Whether a live tag has that name; false for an empty name, without a query.
    bool isNameExisted(const QString &name) const;
    // Live tags by rank ascending; their names by rank descending (each newest first among
    // equal ranks). The name list keeps empty names.
    QList<TagPtr> findAll() const;
    QStringList findAllNames() const;
    // The tag when exactly one row (live or not) has that uuid or name; none otherwise and for
    // an empty argument (without a query).
    TagPtr findById(const QString &uuid) const;
    TagPtr findByName(const QString &name) const;

    // The tag of the older database's row whose remote id is `uuid` (the last such row), or none
    // when there is no row or its name is empty. Its rank, position and sequence number stay 0.
    // A failed statement (a damaged file) also sets `*failed` when given.
    static TagPtr findTag(const QString &uuid, SQLite::Database &db1_0, bool *failed = nullptr);

    // ---- Building blocks ----
    // Column name → value of the tag's row; ZUSN only for a tag from the server.
    nlohmann::json sqlParametersDictionaryOfTag(const TagPtr &tag, bool fromServer) const;
    // One tag per row, rows with a blank name skipped; an empty list on failure.
    QList<TagPtr> queryTags(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // The first column of every row as text, empty values included.
    QStringList queryStringArray(const QString &sql, const QList<QVSQLValue> &args = {}) const;

private:
    QVDBTableAccess m_table{QStringLiteral("QVDBTag"), QStringLiteral("ztag"), QStringLiteral("ZUUID"),
                            QStringLiteral("tag")};
};
