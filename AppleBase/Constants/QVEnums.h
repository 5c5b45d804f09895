#pragma once

#include <QLatin1String>
#include <QString>
#include <QtGlobal>

// The small enumerations of the system with the strings the sync service, the database text
// columns and the operation log use for them. All conversions compare exactly (case-sensitive,
// no trimming).

// ---- Box type ----------------------------------------------------------------------------------
// A task's box is computed from its state, never stored. The list model also passes list kinds
// where a box type is expected; those numbers have no wire string.
enum QVBoxType : quint32 {
    QVBoxTypeNone = 0,        // no box; also what an unrecognised string reads as
    QVBoxTypeInbox = 2,
    QVBoxTypeToday = 3,
    QVBoxTypeTomorrow = 4,
    QVBoxTypeNext = 5,
    QVBoxTypeScheduled = 6,
    QVBoxTypeSomeday = 7,
    QVBoxTypeWaiting = 8,
    QVBoxTypeCompleted = 9,
    QVBoxTypeTrash = 10,
    QVBoxTypeProjects = 12,   // the projects list of the sidebar
    QVBoxTypeUser = 13,       // a user-made list: the type of every saved filter
    QVBoxTypeGoals = 15,
    QVBoxTypeContexts = 17,
    QVBoxTypeFilters = 19,

    // List kinds of the list model (no wire string).
    QVBoxTypeStatusItemList = 3,
    QVBoxTypeProjectList = 11,
    QVBoxTypeFilterList = 13,
    QVBoxTypeGoalList = 14,
    QVBoxTypeContextList = 16,
    QVBoxTypeContactList = 20,
    QVBoxTypeSearchResults = 22,
    QVBoxTypeDailyPlan = 23,
};

inline constexpr QLatin1String QVStrBoxInbox("inbox");
inline constexpr QLatin1String QVStrBoxToday("today");
inline constexpr QLatin1String QVStrBoxTomorrow("tomorrow");
inline constexpr QLatin1String QVStrBoxNext("next");
inline constexpr QLatin1String QVStrBoxScheduled("scheduled");
inline constexpr QLatin1String QVStrBoxSomeday("someday");
inline constexpr QLatin1String QVStrBoxWaiting("waiting");
inline constexpr QLatin1String QVStrBoxCompleted("completed");
inline constexpr QLatin1String QVStrBoxTrash("trash");
inline constexpr QLatin1String QVStrBoxProjects("projects");
inline constexpr QLatin1String QVStrBoxUser("user");
inline constexpr QLatin1String QVStrBoxGoals("goals");
inline constexpr QLatin1String QVStrBoxContexts("contexts");
inline constexpr QLatin1String QVStrBoxFilters("filters");

// Unrecognised text or a null text gives QVBoxTypeNone.
QVBoxType boxTypeStrToEnum(const QString &text);
// The wire string, or a null QString for a number without one (1, 11, 14, 16, 18, 20, …).
QString boxTypeEnumToStr(QVBoxType type);
// Today, Tomorrow and Scheduled: the boxes whose tasks are placed by their start date.
bool isTimeBox(QVBoxType type);

// ---- Task attribute (wire key "attribute") -----------------------------------------------------
enum QVTaskAttribute : quint32 {
    QVTaskAttributeNone = 0,   // unrecognised
    QVTaskAttributeInbox = 1,
    QVTaskAttributeNext = 2,
    QVTaskAttributePlan = 3,
    QVTaskAttributeNoPlan = 4,
    QVTaskAttributeWaiting = 5,
};

inline constexpr QLatin1String QVStrTaskAttrInbox("inbox");
inline constexpr QLatin1String QVStrTaskAttrNext("next");
inline constexpr QLatin1String QVStrTaskAttrPlan("plan");
inline constexpr QLatin1String QVStrTaskAttrNoPlan("noplan");
inline constexpr QLatin1String QVStrTaskAttrWaiting("waiting");

// A null QString outside 1 to 5.
QString taskAttrEnumToStr(QVTaskAttribute attribute);
// "someday" also reads as QVTaskAttributeNoPlan (it is never written). Unrecognised or null
// text gives QVTaskAttributeNone.
QVTaskAttribute taskAttrStrToEnum(const QString &text);

// ---- Project status ----------------------------------------------------------------------------
enum QVProjectStatus : qint32 {
    QVProjectStatusActive = 10,
    QVProjectStatusInactive = 11,
};

inline constexpr QLatin1String QVStrProjectActive("active");
inline constexpr QLatin1String QVStrProjectInactive("inactive");

// "active" or "inactive"; any other number is logged as an assertion and written as "active".
QString projectStatusEnumToStr(QVProjectStatus status);
// A null text reads as active; any other unknown text is logged as an assertion and reads as
// active too.
QVProjectStatus projectStatusStrToEnum(const QString &text);

// ---- Priority (signed 64-bit; titles and colours: QVDefines) ------------------------------------
enum QVPriority : qint64 {
    QVPriorityNone = 0,
    QVPriorityLow = 1,
    QVPriorityMedium = 2,
    QVPriorityHigh = 3,
};

// ---- Assignments -------------------------------------------------------------------------------
// The older database marks an assignment that completes by itself with the text "ACAAC".
inline constexpr QLatin1String QVStrAssignmentAutoComplete("ACAAC");
bool assignmentAutoCompleteStr2BOOL(const QString &text);

// ---- Week of the month: keys of the ordinal phrases and choices of the repeat editor -----------
inline constexpr QLatin1String QVStrFirst("first");
inline constexpr QLatin1String QVStrSecond("second");
inline constexpr QLatin1String QVStrThird("third");
inline constexpr QLatin1String QVStrFourth("fourth");
inline constexpr QLatin1String QVStrTheLast("the_last");

// ---- Weekdays: localization keys of the weekday names ------------------------------------------
inline constexpr QLatin1String QVStrMon("mon");
inline constexpr QLatin1String QVStrTue("tue");
inline constexpr QLatin1String QVStrWed("wed");
inline constexpr QLatin1String QVStrThu("thu");
inline constexpr QLatin1String QVStrFri("fri");
inline constexpr QLatin1String QVStrSat("sat");
inline constexpr QLatin1String QVStrSun("sun");

inline constexpr QLatin1String QVStrMonday("monday");
inline constexpr QLatin1String QVStrTuesday("tuesday");
inline constexpr QLatin1String QVStrWednesday("wednesday");
inline constexpr QLatin1String QVStrThursday("thursday");
inline constexpr QLatin1String QVStrFriday("friday");
inline constexpr QLatin1String QVStrSaturday("saturday");
inline constexpr QLatin1String QVStrSunday("sunday");
