/*
 * Converts a goal to and from its JSON dictionary, decides which boxes list it, and restores it
 * from a pasteboard entry. In both directions the base class handles the shared keys first and the
 * goal's own keys follow. A pasteboard entry carries only the uuid, so reading one back looks the
 * goal up through the current QVEntityLookups, which also supplies the stored position in
 * reloadPosition.
 */
#include "Goal.h"

#include "Box.h"
#include "KWPasteboardTypes.h"
#include "QVEntityListConversion.h"
#include "QVEntityLookups.h"
#include "QVTypeChecked.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// "pos" as a signed 64-bit number, 0 when missing; the two extremes are pulled in by one.
qint64 positionForKey(const json &dict)
{
    const qint64 position = longLongForKey(dict, "pos").value_or(0);
    // Keeps one step free at each end, so adding or subtracting 1 from the result cannot overflow:
    // 9223372036854775807 is read as 9223372036854775806.
    return std::clamp(position, std::numeric_limits<qint64>::min() + 1, std::numeric_limits<qint64>::max() - 1);
}

} // namespace

bool Goal::initWithDictionay(const json &dict)
{
    // When the base class refuses the dictionary, the title, notes, grouping and position keep
    // their earlier values.
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_title = stringForKey(dict, "name");
    m_notes = stringForKey(dict, "notes");
    m_groupby = stringForKey(dict, "group_by");
    setPosition(positionForKey(dict));
    return true;
}

json Goal::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "name", m_title);
    setUnCheckedObject(dict, "notes", m_notes);
    setUnCheckedObject(dict, "group_by", m_groupby);
    dict["pos"] = position();
    return dict;
}

QString Goal::description() const
{
    return jsonText(toDictionary());
}

bool Goal::isEditable() const
{
    // The completed time is not tested, so a completed goal stays editable.
    return deleted().isNull() && trashed().isNull() && archived().isNull();
}

bool Goal::isBelongTo(const QVObject *owner) const
{
    if (!owner || !owner->isBox())
        return false;
    // static_cast makes no check at run time; the isBox test above is what permits it.
    const auto *box = static_cast<const Box *>(owner);
    const bool isDeleted = deleted().isValid();
    const bool isTrashed = trashed().isValid();
    const bool isCompleted = completed().isValid();
    const bool isArchived = archived().isValid();
    if (box->isBoxType(QVBoxTypeGoals))
        return !isTrashed && !isCompleted && !isArchived && !isDeleted;
    // Being trashed outranks being completed: a goal with both times set is listed here and not
    // under Completed.
    if (box->isBoxType(QVBoxTypeTrash))
        return isTrashed && !isDeleted;
    if (box->isBoxType(QVBoxTypeCompleted))
        return isCompleted && !isDeleted && !isTrashed && !isArchived;
    return false;
}

bool Goal::isEqual(const QVObject *other) const
{
    if (!other || !other->isGoal())
        return false;
    if (other == this)
        return true;
    // Two null uuids would compare equal as texts, so goals without a uuid match only themselves.
    return !uuid().isNull() && !other->uuid().isNull() && uuid() == other->uuid();
}

void Goal::reloadPosition()
{
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    setPosition(lookups ? lookups->positionForGoal(uuid()) : 0);
}

// ---- Pasteboard form ----

QStringList Goal::writableTypesForPasteboard() const
{
    return KWPasteboardTypes::typesForString();
}

QVariantMap Goal::pasteboardPropertyListForType(const QString &) const
{
    return KWPasteboardTypes::propertyListWithUUID(uuid());
}

QStringList Goal::readableTypesForPasteboard()
{
    return {KWPasteboardTypes::TypeText};
}

qint32 Goal::readingOptionsForType(const QString &)
{
    return KWPasteboardTypes::ReadingAsPropertyList;
}

GoalPtr Goal::fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &)
{
    const QString uuid = KWPasteboardTypes::itemFromPropertyList(propertyList).uuid;
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    // Without a uuid or a lookup source there is nothing to search, so the result is a null
    // pointer.
    if (uuid.isEmpty() || !lookups)
        return {};
    return lookups->findGoalById(uuid);
}
