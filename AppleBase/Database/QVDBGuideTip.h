#pragma once

#include "GuideTip.h"
#include "QVDBTableAccess.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

// The guide tips (zguidetip), the user's collection triggers, one row per tip keyed by uuid.
// Deleting a tip locally is a soft delete (the deleted date set and saved); every finder but
// findById skips such rows. destroy() removes a row for good once the service reported the
// deletion.
class QVDBGuideTip
{
public:
    // Inserts or updates the tip's row; ZUSN is written only for a tip from the server.
    bool save(const GuideTipPtr &tip, bool fromServer) const;
    // Deletes the tip's row inside the caller's transaction when one is open, otherwise inside a
    // transaction of its own, which is committed when the delete worked and rolled back when it
    // failed. True when the row is gone, or at once for a tip whose uuid is blank or "<null>";
    // false when the delete or the own transaction's begin or commit failed (nothing is then
    // removed by this operation).
    bool destroy(const GuideTipPtr &tip) const;
    // Whether a row with that uuid exists; false for an empty uuid.
    bool isIdExisted(const QString &uuid) const;

    // The live tips (no deleted date), in the order they were stored.
    QList<GuideTipPtr> findAll() const;
    // The first tip with that uuid, soft-deleted or not; null when there is none or for an empty
    // uuid.
    GuideTipPtr findById(const QString &uuid) const;
    // The contents of the live tips, in the order they were stored; tips without content are
    // left out.
    QStringList findAllTitles() const;

    // Column name → value of the row (ZUSN only when fromServer).
    nlohmann::json sqlParametersDictionaryOfGuideTip(const GuideTip &tip, bool fromServer) const;

private:
    QList<GuideTipPtr> queryGuideTips(const QString &sql, const QList<QVSQLValue> &args) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBGuideTip"), QStringLiteral("zguidetip"), QStringLiteral("ZUUID"),
                            QStringLiteral("guideTip")};
};
