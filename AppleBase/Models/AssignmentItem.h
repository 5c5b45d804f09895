#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class AssignmentItem;
using AssignmentItemPtr = std::shared_ptr<AssignmentItem>;

// One assignee of a sent task: the contact's user id at the service and e-mail. A plain record
// carried inside a task's assignment, without identity of its own.
class AssignmentItem
{
public:
    AssignmentItem() = default;
    AssignmentItem(const QString &userId, const QString &email) : m_userId(userId), m_email(email) {}

    // An item from its dictionary form; null when the value is not a dictionary.
    static AssignmentItemPtr fromDictionary(const nlohmann::json &dict);

    // Reads "user_id" and "email" (texts; a value of another type reads as missing); false,
    // nothing read, for a value that is not a dictionary.
    bool initWithDictionay(const nlohmann::json &dict);
    // {"email": email or null, "user_id": user id or null}.
    nlohmann::json toDictionary() const;
    AssignmentItemPtr copy() const;
    // The JSON text of toDictionary().
    QString description() const;

    // Items for contact texts in the form of Contact::representedName ("name (email)" or the
    // e-mail alone), in order. Each text is split at every "(" and ")": one part is taken whole,
    // two parts give the second, more give the one before the last. A candidate that is not a
    // valid e-mail address is skipped after the "[Assert]" line "Invalid email from represented
    // contact string"; one that names no stored contact (by e-mail, in the contact table of the
    // signed-in user's database) is skipped silently. A found contact gives an item with its user
    // id and the candidate e-mail.
    static QList<AssignmentItemPtr> itemsFromContactStrings(const QStringList &contactStrings);

    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    QString email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }

private:
    QString m_userId;
    QString m_email;
};
