/*
 * Turns lists of nested records into JSON values and column texts, and back. Reading goes from the
 * text through parseJsonText to a list reader, which builds one record per entry; writing goes
 * through the list's value writer and jsonText. Tag names try a hand-written path first and take
 * the library route when that gives no result. Medias are stored as a bare array, the other
 * columns as an object with one key.
 */
#include "QVEntityListConversion.h"

#include "MediaFactory.h"
#include "QVLog.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

using nlohmann::json;

namespace {

const char kRemindersKey[] = "reminders";
const char kTagsKey[] = "tags";
const char kLocalAttachmentsKey[] = "local_attachments";

// The text of a column holding {key: value}; null when the value is null (nothing to store).
QString wrappedJsonText(const char *key, json value)
{
    // The list writers report an empty list as null, so it ends as a null text and not as an
    // object holding null.
    if (value.is_null())
        return {};
    json holder = json::object();
    holder[key] = std::move(value);
    return jsonText(holder);
}

} // namespace

QList<const json *> dictionaryEntriesForKey(const json &dict, const char *key)
{
    // The pointers borrow from dict and dangle once it is destroyed or its array changes, so they
    // must not outlive it.
    QList<const json *> entries;
    const json *array = arrayForKey(dict, key);
    if (!array)
        return entries;
    for (const json &entry : *array) {
        if (entry.is_object())
            entries.append(&entry);
    }
    return entries;
}

QList<ReminderPtr> arrayWithRemindersDict(const json &dict)
{
    QList<ReminderPtr> reminders;
    for (const json *entry : dictionaryEntriesForKey(dict, kRemindersKey)) {
        if (ReminderPtr reminder = QVObject::fromDictionary<Reminder>(*entry))
            reminders.append(reminder);
    }
    return reminders;
}

QStringList arrayWithTagsDictDict(const json &dict)
{
    QStringList tags;
    const json *array = arrayForKey(dict, kTagsKey);
    if (!array)
        return tags;
    for (const json &entry : *array) {
        // The type test must come first, since get_ref throws on an entry that is not a string.
        if (entry.is_string())
            tags.append(fromStdString(entry.get_ref<const std::string &>()));
    }
    return tags;
}

QList<TaskLocalAttachmentPtr> arrayWithLocalAttachmentDict(const json &dict)
{
    QList<TaskLocalAttachmentPtr> list;
    for (const json *entry : dictionaryEntriesForKey(dict, kLocalAttachmentsKey)) {
        if (TaskLocalAttachmentPtr attachment = TaskLocalAttachment::fromDictionary(*entry))
            list.append(attachment);
    }
    return list;
}

QList<MediaPtr> mediasWithDictValue(const json &array)
{
    QList<MediaPtr> medias;
    if (!array.is_array())
        return medias;
    for (const json &entry : array) {
        if (MediaPtr media = MediaFactory::mediaWithDictionary(entry))
            medias.append(media);
    }
    return medias;
}

json toRemindersDictValue(const QList<ReminderPtr> &reminders)
{
    json array = json::array();
    for (const ReminderPtr &reminder : reminders) {
        if (reminder)
            array.push_back(reminder->toDictionary());
    }
    return array.empty() ? json() : array;
}

json toTagsDictValue(const QStringList &tags)
{
    json array = json::array();
    // Empty names are kept, unlike the null records the other writers drop, so a list of one empty
    // name is not an empty list.
    for (const QString &tag : tags)
        array.push_back(toStdString(tag));
    return array.empty() ? json() : array;
}

json toLocalAttachmentDictValue(const QList<TaskLocalAttachmentPtr> &list)
{
    json array = json::array();
    for (const TaskLocalAttachmentPtr &attachment : list) {
        if (attachment)
            array.push_back(attachment->toDictionary());
    }
    return array.empty() ? json() : array;
}

json toMediasDictValue(const QList<MediaPtr> &medias)
{
    json array = json::array();
    for (const MediaPtr &media : medias) {
        if (media)
            array.push_back(media->toDictionary());
    }
    return array;
}

json toTasksDailyReviewDictValue(const QList<json> &dictionaries)
{
    json array = json::array();
    for (const json &dictionary : dictionaries) {
        if (!dictionary.is_null())
            array.push_back(dictionary);
    }
    if (array.empty())
        array.push_back(nullptr);
    return array;
}

QString remindersJsonString(const QList<ReminderPtr> &reminders)
{
    return wrappedJsonText(kRemindersKey, toRemindersDictValue(reminders));
}

QList<ReminderPtr> remindersFromJsonString(const QString &text)
{
    return arrayWithRemindersDict(parseJsonText(text, "reminders"));
}

namespace {

// The tag column is read with every task and written with every change of its tags, so its
// usual form, {"tags":["a","b"]}, is written and read here directly. Each handles only texts
// whose JSON needs no escape beyond \" and \\ (no control character, no UTF-16 surrogate) and
// gives exactly what the JSON library gives; anything else goes through the library.
const QLatin1StringView kTagsOpening("{\"tags\":[");
const QLatin1StringView kTagsClosing("]}");

// Quotes and backslashes pass this test, so both callers have to handle them themselves.
bool plainInJson(QChar c)
{
    return c.unicode() >= 0x20 && !c.isSurrogate();
}

std::optional<QString> plainTagsText(const QStringList &tags)
{
    qsizetype size = kTagsOpening.size() + kTagsClosing.size();
    // Two quotes and at most one comma per tag make 3: for a and bc the estimate is 11 + 4 + 5 =
    // 20, against 19 characters written. Escapes are not counted and may make the string grow.
    for (const QString &tag : tags)
        size += tag.size() + 3;
    QString text;
    text.reserve(size);
    text += kTagsOpening;
    for (const QString &tag : tags) {
        // Longer than the opening means a tag has been written; this holds after an empty tag too,
        // since its quotes count.
        if (text.size() > kTagsOpening.size())
            text += QLatin1Char(',');
        text += QLatin1Char('"');
        for (const QChar c : tag) {
            if (!plainInJson(c))
                return std::nullopt;
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                text += QLatin1Char('\\');
            text += c;
        }
        text += QLatin1Char('"');
    }
    text += kTagsClosing;
    return text;
}

std::optional<QStringList> plainTagsFromText(const QString &text)
{
    // The opening holds no closing bracket, so the two matches cannot overlap and the length taken
    // below is never negative. With nothing between the brackets the loop does not run and the
    // list is empty.
    if (!text.startsWith(kTagsOpening) || !text.endsWith(kTagsClosing))
        return std::nullopt;
    const QStringView inner = QStringView(text).sliced(kTagsOpening.size(),
                                                      text.size() - kTagsOpening.size() - kTagsClosing.size());
    QStringList tags;
    qsizetype at = 0;
    while (at < inner.size()) {
        // The order of these tests matters, as each read advances at. A comma is required only
        // from the second tag on, and the bound is checked again after it, so a trailing comma
        // gives no result, as does a space between tags.
        if ((!tags.isEmpty() && inner[at++] != QLatin1Char(',')) || at >= inner.size() || inner[at++] != QLatin1Char('"'))
            return std::nullopt;
        const qsizetype start = at;
        bool escaped = false;
        for (;;) {
            if (at >= inner.size())
                return std::nullopt;
            const QChar c = inner[at];
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('\\')) {
                if (at + 1 >= inner.size() || (inner[at + 1] != QLatin1Char('"') && inner[at + 1] != QLatin1Char('\\')))
                    return std::nullopt;
                escaped = true;
                // Stepping over both characters keeps an escaped quote from ending the tag.
                at += 2;
            } else if (!plainInJson(c)) {
                return std::nullopt;
            } else {
                ++at;
            }
        }
        const QStringView raw = inner.sliced(start, at - start);
        ++at;   // the closing quote
        if (!escaped) {
            tags.append(raw.toString());
            continue;
        }
        QString tag;
        tag.reserve(raw.size());
        // The scan above lets through only backslashes followed by a second character, so raw[++i]
        // stays in range; the four characters a\"b become a"b.
        for (qsizetype i = 0; i < raw.size(); ++i)
            tag += raw[i] == QLatin1Char('\\') ? raw[++i] : raw[i];
        tags.append(tag);
    }
    return tags;
}

} // namespace

QString tagsJsonString(const QStringList &tags)
{
    // Must come before the direct path, which would write an object with an empty array where the
    // library route gives a null text.
    if (tags.isEmpty())
        return {};
    if (std::optional<QString> text = plainTagsText(tags))
        return *std::move(text);
    return wrappedJsonText(kTagsKey, toTagsDictValue(tags));
}

QStringList tagsFromJsonString(const QString &text)
{
    // An empty text fails the prefix test and reaches parseJsonText, whose JSON null ends as an
    // empty list.
    if (std::optional<QStringList> tags = plainTagsFromText(text))
        return *std::move(tags);
    return arrayWithTagsDictDict(parseJsonText(text, "tags"));
}

QString localAttachmentsJsonString(const QList<TaskLocalAttachmentPtr> &list)
{
    return wrappedJsonText(kLocalAttachmentsKey, toLocalAttachmentDictValue(list));
}

QList<TaskLocalAttachmentPtr> localAttachmentsFromJsonString(const QString &text)
{
    return arrayWithLocalAttachmentDict(parseJsonText(text, "local_attachments"));
}

QString mediasJsonString(const QList<MediaPtr> &medias)
{
    return jsonText(toMediasDictValue(medias));
}

QList<MediaPtr> mediasFromJsonString(const QString &text)
{
    return mediasWithDictValue(parseJsonText(text, "medias"));
}

QList<MediaPtr> mediasUnion(const QList<MediaPtr> &first, const QList<MediaPtr> &then)
{
    // Copied as it stands, so nulls and repeats within first survive. Each later link is tested
    // against the growing result, so repeats within then are dropped.
    QList<MediaPtr> merged = first;
    for (const MediaPtr &media : then) {
        if (!media)
            continue;
        const bool held = std::any_of(merged.cbegin(), merged.cend(), [&media](const MediaPtr &kept) {
            // Without a uuid the whole dictionary is compared, so two such links that differ in
            // one field are both kept.
            return kept && (media->uuid().isEmpty() ? kept->toDictionary() == media->toDictionary()
                                                    : kept->isEqual(media.get()));
        });
        if (!held)
            merged << media;
    }
    return merged;
}

QString jsonText(const json &value)
{
    // The replace handler keeps dump from throwing on invalid UTF-8, as its strict default would;
    // false leaves non-ASCII characters unescaped.
    return fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

json parseJsonText(const QString &text, const char *what)
{
    if (text.isEmpty())
        return json();
    // The last argument turns exceptions off, so a failure arrives as a discarded value, which has
    // to be caught before it is used as data.
    json value = json::parse(toStdString(text), nullptr, false);
    if (value.is_discarded()) {
        QVLogWarning(QStringLiteral("Unparsable JSON text for %1 (%2 characters), ignored")
                         .arg(QString::fromUtf8(what), QString::number(text.size())));
        return json();
    }
    return value;
}
