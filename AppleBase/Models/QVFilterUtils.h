#pragma once

#include "QVDate.h"
#include "QVObject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// Helpers of saved filters and of the tag filter of task lists.
//
// Filter date tokens: "today", "tomorrow", "this_week", "next_week", "this_workday",
// "next_workday", "this_month", "next_month", or two day offsets from today joined by ":"
// ("-7:-1": the seven days before today, both ends included). A token names a half-open range
// [start, end) of local midnights, counted in calendar days (so a range keeps its midnights across
// a daylight-saving change). Weeks start on the given week-start day (1 Monday, 6 Saturday,
// 7 Sunday); work days are the Monday to Friday of that week. A token that is none of these
// names and holds no ":" names no range.

// The value of the text's leading integer: white space, an optional sign and decimal digits, the
// rest ignored; 0 without one. Saturates at the 32-bit range.
qint64 leadingIntegerValue(const QString &text);

// The range of a date token for weeks that start on `weekStartsOn`; none for an unknown token
// or a range beyond the calendar.
std::optional<std::pair<QVDate, QVDate>> filterDateRange(const QString &token, qint32 weekStartsOn);

// The first 19 characters of the date's UTC text, such as "2014-03-09 23:00:00"; null for none.
QString sqliteTimeString(const QVDate &date);

// A condition on one date column with its two values, to be bound in this order.
struct QVFilterDateClause
{
    QString condition;
    QString startText;   // sqliteTimeString of the range start; null for an unknown token
    QString endText;     // sqliteTimeString of the range end; null for an unknown token
};

// The date condition of a filter query: `condition` holds two "?" places, the lower bound first,
// each read by strftime('%s', ?) (for example " AND ZSTARTAT >= strftime('%s', ?) and ZSTARTAT <
// strftime('%s', ?)"); the two values are the range's ends as UTC texts. The texts are bound, never
// pasted. An unknown token binds two nulls, so the condition holds for no row (as the in-memory
// test matches no date for it). Weeks follow the account's week start (QVSettings).
QVFilterDateClause startAtAndEndAtClause(const QString &condition, const QString &token);
QVFilterDateClause startAtAndEndAtClause(const QString &condition, const QString &token, qint32 weekStartsOn);

// The entries of a list's tag filter: LS("filter_nothing"), LS("filter_untagged"), then the tag
// names the tasks among `items` use, most used first and, among equally used ones, the tag
// stored most recently first (tags without a stored record after those with one, then in order of
// first use). The created date of a name is that of the tag stored under it in the tag table of
// the signed-in user's database; `tagCreated` may give it instead (none without one).
QStringList getAvailableFilters(const QList<QVObjectPtr> &items);
QStringList getAvailableFilters(const QList<QVObjectPtr> &items,
                                const std::function<QVDate(const QString &)> &tagCreated);
