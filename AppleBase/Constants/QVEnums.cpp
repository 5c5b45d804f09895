/*
 * Converts enumeration values to and from the strings they are stored and sent as. Box types and
 * task attributes go through one constant table each, where the same entry serves both reading and
 * writing; project statuses use plain branches that log unknown input and fall back to active. The
 * functions share no mutable state and can be called in any order.
 */
#include "QVEnums.h"

#include "QVLog.h"

#include <array>
#include <utility>

namespace {

// Box types with a wire string, in the order the strings are tested when reading.
constexpr std::array<std::pair<QVBoxType, QLatin1String>, 14> kBoxStrings{{
    {QVBoxTypeInbox, QVStrBoxInbox},
    {QVBoxTypeToday, QVStrBoxToday},
    {QVBoxTypeTomorrow, QVStrBoxTomorrow},
    {QVBoxTypeNext, QVStrBoxNext},
    {QVBoxTypeScheduled, QVStrBoxScheduled},
    {QVBoxTypeSomeday, QVStrBoxSomeday},
    {QVBoxTypeWaiting, QVStrBoxWaiting},
    {QVBoxTypeCompleted, QVStrBoxCompleted},
    {QVBoxTypeTrash, QVStrBoxTrash},
    {QVBoxTypeProjects, QVStrBoxProjects},
    {QVBoxTypeUser, QVStrBoxUser},
    {QVBoxTypeGoals, QVStrBoxGoals},
    {QVBoxTypeContexts, QVStrBoxContexts},
    {QVBoxTypeFilters, QVStrBoxFilters},
}};

// Some of these strings are box strings too, under other numbers: "next" is 2 here but 5 as a box
// type, so a value must go back through its own enumeration's converter.
constexpr std::array<std::pair<QVTaskAttribute, QLatin1String>, 5> kTaskAttrStrings{{
    {QVTaskAttributeInbox, QVStrTaskAttrInbox},
    {QVTaskAttributeNext, QVStrTaskAttrNext},
    {QVTaskAttributePlan, QVStrTaskAttrPlan},
    {QVTaskAttributeNoPlan, QVStrTaskAttrNoPlan},
    {QVTaskAttributeWaiting, QVStrTaskAttrWaiting},
}};

// Read as "noplan", never written.
constexpr QLatin1String kTaskAttrSomeday("someday");

} // namespace

QVBoxType boxTypeStrToEnum(const QString &text)
{
    for (const auto &[type, string] : kBoxStrings) {
        if (text == string)
            return type;
    }
    return QVBoxTypeNone;
}

QString boxTypeEnumToStr(QVBoxType type)
{
    // The match is on the number alone, so a list kind sharing one with a box gets that box's
    // string: QVBoxTypeFilterList is 13 and gives "user".
    for (const auto &[candidate, string] : kBoxStrings) {
        if (candidate == type)
            return string;
    }
    return QString();
}

bool isTimeBox(QVBoxType type)
{
    return type == QVBoxTypeToday || type == QVBoxTypeTomorrow || type == QVBoxTypeScheduled;
}

QString taskAttrEnumToStr(QVTaskAttribute attribute)
{
    for (const auto &[candidate, string] : kTaskAttrStrings) {
        if (candidate == attribute)
            return string;
    }
    return QString();
}

QVTaskAttribute taskAttrStrToEnum(const QString &text)
{
    // Tested apart from the table, which also serves writing: "someday" becomes
    // QVTaskAttributeNoPlan and is written back as "noplan".
    if (text == kTaskAttrSomeday)
        return QVTaskAttributeNoPlan;
    for (const auto &[attribute, string] : kTaskAttrStrings) {
        if (text == string)
            return attribute;
    }
    return QVTaskAttributeNone;
}

QString projectStatusEnumToStr(QVProjectStatus status)
{
    // There is no default label: a number outside the enumerators, such as 12, leaves the switch
    // and reaches the log call below.
    switch (status) {
    case QVProjectStatusActive:
        return QVStrProjectActive;
    case QVProjectStatusInactive:
        return QVStrProjectInactive;
    }
    QVLogAssert(QStringLiteral("unknown project status %1, written as active").arg(qint32(status)));
    return QVStrProjectActive;
}

QVProjectStatus projectStatusStrToEnum(const QString &text)
{
    // Only a null text is quietly active; an empty but non-null one fails both comparisons and is
    // logged.
    if (text.isNull() || text == QVStrProjectActive)
        return QVProjectStatusActive;
    if (text == QVStrProjectInactive)
        return QVProjectStatusInactive;
    QVLogAssert(QStringLiteral("unknown project status \"%1\", read as active").arg(text));
    return QVProjectStatusActive;
}

bool assignmentAutoCompleteStr2BOOL(const QString &text)
{
    return text == QVStrAssignmentAutoComplete;
}
