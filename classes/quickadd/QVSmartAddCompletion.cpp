/*
 * Finds the names that can complete a marker typed in the quick-add line. analyze looks for a
 * two-character marker, whose index in Markers selects the name list through namesOfType, and
 * returns the position that insertion later needs to leave out what is already typed. Nothing is
 * kept between calls; currentNames alone reads the store and the cached names.
 */
#include "QVSmartAddCompletion.h"

#include "QVDBTag.h"
#include "QVGlobalData.h"
#include "QVLocalizedString.h"
#include "Tag.h"

namespace QVSmartAddCompletion {

namespace {

// The index of a marker here is the `type` that namesOfType switches on, so both must keep the
// same order.
const QString Markers[] = {QStringLiteral(" ^"), QStringLiteral(" @"), QStringLiteral(" #"), QStringLiteral(" !"),
                           QStringLiteral(" &")};

const QStringList &namesOfType(const Names &names, int type)
{
    switch (type) {
    case 0: return names.dates;
    case 1: return names.contexts;
    case 2: return names.projects;
    case 3: return names.priorities;
    default: return names.tags;
    }
}

} // namespace

QStringList dateList(const QDate &today)
{
    static const char *const days[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    QStringList words{QVLocalizedString("today"), QVLocalizedString("tomorrow")};
    // The weekday's ordinal counted from Sunday = 1.
    const int w = today.dayOfWeek() % 7 + 1;
    // days counts from 0, so days[w % 7] is tomorrow and k = 1 the day after: on a Wednesday w is
    // 4 and the words run from friday to tuesday.
    for (int k = 1; k <= 5; ++k)
        words << QVLocalizedString(days[(w + k) % 7]);
    return words;
}

Names currentNames(const QDate &today)
{
    Names names;
    names.dates = dateList(today);
    names.contexts = QVGlobalData::sharedInstance().contextsName();
    names.projects = QVGlobalData::sharedInstance().projectsName();
    names.priorities = {QVLocalizedString("priority_low"), QVLocalizedString("priority_medium"),
                        QVLocalizedString("priority_high")};
    for (const TagPtr &tag : QVDBTag().findAll())
        names.tags << tag->title();
    return names;
}

std::optional<QString> withLeadingBlank(const QString &text)
{
    if (text.isEmpty() || !QStringLiteral("^@#!&").contains(text.front()))
        return std::nullopt;
    return QLatin1Char(' ') + text;
}

std::optional<Match> analyze(const QString &textUpToCaret, const Names &names)
{
    if (textUpToCaret.size() < 2)
        return std::nullopt;
    for (int i = 0; i + 2 <= textUpToCaret.size(); ++i) {
        for (int type = 0; type < 5; ++type) {
            if (QStringView(textUpToCaret).mid(i, 2) != Markers[type])
                continue;
            const QStringView typed = QStringView(textUpToCaret).mid(i + 2);
            QStringList candidates;
            for (const QString &name : namesOfType(names, type)) {
                if (name.startsWith(typed))
                    candidates << name;
            }
            // A marker without candidates does not end the search: in " #Home ^to" the project
            // rest "Home ^to" fits no such name, and the scan goes on to " ^", which offers today
            // and tomorrow.
            if (!candidates.isEmpty())
                return Match{i + 2, candidates};
        }
    }
    return std::nullopt;
}

QString insertion(const QString &entry, int caret, int propertyLocation)
{
    // With " ^to" typed, caret 4 and location 2, "tomorrow" loses two characters and "morrow " is
    // inserted.
    return entry.mid(std::max(0, caret - propertyLocation)) + QLatin1Char(' ');
}

int rowAbove(int row, int count)
{
    return (row < 1 ? count : row) - 1;
}

int rowBelow(int row, int count)
{
    return row + 1 >= count ? 0 : row + 1;
}

} // namespace QVSmartAddCompletion
