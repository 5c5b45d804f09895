#pragma once

#include "QVDBTableAccess.h"
#include "UserAvatar.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The user pictures (zuseravatars, QVDatabaseTableAvatar), one row per user id of the service.
// Rows have no uuid and no sequence number; a second picture of a user replaces the first. Every
// write is one statement and joins a transaction the caller has open.
class QVDBUserAvatar
{
public:
    // Inserts the avatar's row or replaces the values of its user's row; false, writing nothing,
    // for an avatar without user id.
    bool save(const UserAvatarPtr &avatar) const;
    // True when the delete ran, whether or not the user had a row.
    bool destroyWithUserId(const QString &userId) const;
    // Whether the user has a row; false for an empty user id.
    bool isUserIdExist(const QString &userId) const;
    // The avatar, when exactly one row has that user id; null otherwise or for an empty user id.
    UserAvatarPtr findByUserId(const QString &userId) const;

    // Column name → value of the row: all six columns, absent values as NULL.
    nlohmann::json sqlParametersDictionaryOfAvatar(const UserAvatar &avatar) const;

private:
    QList<UserAvatarPtr> queryAvatars(const QString &sql, const QList<QVSQLValue> &args) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBUserAvatar"), QStringLiteral("zuseravatars"),
                            QStringLiteral("ZUSER_ID"), QStringLiteral("useravatar")};
};
