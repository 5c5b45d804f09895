/*
 * Builds the ordered section keys of a grouped list and converts a grouping between its number,
 * its stored text and its localized menu title. groupKeysForBox picks a key builder by grouping,
 * and the builder varies its list by box type; the order of the append calls is the order of the
 * sections. The four conversions share one constant table and scan it from the top. No state is
 * kept between calls, so each call looks up its texts and names again and returns a new list.
 */
#include "QVTableGroups.h"

#include "Contact.h"
#include "QVCachedLists.h"
#include "QVEntityLookups.h"
#include "QVEnums.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVStringFormat.h"

namespace {

QString text(const char *key)
{
    return QVLocalizedString(key);
}

void appendTexts(QStringList &keys, std::initializer_list<const char *> localizationKeys)
{
    for (const char *key : localizationKeys)
        keys << text(key);
}

// Today and the list of one context lead with their do-it-now group.
void appendNowFirst(QStringList &keys, qint32 boxType)
{
    if (boxType == QVBoxTypeToday || boxType == QVBoxTypeContextList)
        keys << text(lskey_quorva_now);
}

QStringList projectKeys(qint32 boxType)
{
    QStringList keys;
    appendNowFirst(keys, boxType);
    // Holding the shared pointer in a local keeps these lookups alive until the names have been
    // read, whatever current() returns to a later caller.
    const std::shared_ptr<const QVEntityLookups> database = QVEntityLookups::current();
    // Without a database the names are left out, but the two fixed keys below are still added, so
    // the list is not empty.
    if (QVLogCheckError(database != nullptr))
        keys << database->projectNamesIncludeCompletedAndTrash();
    appendTexts(keys, {lskey_not_set, lskey_projects});
    return keys;
}

QStringList contextKeys(qint32 boxType)
{
    QStringList keys;
    appendNowFirst(keys, boxType);
    keys << QVCachedLists::installedContextsName();
    keys << text(lskey_not_set);
    return keys;
}

QStringList priorityKeys(qint32 boxType)
{
    QStringList keys;
    appendNowFirst(keys, boxType);
    appendTexts(keys, {lskey_priority_high, lskey_priority_medium, lskey_priority_low, lskey_not_set});
    return keys;
}

QStringList startTimeKeys(qint32 boxType)
{
    QStringList keys;
    // Today returns early because it needs neither later dates nor a repeat key. It also adds its
    // own do-it-now key, so running on into appendNowFirst would add that key a second time.
    if (boxType == QVBoxTypeToday) {
        appendTexts(keys, {lskey_quorva_now, lskey_groupby_time_before_today, lskey_groupby_all_day,
                           lskey_groupby_morning, lskey_groupby_afternoon});
        return keys;
    }
    // All items here fall on one day, so the keys are just the parts of that day.
    if (boxType == QVBoxTypeTomorrow) {
        appendTexts(keys, {lskey_groupby_all_day, lskey_groupby_morning, lskey_groupby_afternoon});
        return keys;
    }
    appendNowFirst(keys, boxType);
    appendTexts(keys, {lskey_groupby_time_before_today, lskey_groupby_time_today, lskey_groupby_time_tomorrow,
                       lskey_groupby_time_thisweek, lskey_groupby_time_nextweek, lskey_groupby_time_thismonth,
                       lskey_groupby_time_nextmonth});
    // The Scheduled box splits repeating items by cycle into four keys, while the other box types
    // that get here have one repeat key. Scheduled therefore has 7 + 4 = 11 keys, and a context
    // list has do-it-now + 7 + 1 = 9.
    if (boxType == QVBoxTypeScheduled)
        appendTexts(keys, {lskey_groupby_time_daily, lskey_groupby_time_weekly, lskey_groupby_time_monthly,
                           lskey_groupby_time_yearly});
    else
        keys << text(lskey_repeat);
    return keys;
}

QStringList dueDateKeys(qint32 boxType)
{
    QStringList keys;
    appendNowFirst(keys, boxType);
    // These nine keys are the same for every box type; Today and a context list have ten, with
    // do-it-now in front.
    appendTexts(keys, {lskey_groupby_overdue, lskey_groupby_due_today, lskey_groupby_due_tomorrow,
                       lskey_groupby_due_this_week, lskey_groupby_due_next_week, lskey_groupby_due_this_month,
                       lskey_groupby_due_next_month_and_later, lskey_groupby_no_deadline, lskey_repeat});
    return keys;
}

QStringList boxKeys(qint32 boxType)
{
    QStringList keys;
    appendNowFirst(keys, boxType);
    appendTexts(keys, {lskey_inbox, lskey_today, lskey_next});
    // The Tomorrow key is left out while that box is hidden, except in search results, which keep
    // it whatever the setting. It has to be added here to stand between next and scheduled.
    if (!QVCachedLists::installedTomorrowHidden() || boxType == QVBoxTypeSearchResults)
        keys << text(lskey_tomorrow);
    appendTexts(keys, {lskey_scheduled, lskey_someday, lskey_waiting});
    // The endings depend on what a list can hold beyond the common boxes. With Tomorrow shown, a
    // goal list has 3 + 1 + 3 + 4 = 11 keys; a box type without a case ends at waiting.
    switch (boxType) {
    case QVBoxTypeProjectList:
        appendTexts(keys, {lskey_repeat, lskey_completed});
        break;
    case QVBoxTypeGoalList:
        appendTexts(keys, {lskey_repeat, lskey_active_projects, lskey_inactive_projects, lskey_completed});
        break;
    case QVBoxTypeContextList:
        keys << text(lskey_repeat);
        break;
    case QVBoxTypeSearchResults:
        appendTexts(keys, {lskey_projects, lskey_completed, lskey_archived, lskey_trash});
        break;
    default:
        break;
    }
    return keys;
}

QStringList contactKeys()
{
    QStringList keys;
    // The table text holds an Objective-C placeholder for the contact's name.
    const QString format = text(lskey_groupby_sent_to_formatter);
    for (const ContactPtr &contact : QVCachedLists::installedContacts()) {
        // A null contact is logged and skipped, so one bad entry does not cost the other contacts
        // their keys.
        if (!QVLogProcessErrorContinue(contact != nullptr))
            continue;
        keys << QVStringWithFormat(format, {contact->representedName()});
    }
    appendTexts(keys, {lskey_groupby_waiting_sent_to_others, lskey_groupby_waiting_mine});
    return keys;
}

struct GroupTypeName
{
    qint64 type;
    const char *dbValue;
    // Null marks a grouping that can be read from its stored text but is neither written nor given
    // a title. The three conversions that use titles or write the text must test it.
    const char *titleKey;
};

// The groupings with a stored text; "contact" has no menu title and is never written.
constexpr GroupTypeName kGroupTypeNames[] = {
    {QVGroupTypeProject, "project", lskey_project},
    {QVGroupTypeContext, "context", lskey_context},
    {QVGroupTypePriority, "priority", lskey_priority},
    {QVGroupTypeStartAt, "start_at", lskey_groupby_start_at},
    {QVGroupTypeEndAt, "end_at", lskey_groupby_end_at},
    {QVGroupTypeCompleteTime, "completed_at", lskey_groupby_completed_at},
    {QVGroupTypeProjectStatus, "status", lskey_groupby_status},
    {QVGroupTypeBox, "box", lskey_box},
    {QVGroupTypeContact, "contact", nullptr},
    {QVGroupTypeContacts, "contacts", lskey_groupby_contacts},
};

} // namespace

// The match is exact and case-sensitive. Unlike the other conversions it ignores titleKey, which
// is how "contact" still reads as 10. An empty text matches no row and gives 0.
qint64 QVTableGroups::dbValueToGroupbyType(const QString &value)
{
    for (const GroupTypeName &name : kGroupTypeNames) {
        if (value == QLatin1String(name.dbValue))
            return name.type;
    }
    return QVGroupTypeNone;
}

// For a grouping with a title this undoes dbValueToGroupbyType: 5 gives "start_at", which reads
// back as 5. 10 gives a null string, which reads back as 0.
QString QVTableGroups::groupTypeToDBValue(qint64 groupType)
{
    for (const GroupTypeName &name : kGroupTypeNames) {
        if (name.type == groupType && name.titleKey)
            return QString::fromLatin1(name.dbValue);
    }
    return QString();
}

QString QVTableGroups::groupTypeToMethodName(qint64 groupType)
{
    // The ungrouped form has no row in the table, so its title is handled before the scan.
    if (groupType == QVGroupTypeNone)
        return text(lskey_groupby_none);
    for (const GroupTypeName &name : kGroupTypeNames) {
        if (name.type == groupType && name.titleKey)
            return text(name.titleKey);
    }
    return QString();
}

// Titles are compared as localized texts, so a title must come from the same language that is in
// use during this call. If two rows had the same text, the earlier row would win.
qint64 QVTableGroups::methodNameToGroupType(const QString &title, qint64 defaultGroupType)
{
    if (title == text(lskey_groupby_none))
        return defaultGroupType;
    for (const GroupTypeName &name : kGroupTypeNames) {
        if (name.titleKey && title == text(name.titleKey))
            return name.type;
    }
    return QVGroupTypeNone;
}

QStringList QVTableGroups::groupKeysForBox(qint32 boxType, qint64 groupType)
{
    switch (groupType) {
    case QVGroupTypeNone:
    // A plain number, because the enum has no name for 1. It shares the single-key result with
    // "contact", so old records with that text show ungrouped without reaching the assertion
    // below.
    case 1:
    case QVGroupTypeContact:
        return {QVNoGroupKey};
    case QVGroupTypeProject:
        return projectKeys(boxType);
    case QVGroupTypeContext:
        return contextKeys(boxType);
    case QVGroupTypePriority:
        return priorityKeys(boxType);
    case QVGroupTypeStartAt:
        return startTimeKeys(boxType);
    case QVGroupTypeEndAt:
        return dueDateKeys(boxType);
    case QVGroupTypeCompleteTime:
        return {text(lskey_groupby_time_today)};
    case QVGroupTypeProjectStatus:
        return {text(lskey_active_projects), text(lskey_inactive_projects)};
    case QVGroupTypeBox:
        return boxKeys(boxType);
    case QVGroupTypeContacts:
        return contactKeys();
    default:
        QVLogAssert(QStringLiteral("unknown group type %1 of box type %2")
                        .arg(QString::number(groupType), QString::number(boxType)));
        return {QVNoGroupKey};
    }
}
