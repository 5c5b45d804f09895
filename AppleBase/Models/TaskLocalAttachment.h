#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class TaskLocalAttachment;
using TaskLocalAttachmentPtr = std::shared_ptr<TaskLocalAttachment>;

// A link from a task or project to something on the user's machine: a file, an e-mail message or
// an item of the DEVONthink application. Not an entity: it has no identity and no base keys, and
// it travels nested in its owner's dictionary form and JSON column.
class TaskLocalAttachment
{
public:
    enum Type : qint32 { File = 0, Email = 1, DevonThink = 2 };

    TaskLocalAttachment() = default;

    // An attachment from its dictionary form; null when the value is not a dictionary.
    static TaskLocalAttachmentPtr fromDictionary(const nlohmann::json &dict);

    // Reads "platform", "title", "url" as they come and "type" ("file" 0, "email" 1,
    // "devonthink" 2, anything else or none 0); false, nothing read, for a non-dictionary.
    bool initWithDictionary(const nlohmann::json &dict);
    // "platform", "type", "title", "url". The three texts are required by the readers of this
    // form, so one that is not set is written as the empty text.
    nlohmann::json toDictionary() const;

    TaskLocalAttachmentPtr copy() const;

    // "{platform:%@, type:%d, title:%@, linkURL:%@}"
    QString description() const;

    qint32 type() const { return m_type; }
    void setType(qint32 type) { m_type = type; }
    QString platform() const { return m_platform; }
    void setPlatform(const QString &platform) { m_platform = platform; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString linkURL() const { return m_linkURL; }
    void setLinkURL(const QString &url) { m_linkURL = url; }

private:
    qint32 m_type = File;
    QString m_platform;
    QString m_title;
    QString m_linkURL;
};
