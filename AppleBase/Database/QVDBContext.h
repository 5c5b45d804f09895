#pragma once

#include "Context.h"
#include "QVDBTableAccess.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

namespace SQLite {
class Database;
}

// The context table (zcontext), keyed by ZUUID. Task and project rows carry the uuid of their
// context (zcontext_id) with a copy of its name (zcontext_name); this class keeps both in step:
// a rename rewrites the name copies, a deletion clears id and name together, an id change moves
// the references. Each of those writes runs with the context's own row in one transaction: it
// joins the caller's transaction when one is open (the caller then decides), otherwise it owns
// one that is committed only when every statement and the commit itself succeeded and is rolled
// back otherwise, so a failed call leaves nothing of itself behind.
//
// A live context is one whose row has no deleted time. Rows with an empty name are never read
// back (an "[Assert]" line notes each one). Failures answer false, none, an empty list or 0
// after a process error; when SQLite reported the error, a local error report follows under
// "context". Every outside value is bound as a parameter.
class QVDBContext
{
public:
    // ---- Writing ----
    // Inserts the row or updates the row of the same uuid; an update also copies the name into
    // the task and project rows of the context. A context without uuid is refused.
    bool save(const ContextPtr &context, bool fromServer) const;
    bool save(const ContextPtr &context) const { return save(context, false); }
    // Soft deletion: one current time becomes the context's deleted and updated time (in the
    // caller's object too, which gets its former times back when the call fails), and every
    // task and project detaches from it. True without doing anything for a blank uuid.
    bool markDeleted(const ContextPtr &context) const;
    // Detaches every task and project and deletes the row for good. True without doing anything
    // for a blank uuid.
    bool destroy(const ContextPtr &context) const;
    // Re-keys the row and moves the task and project references to the new id. Refuses an
    // empty id; does not test that the new id is free.
    bool updateId(const QString &oldId, const QString &newId) const;

    // ---- Finders ----
    // Whether a row (live or not) has that uuid; an empty uuid logs "Empty UUID" and answers false.
    bool isIdExisted(const QString &uuid) const;
    // Whether a live context has that name (the database's own comparison; nothing is trimmed).
    bool isNameExisted(const QString &name) const;
    // Live contexts, or their names, by position ascending, then newest first.
    QList<ContextPtr> findAll() const;
    QStringList findAllName() const;
    // The first live context's uuid for that name; the name of a context, or the context itself,
    // live or not. None for an empty argument, without a query.
    QString findIdByName(const QString &name) const;
    QString findNameById(const QString &uuid) const;
    ContextPtr findById(const QString &uuid) const;
    // The highest position of every row, live or not; 0 for an empty table.
    qint64 maxPosition() const;
    // Live contexts with min <= position <= max, by position.
    QList<ContextPtr> findContextsWithPositionBetweenMin(qint64 min, qint64 max) const;
    // The row's position; 0 when no row has that uuid.
    qint64 positionForContext(const QString &uuid) const;

    // The context of the older database's row whose remote id is `uuid` (the last such row), or
    // none. Its sequence number stays 0.
    // A failed statement (a damaged file) also sets `*failed` when given.
    static ContextPtr findContext(const QString &uuid, SQLite::Database &db1_0, bool *failed = nullptr);

    // ---- Building blocks ----
    // Column name → value of the context's row; ZUSN only for a context from the server.
    nlohmann::json sqlParametersDictionaryOfContext(const ContextPtr &context, bool fromServer) const;
    // One context per row, rows with an empty name skipped; an empty list on failure.
    QList<ContextPtr> queryContexts(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // The first column of every row as text, empty values skipped.
    QStringList queryStringArray(const QString &sql, const QList<QVSQLValue> &args = {}) const;
    // The first column of the first row as a signed 64-bit integer; 0 without a row.
    qint64 queryIntValue(const QString &sql, const QList<QVSQLValue> &args = {}) const;

private:
    QVDBTableAccess m_table{QStringLiteral("QVDBContext"), QStringLiteral("zcontext"), QStringLiteral("ZUUID"),
                            QStringLiteral("context")};
};
