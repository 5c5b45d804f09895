#pragma once

#include "QVObject.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>
#include <utility>

#include <nlohmann/json_fwd.hpp>

class Contact;
using ContactPtr = std::shared_ptr<Contact>;

// The states of a contact request as the service reports them: "waiting" from the moment the user
// adds the contact, "passed" once the contact has accepted.
inline constexpr QLatin1String QVStrContactStatusWaiting("waiting");
inline constexpr QLatin1String QVStrContactStatusPassed("passed");

// Another user of the sync service with whom the signed-in user shares tasks. Tasks, comments and
// assignments find their contact by e-mail (or by the service's user id); the contact table keeps
// the contacts, and the in-memory lists cache the accepted ones.
class Contact : public QVObject
{
public:
    Contact() = default;

    // A contact from its wire form; null for a missing or empty dictionary.
    static ContactPtr fromDictionary(const nlohmann::json &dict) { return QVObject::fromDictionary<Contact>(dict); }

    // The base keys, then "name", "email", "notes", "phone", "status", "user_id", "avatar_id",
    // "group_by" (texts; a value of another type reads as missing) and "birthday" (a wire
    // timestamp).
    bool initWithDictionay(const nlohmann::json &dict) override;
    // The base keys, then the keys above in that order; an unset text is written as null and an
    // unset birthday as 0. `groups` is never sent.
    nlohmann::json toDictionary() const override;
    // The JSON text of toDictionary().
    QString description() const override;

    bool isContact() const override { return true; }

    // Whether the contact has accepted (status "passed").
    bool isApproved() const;
    // "name (email)" when both are non-empty, the e-mail alone when the name is empty; a null
    // text (after the "[Assert]" line "Contact should has email") when the e-mail is empty.
    QString representedName() const;

    // The first contact of the list whose e-mail (user id) equals the given text exactly; null for
    // an empty text or when none does.
    static ContactPtr findContactByEmail(const QString &email, const QList<ContactPtr> &contacts);
    static ContactPtr findContactByUserId(const QString &userId, const QList<ContactPtr> &contacts);

    // The order of contact lists: by name, or by e-mail when the name is empty, compared as pinyin
    // text (Chinese characters read as their Latin transcription) without regard to case or
    // character width. Negative, 0 or positive.
    static int compareByDisplayName(const Contact &a, const Contact &b);
    // The list sorted by compareByDisplayName; contacts that compare equal keep their order.
    static QList<ContactPtr> sortedByDisplayName(QList<ContactPtr> contacts);
    // Two texts compared as pinyin text without regard to case or character width: each is
    // transcribed to Latin letters and the transcriptions are collated by letters first, accents
    // (the tone marks) second.
    static int compareAsPinyin(const QString &a, const QString &b);
    // A key of the text whose byte order (QByteArray's comparison) is the order of
    // compareAsPinyin: sorting by keys transcribes each text once, not at every comparison.
    static QByteArray pinyinSortKey(const QString &text);
    // The items sorted by the text `textOf` gives for each, as compareAsPinyin orders texts;
    // items of equal texts keep their order. Null entries are dropped.
    template <class T, class TextOf>
    static QList<std::shared_ptr<T>> sortedAsPinyin(QList<std::shared_ptr<T>> items, TextOf textOf)
    {
        items.removeAll(std::shared_ptr<T>());
        QList<std::pair<QByteArray, std::shared_ptr<T>>> keyed;
        keyed.reserve(items.size());
        for (const std::shared_ptr<T> &item : items)
            keyed.append({pinyinSortKey(textOf(*item)), item});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (qsizetype i = 0; i < keyed.size(); ++i)
            items[i] = keyed.at(i).second;
        return items;
    }

    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QVDate birthday() const { return m_birthday; }
    void setBirthday(const QVDate &birthday) { m_birthday = birthday; }
    QString email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { m_notes = notes; }
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone) { m_phone = phone; }
    QString groupBy() const { return m_groupBy; }
    void setGroupBy(const QString &groupBy) { m_groupBy = groupBy; }
    QString status() const { return m_status; }
    void setStatus(const QString &status) { m_status = status; }
    QString avatarId() const { return m_avatarId; }
    void setAvatarId(const QString &avatarId) { m_avatarId = avatarId; }
    // The contact's groups as one text; kept by the contact table only, never on the wire.
    QString groups() const { return m_groups; }
    void setGroups(const QString &groups) { m_groups = groups; }

private:
    QString m_userId;
    QString m_name;
    QVDate m_birthday;
    QString m_email;
    QString m_notes;
    QString m_phone;
    QString m_groupBy;
    QString m_status;
    QString m_avatarId;
    QString m_groups;
};
