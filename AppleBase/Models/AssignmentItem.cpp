/*
 * Reads and writes one assignee as a two-key dictionary, and makes assignees out of contact texts.
 * itemsFromContactStrings takes each text through three steps: cut out the e-mail, check its form,
 * find the contact through the current lookups. A text that fails a step gives no item, so
 * positions in the result need not match positions in the input.
 */
#include "AssignmentItem.h"

#include "Contact.h"
#include "QVEntityListConversion.h"
#include "QVEntityLookups.h"
#include "QVLog.h"
#include "QVStringHelpers.h"
#include "QVTypeChecked.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

using nlohmann::json;

AssignmentItemPtr AssignmentItem::fromDictionary(const json &dict)
{
    auto item = std::make_shared<AssignmentItem>();
    if (!item->initWithDictionay(dict))
        return {};
    return item;
}

bool AssignmentItem::initWithDictionay(const json &dict)
{
    if (!dict.is_object())
        return false;
    m_userId = stringForKey(dict, "user_id");
    m_email = stringForKey(dict, "email");
    return true;
}

json AssignmentItem::toDictionary() const
{
    json dict = json::object();
    setUnCheckedObject(dict, "email", m_email);
    setUnCheckedObject(dict, "user_id", m_userId);
    return dict;
}

AssignmentItemPtr AssignmentItem::copy() const
{
    return std::make_shared<AssignmentItem>(*this);
}

QString AssignmentItem::description() const
{
    return jsonText(toDictionary());
}

QList<AssignmentItemPtr> AssignmentItem::itemsFromContactStrings(const QStringList &contactStrings)
{
    static const QRegularExpression parentheses(QStringLiteral("[()]"));
    QList<AssignmentItemPtr> items;
    // Fetched once, so the whole list is resolved against one lookup object. It may be null; then
    // no contact is found and the result is empty.
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    for (const QString &text : contactStrings) {
        const QStringList parts = text.split(parentheses);
        QString candidate;
        if (parts.isEmpty())
            continue;
        // With E for an e-mail, "Ann (E)" splits into "Ann ", "E" and an empty last part: three
        // parts, and the one before the last is E. "Ann (Home) (E)" gives five parts, and index 3
        // is again E, so parentheses inside the name do no harm. Two parts come from a single
        // parenthesis, as in "Ann (E".
        if (parts.size() == 1)
            candidate = parts.at(0);
        else if (parts.size() == 2)
            candidate = parts.at(1);
        else
            candidate = parts.at(parts.size() - 2);

        if (!isVaildEmail(candidate)) {
            QVLogAssert(QStringLiteral("Invalid email from represented contact string"));
            continue;
        }
        const ContactPtr contact = lookups ? lookups->findContactByEmail(candidate) : ContactPtr();
        if (!contact)
            continue;
        items << std::make_shared<AssignmentItem>(contact->userId(), candidate);
    }
    return items;
}
