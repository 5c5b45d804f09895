#pragma once

#include "MediaProtocol.h"

// A link to a note of the Evernote service: the note's id there, its share address and its title.
class Media : public MediaProtocol
{
public:
    Media() = default;
    explicit Media(qint32 type) : m_type(type) {}

    qint32 type() const override { return m_type; }
    void setType(qint32 type) { m_type = type; }
    MediaPtr copy() const override { return std::make_shared<Media>(*this); }

    // Takes "uuid" and "title" as they come, the type from the "type" text and, when "url" holds a
    // valid address, that URL. False, nothing read, for a value that is not a dictionary.
    bool initWithDictionay(const nlohmann::json &dict) override;
    // "uuid" and "title" only when set, "type" always (the type text; the empty text for 0),
    // "url" only when a URL is set.
    nlohmann::json toDictionary() const override;

    QString title() const override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }
    QString uuid() const override { return m_uuid; }
    void setUuid(const QString &uuid) override { m_uuid = uuid; }
    QUrl URL() const override { return m_URL; }
    void setURL(const QUrl &url) override { m_URL = url; }

    // True for this very object, or for a Media of the same type whose uuid is equal, or, when
    // this link has no uuid, has none either.
    bool isEqual(const MediaProtocol *other) const override;
    // The hash of "<uuid>--<type>".
    size_t hash() const override;

private:
    qint32 m_type = QVMediaTypeNone;
    QString m_uuid;
    QUrl m_URL;
    QString m_title;
};
