/*
 * Turns an attachment link into its JSON form and back, with the type held as a number in memory
 * and as a word in JSON. Reading accepts any object and falls back to a file for a type it does
 * not know; writing puts out all four keys, whatever is set.
 */
#include "TaskLocalAttachment.h"

#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Matched exactly, case included, when read and written unchanged by toDictionary, so changing one
// of these words makes stored attachments of that type read as files.
constexpr QLatin1String kTypeFile("file");
constexpr QLatin1String kTypeEmail("email");
constexpr QLatin1String kTypeDevonThink("devonthink");

QString orEmpty(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QString nullMarked(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

TaskLocalAttachmentPtr TaskLocalAttachment::fromDictionary(const json &dict)
{
    auto attachment = std::make_shared<TaskLocalAttachment>();
    if (!attachment->initWithDictionary(dict))
        return {};
    return attachment;
}

bool TaskLocalAttachment::initWithDictionary(const json &dict)
{
    if (!dict.is_object())
        return false;
    const QString type = stringForKey(dict, "type");
    // An unknown word is not kept: "image" reads as File and goes out again as "file".
    if (type == kTypeEmail)
        m_type = Email;
    else if (type == kTypeDevonThink)
        m_type = DevonThink;
    else
        m_type = File;
    m_platform = stringForKey(dict, "platform");
    m_title = stringForKey(dict, "title");
    m_linkURL = stringForKey(dict, "url");
    return true;
}

json TaskLocalAttachment::toDictionary() const
{
    json dict = json::object();
    dict["platform"] = toStdString(orEmpty(m_platform));
    // setType takes any number, so the default branch covers File and values outside the enum: 7
    // is written as "file".
    switch (m_type) {
    case Email:
        dict["type"] = toStdString(kTypeEmail);
        break;
    case DevonThink:
        dict["type"] = toStdString(kTypeDevonThink);
        break;
    default:
        dict["type"] = toStdString(kTypeFile);
        break;
    }
    dict["title"] = toStdString(orEmpty(m_title));
    dict["url"] = toStdString(orEmpty(m_linkURL));
    return dict;
}

TaskLocalAttachmentPtr TaskLocalAttachment::copy() const
{
    // The copy constructor duplicates all four members, so later changes to the copy do not show
    // in the original.
    return std::make_shared<TaskLocalAttachment>(*this);
}

QString TaskLocalAttachment::description() const
{
    return QStringLiteral("{platform:%1, type:%2, title:%3, linkURL:%4}")
        .arg(nullMarked(m_platform), QString::number(m_type), nullMarked(m_title), nullMarked(m_linkURL));
}
