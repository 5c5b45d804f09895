/*
 * Moves a checklist line between its object, its wire dictionary and the pasteboard, where it
 * travels as a bare uuid. The base class handles the shared keys first in both directions, and a
 * dictionary it refuses ends the reading before any field here is touched. Position reloads and
 * pasteboard reads go through the current QVEntityLookups and give up quietly while there is none.
 */
#include "SubTask.h"

#include "KWPasteboardTypes.h"
#include "QVEntityLookups.h"
#include "QVTypeChecked.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// One value stays free at each end of the signed 64-bit range, so a position plus or minus one
// still fits.
constexpr qint64 kLowestPosition = -std::numeric_limits<qint64>::max();     // -(2^63 - 1)
constexpr qint64 kHighestPosition = std::numeric_limits<qint64>::max() - 1;  // 2^63 - 2

// The wire position: any number, clamped into the range positions may take; 0 when missing.
qint64 positionForKey(const json &dict, const char *key)
{
    const json *number = numberForKey(dict, key);
    if (!number)
        return 0;
    // An unsigned number may lie beyond the signed range: 2^63 cast straight to qint64 would come
    // out negative. Compared as unsigned first, it becomes 2^63 - 2.
    if (number->is_number_unsigned())
        return number->get<quint64>() > quint64(kHighestPosition) ? kHighestPosition : qint64(number->get<quint64>());
    return std::clamp(jsonNumberToLongLong(*number), kLowestPosition, kHighestPosition);
}

QString textOrNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

bool SubTask::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_taskId = stringForKey(dict, "task");
    const QString repeatNo = stringForKey(dict, "repeat_no");
    // No repeat number and an empty one both mean the task itself, so both are held as null.
    m_repeatNo = repeatNo.isEmpty() ? QString() : repeatNo;
    m_title = stringForKey(dict, "title");
    m_hidden = dateForKeyInMilliSeconds(dict, "hidden");
    setPosition(positionForKey(dict, "pos"));
    return true;
}

json SubTask::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "task", m_taskId);
    setUnCheckedObject(dict, "repeat_no", m_repeatNo);
    setUnCheckedObject(dict, "title", m_title);
    setDateInMilliSeconds(dict, "hidden", m_hidden);
    dict["pos"] = position();
    return dict;
}

SubTaskPtr SubTask::copy() const
{
    auto subtask = std::make_shared<SubTask>();
    subtask->setSpecVersion(specVersion());
    subtask->setUuid(uuid());
    subtask->m_taskId = m_taskId;
    subtask->m_repeatNo = m_repeatNo;
    subtask->m_title = m_title;
    subtask->setCreated(created());
    subtask->setUpdated(updated());
    subtask->setCompleted(completed());
    subtask->setArchived(archived());
    subtask->setDeleted(deleted());
    subtask->m_hidden = m_hidden;
    subtask->setPosition(position());
    // Comes after the setters above, so the marks taken from the source are not followed by marks
    // of the copying itself.
    subtask->copyFieldMarks(*this);
    return subtask;
}

bool SubTask::isEqual(const QVObject *other) const
{
    if (!other || !other->isSubTask())
        return false;
    const QString a = uuid();
    const QString b = other->uuid();
    // Null is tested apart because QString's == takes a null and an empty string as equal, while
    // here a null uuid matches only another null one.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

void SubTask::reloadPosition()
{
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    if (!lookups)
        return;
    setPosition(lookups->positionForSubtask(uuid()));
}

QString SubTask::description() const
{
    return QStringLiteral("taskId:%1, repeatNo:%2, title:%3, hidden:%4, %5")
        .arg(textOrNull(m_taskId), textOrNull(m_repeatNo), textOrNull(m_title), m_hidden.description(),
             QVObject::description());
}

// ---- Pasteboard form ----

QStringList SubTask::writableTypesForPasteboard() const
{
    return KWPasteboardTypes::typesForString();
}

QVariantMap SubTask::pasteboardPropertyListForType(const QString &) const
{
    return KWPasteboardTypes::propertyListWithUUID(uuid());
}

QStringList SubTask::readableTypesForPasteboard()
{
    return {KWPasteboardTypes::TypeUTF8PlainText};
}

qint32 SubTask::readingOptionsForType(const QString &)
{
    return KWPasteboardTypes::ReadingAsPropertyList;
}

SubTaskPtr SubTask::fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &)
{
    const QString uuid = KWPasteboardTypes::itemFromPropertyList(propertyList).uuid;
    const std::shared_ptr<const QVEntityLookups> lookups = QVEntityLookups::current();
    // Without a uuid there is nothing to look up, so the result is null just as when no lookups
    // are installed.
    if (uuid.isEmpty() || !lookups)
        return {};
    return lookups->findSubTaskById(uuid);
}
