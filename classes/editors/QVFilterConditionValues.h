#pragma once

#include "FilterCondition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The kinds of condition a saved filter's edit sheet offers, one row each, in this order.
enum QVFilterConditionType : qint32 {
    QVFilterConditionStatus = 0,
    QVFilterConditionPriority = 1,
    QVFilterConditionStartAt = 2,
    QVFilterConditionEndAt = 3,
    QVFilterConditionContext = 4,
    QVFilterConditionProject = 5,
    QVFilterConditionTag = 6,
    QVFilterConditionFrom = 7,
    QVFilterConditionTo = 8,
};
inline constexpr qint32 QVFilterConditionTypeCount = 9;

// One entry of a condition row: the text the row shows and the value the filter stores for it
// (a status word, a priority number, a context or project uuid, a tag name, an e-mail; "<null>"
// for "none"). Entries are told apart by their value, so two contexts of one name stay two.
struct QVFilterChoice
{
    QString text;
    QString value;

    friend bool operator==(const QVFilterChoice &, const QVFilterChoice &) = default;
};
using QVFilterChoices = QList<QVFilterChoice>;

// What the rows offer besides their fixed choices: the live contexts and open projects (name,
// uuid), the tag names and the contacts ("name(e-mail)", e-mail).
struct QVFilterChoiceSource
{
    QVFilterChoices contexts;
    QVFilterChoices projects;
    QStringList tags;
    QVFilterChoices contacts;

    // From the cached lists of the signed-in user and the current database.
    static QVFilterChoiceSource fromStore();
};

// The conversions between a stored FilterCondition and the entries its rows show, and the fixed
// choices of the sheet (date tokens, grouping, sort keys). Pure: no widget, no database.
namespace QVFilterConditionValues {

bool isDateType(qint32 type);
bool isContactType(qint32 type);
// The localized title of a condition type.
QString typeTitle(qint32 type);
// The choices of a list or contact row, in the order they are offered.
QVFilterChoices choicesForType(qint32 type, const QVFilterChoiceSource &source);
// The shown text of an entry the lists do not know (a deleted context, a contact gone).
QString unknownText(qint32 type, const QString &value);

// Whether the condition holds a part for the type (a row is opened for each one that does).
bool hasPart(const FilterCondition &condition, qint32 type);
// Stored → shown: the entries of a list or contact row for the condition's part of that type.
// Values the source does not know are kept as entries shown as unknown.
QVFilterChoices entriesFromCondition(qint32 type, const FilterCondition &condition, const QVFilterChoiceSource &source);
// Shown → stored: writes the entries of a list or contact row into the condition's part of
// that type (no entries: the part stays unset). Contact rows also set their include flag.
void writeEntries(qint32 type, const QVFilterChoices &entries, bool include, FilterCondition &condition);

// ---- Dates ----
// The eight date tokens, then "days_from_now" (the day range), in the order of the row's popup.
QStringList dateTokens();
inline const QString &dayRangeToken()
{
    static const QString token = QStringLiteral("days_from_now");
    return token;
}
QString dateTokenTitle(const QString &token);
// A stored date value: a token, or a day range "first:last".
bool isDayRange(const QString &value);
// The day range of two typed fields: both trimmed and whole numbers (a sign allowed), else none.
std::optional<QString> dayRange(const QString &first, const QString &last);
QString storedDate(const FilterCondition &condition, qint32 type);
void setStoredDate(FilterCondition &condition, qint32 type, const QString &value);

// ---- Grouping and order ----
// "start_at", "end_at", "priority", "project", "context" (the group-by popup shows "not_set" first).
QStringList groupKeys();
// "start_at", "end_at", "priority".
QStringList sortKeys();
QString orderText(const QString &sortKey, bool ascending);
// The sort key and direction of a stored order (no direction part reads as ascending).
std::pair<QString, bool> parseOrder(const QString &order);

} // namespace QVFilterConditionValues
