#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class MediaProtocol;
using MediaPtr = std::shared_ptr<MediaProtocol>;

// Dictionary keys of a media link.
inline constexpr const char MediaKeyUUID[] = "uuid";
inline constexpr const char MediaKeyTitle[] = "title";
inline constexpr const char MediaKeyType[] = "type";
inline constexpr const char MediaKeyURL[] = "url";

// Media types, the indexes of MediaFactory's tables.
enum QVMediaType : qint32 {
    QVMediaTypeNone = 0,
    QVMediaTypeEvernote = 1,   // a note of the Evernote service
};

// What every kind of media link (a task's or project's tie to a note kept in an outside service)
// offers; MediaFactory builds the class registered for a dictionary's type.
class MediaProtocol
{
public:
    virtual ~MediaProtocol() = default;

    virtual qint32 type() const = 0;
    // A link of the same class with every field as it is, sharing nothing with this one.
    virtual MediaPtr copy() const = 0;
    virtual bool initWithDictionay(const nlohmann::json &dict) = 0;
    virtual nlohmann::json toDictionary() const = 0;
    virtual QString title() const = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual QString uuid() const = 0;
    virtual void setUuid(const QString &uuid) = 0;
    virtual QUrl URL() const = 0;
    virtual void setURL(const QUrl &url) = 0;

    // Equality and hash of media links, so lists can find and drop a link.
    virtual bool isEqual(const MediaProtocol *other) const = 0;
    virtual size_t hash() const = 0;
};

// Whether two lists hold the same links in the same order (pointer or field equality, by each
// link's own dictionary form): what a save compares to tell whether the links changed.
bool isSameMediaList(const QList<MediaPtr> &a, const QList<MediaPtr> &b);
