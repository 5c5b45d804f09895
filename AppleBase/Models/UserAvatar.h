#pragma once

#include "QVDate.h"

#include <QByteArray>
#include <QString>
#include <memory>

class UserAvatar;
using UserAvatarPtr = std::shared_ptr<UserAvatar>;

// The picture of a user of the service (the signed-in user's own or a contact's), keyed by the
// service's user id. A plain record, not a synced entity: it has no dictionary form, no uuid and
// no sequence number. `created` and `updated` are set when the user picks a new own picture;
// `filename`'s extension names the upload type.
class UserAvatar
{
public:
    UserAvatar() = default;

    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    QString imageId() const { return m_imageId; }
    void setImageId(const QString &imageId) { m_imageId = imageId; }
    QByteArray imageData() const { return m_imageData; }
    void setImageData(const QByteArray &data) { m_imageData = data; }
    QVDate created() const { return m_created; }
    void setCreated(const QVDate &date) { m_created = date; }
    QVDate updated() const { return m_updated; }
    void setUpdated(const QVDate &date) { m_updated = date; }
    QString filename() const { return m_filename; }
    void setFilename(const QString &filename) { m_filename = filename; }

private:
    QString m_userId;
    QString m_imageId;
    QByteArray m_imageData;
    QVDate m_created;
    QVDate m_updated;
    QString m_filename;
};
