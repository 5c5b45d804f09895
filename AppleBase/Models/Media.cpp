/*
 * Reads and writes a media link as JSON and defines how links are compared. A single link is
 * compared and hashed by type and uuid alone, while isSameMediaList compares whole dictionary
 * forms, so a changed title or address counts as a difference there.
 */
#include "Media.h"

#include "MediaFactory.h"
#include "QVLog.h"
#include "QVTypeChecked.h"

#include <QHashFunctions>

#include <nlohmann/json.hpp>

using nlohmann::json;

bool Media::initWithDictionay(const json &dict)
{
    if (!dict.is_object())
        return false;
    m_uuid = stringForKey(dict, MediaKeyUUID);
    m_title = stringForKey(dict, MediaKeyTitle);
    const json *type = objectForKey(dict, MediaKeyType);
    m_type = type ? MediaFactory::mediaTypeOfStr(*type) : qint32(QVMediaTypeNone);
    // Cleared first, so an object that is read a second time does not keep its old address when
    // the new one is missing or invalid.
    m_URL = QUrl();
    const QString url = stringForKey(dict, MediaKeyURL);
    if (!url.isEmpty()) {
        // An address that fails strict parsing is logged and dropped, but the link itself still
        // loads.
        const QUrl parsed(url, QUrl::StrictMode);
        if (parsed.isValid())
            m_URL = parsed;
        else
            QVLogWarning(QStringLiteral("Media link with an invalid url, uuid:%1").arg(m_uuid));
    }
    return true;
}

json Media::toDictionary() const
{
    json dict = json::object();
    if (!m_uuid.isNull())
        dict[MediaKeyUUID] = toStdString(m_uuid);
    if (!m_title.isNull())
        dict[MediaKeyTitle] = toStdString(m_title);
    dict[MediaKeyType] = toStdString(MediaFactory::mediaTypeStrOfType(m_type));
    if (!m_URL.isEmpty())
        dict[MediaKeyURL] = toStdString(m_URL.toString(QUrl::FullyEncoded));
    return dict;
}

bool Media::isEqual(const MediaProtocol *other) const
{
    if (other == this)
        return true;
    // The cast gives null for a null pointer and for another class, and both count as unequal.
    const auto *media = dynamic_cast<const Media *>(other);
    if (!media || media->m_type != m_type)
        return false;
    if (m_uuid.isNull())
        return media->m_uuid.isNull();
    return m_uuid == media->m_uuid;
}

size_t Media::hash() const
{
    // A link of type 1 with uuid "abc" hashes the text "abc--1".
    return qHash(QStringLiteral("%1--%2").arg(m_uuid.isNull() ? QStringLiteral("(null)") : m_uuid,
                                               QString::number(m_type)));
}

bool isSameMediaList(const QList<MediaPtr> &a, const QList<MediaPtr> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The same pointer on both sides, two nulls included, needs no further comparison.
        if (a.at(i) == b.at(i))
            continue;
        if (!a.at(i) || !b.at(i) || a.at(i)->toDictionary() != b.at(i)->toDictionary())
            return false;
    }
    return true;
}
