#pragma once

#include <QLatin1String>
#include <QStringList>
#include <QtGlobal>

// How a list groups its rows. The owner record stores the grouping as its "group_by" text; 1 is
// not used, and "contact" (10) is read from old records only and shows ungrouped.
enum QVGroupType : qint64 {
    QVGroupTypeNone = 0,
    QVGroupTypeProject = 2,
    QVGroupTypeContext = 3,
    QVGroupTypePriority = 4,
    QVGroupTypeStartAt = 5,          // start time
    QVGroupTypeEndAt = 6,            // due date
    QVGroupTypeCompleteTime = 7,     // day of completion
    QVGroupTypeProjectStatus = 8,
    QVGroupTypeBox = 9,
    QVGroupTypeContact = 10,
    QVGroupTypeContacts = 11,
};

// The single key of an ungrouped list, and the key of an item whose group cannot be told.
inline constexpr QLatin1String QVNoGroupKey("__NO_GROUP__");

// The fixed, ordered group keys of every (list box type, grouping) pair. Keys are the localized
// texts of localization keys, project and context names as stored, or QVNoGroupKey. Two keys
// with the same text name one group; a list may therefore hold the same text twice (a project
// named like the text of "not_set"), and the first occurrence gives the group's place.
class QVTableGroups
{
public:
    // A new list with the keys of that pair, in display order. Box types are the list kinds of
    // QVBoxType (3 Today and the status-bar list, 4 Tomorrow, 11 one project, 14 one goal,
    // 16 one context, 22 search results, …). The project grouping reads the project names of the
    // user's database, the context and contact groupings the in-memory lists (QVCachedLists), and
    // the box grouping the Tomorrow setting. An unknown grouping gives the ungrouped form, after
    // an "[Assert]" line.
    static QStringList groupKeysForBox(qint32 boxType, qint64 groupType);

    // The stored "group_by" text and the grouping: "project" 2, "context" 3, "priority" 4,
    // "start_at" 5, "end_at" 6, "completed_at" 7, "status" 8, "box" 9, "contact" 10 (read only),
    // "contacts" 11; any other text reads as 0 (ungrouped), and 0, 1 and 10 write no text.
    static qint64 dbValueToGroupbyType(const QString &value);
    static QString groupTypeToDBValue(qint64 groupType);
    // The localized menu title of a grouping (none for 1, 10 and unknown types), and back: the
    // title of "groupby_none" stands for `defaultGroupType`, any other unknown title for 0.
    static QString groupTypeToMethodName(qint64 groupType);
    static qint64 methodNameToGroupType(const QString &title, qint64 defaultGroupType);
};
