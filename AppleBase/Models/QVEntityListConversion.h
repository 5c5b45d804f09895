#pragma once

#include "MediaProtocol.h"
#include "Reminder.h"
#include "TaskLocalAttachment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include <nlohmann/json_fwd.hpp>

// Conversions of the lists of nested records that entities carry (a task's reminders, tag names,
// local attachments and media links, a daily review's per-task snapshots) from and to their
// dictionary values, and of the JSON text columns that hold them.
//
// Readers take the whole dictionary that holds the list under its fixed key ("reminders", "tags",
// "local_attachments", "task_review_info"); a missing dictionary, or a key that does not hold an
// array, gives an empty list. Entries are read in order; an entry of the wrong type, or one that
// yields no record, is skipped.
//
// Writers give the value to store under that key; what an empty result becomes differs per kind.

// Reading.
QList<ReminderPtr> arrayWithRemindersDict(const nlohmann::json &dict);
QStringList arrayWithTagsDictDict(const nlohmann::json &dict);   // entries that are not text are skipped
QList<TaskLocalAttachmentPtr> arrayWithLocalAttachmentDict(const nlohmann::json &dict);
// The media links of an array of media dictionaries, built by MediaFactory; entries that give no
// link are skipped. A value that is not an array gives an empty list.
QList<MediaPtr> mediasWithDictValue(const nlohmann::json &array);

// The entries of the array under `key` that are dictionaries, in order (pointers into `dict`).
QList<const nlohmann::json *> dictionaryEntriesForKey(const nlohmann::json &dict, const char *key);

// The per-task review snapshots under "task_review_info": `make` builds one snapshot from a
// dictionary (null for none); entries that are not dictionaries are skipped.
template <class T, class Make>
QList<std::shared_ptr<T>> initWithTasksDailyReviewDict(const nlohmann::json &dict, Make make)
{
    QList<std::shared_ptr<T>> items;
    for (const nlohmann::json *entry : dictionaryEntriesForKey(dict, "task_review_info")) {
        if (std::shared_ptr<T> item = make(*entry))
            items.append(item);
    }
    return items;
}

// Writing.
nlohmann::json toRemindersDictValue(const QList<ReminderPtr> &reminders);                // null when empty
nlohmann::json toTagsDictValue(const QStringList &tags);                                 // null when empty
nlohmann::json toLocalAttachmentDictValue(const QList<TaskLocalAttachmentPtr> &list);   // null when empty
nlohmann::json toMediasDictValue(const QList<MediaPtr> &medias);                         // [] when empty
// The snapshots' dictionaries (each snapshot's toDictionary) with null values dropped; when
// nothing remains, an array holding one null value.
nlohmann::json toTasksDailyReviewDictValue(const QList<nlohmann::json> &dictionaries);

// JSON text columns. A writer gives the column's text, or a null text when there is nothing to
// store; a reader gives an empty list for a blank text and, after a log line, for a text that is
// not valid JSON.
QString remindersJsonString(const QList<ReminderPtr> &reminders);       // {"reminders": [...]}
QList<ReminderPtr> remindersFromJsonString(const QString &text);
QString tagsJsonString(const QStringList &tags);                        // {"tags": [...]}
QStringList tagsFromJsonString(const QString &text);
QString localAttachmentsJsonString(const QList<TaskLocalAttachmentPtr> &list);   // {"local_attachments": [...]}
QList<TaskLocalAttachmentPtr> localAttachmentsFromJsonString(const QString &text);
QString mediasJsonString(const QList<MediaPtr> &medias);                // [...]; "[]" when none
QList<MediaPtr> mediasFromJsonString(const QString &text);
// The links of `first`, then those of `then` that are not among them (the same link: the same
// type and uuid, or, without uuid, the same fields).
QList<MediaPtr> mediasUnion(const QList<MediaPtr> &first, const QList<MediaPtr> &then);

// The JSON text of a value, invalid UTF-8 replaced; never throws.
QString jsonText(const nlohmann::json &value);
// The value of a JSON text. A blank text gives JSON null silently; a text that does not parse
// gives JSON null and a warning naming `what` (never the text, which may hold user data).
nlohmann::json parseJsonText(const QString &text, const char *what);
