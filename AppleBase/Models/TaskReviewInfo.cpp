/*
 * Takes a snapshot of a task for a day's review, and carries it to and from JSON. A snapshot comes
 * either from a live task or from a dictionary, and holds its own values, so later changes to the
 * task do not reach it. Equality and hash look at the identity alone: two snapshots of one task
 * with different times or durations count as equal.
 */
#include "TaskReviewInfo.h"

#include "QVEnums.h"
#include "QVTypeChecked.h"
#include "Task.h"

#include <QHash>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

QString textOrNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

TaskReviewInfoPtr TaskReviewInfo::copyDataFromTask(const Task &task)
{
    auto info = std::make_shared<TaskReviewInfo>();
    info->m_uuid = task.uuid();
    info->m_repeatNo = task.repeatNo();
    info->m_completed = task.completed();
    info->m_trashed = task.trashed();
    info->m_archived = task.archived();
    info->m_deleted = task.deleted();
    info->m_spentTime = qint64(task.spentTime());
    info->m_estimatedTime = qint64(task.estimatedTime());
    // Relies on m_completed having been copied above. An open task outside the Today box gives
    // true; the same task once completed gives false, whichever box it is in.
    info->m_deferred = task.getBoxType(false) != QVBoxTypeToday && info->m_completed.isNull();
    return info;
}

TaskReviewInfoPtr TaskReviewInfo::fromDictionary(const json &dict)
{
    auto info = std::make_shared<TaskReviewInfo>();
    if (!info->initWithDictionay(dict))
        return nullptr;
    return info;
}

bool TaskReviewInfo::initWithDictionay(const json &dict)
{
    // The one case that fails, and it leaves the members as they were. With an object, each field
    // is overwritten, so a missing duration resets to 0 and does not keep an earlier value.
    if (!dict.is_object())
        return false;
    m_uuid = stringForKey(dict, "uuid");
    m_repeatNo = stringForKey(dict, "repeat_no");
    m_completed = dateForKeyInMilliSeconds(dict, "completed");
    m_trashed = dateForKeyInMilliSeconds(dict, "trashed");
    m_archived = dateForKeyInMilliSeconds(dict, "archived");
    m_deleted = dateForKeyInMilliSeconds(dict, "deleted");
    m_spentTime = longLongForKey(dict, "spent_time").value_or(0);
    m_estimatedTime = longLongForKey(dict, "estimated_time").value_or(0);
    m_deferred = BOOLForKey(dict, "deferred");
    return true;
}

json TaskReviewInfo::toDictionary() const
{
    json dict = json::object();
    setUnCheckedObject(dict, "uuid", m_uuid);
    setUnCheckedObject(dict, "repeat_no", m_repeatNo);
    setDateInMilliSeconds(dict, "completed", m_completed);
    setDateInMilliSeconds(dict, "trashed", m_trashed);
    setDateInMilliSeconds(dict, "archived", m_archived);
    setDateInMilliSeconds(dict, "deleted", m_deleted);
    dict["spent_time"] = m_spentTime;
    dict["estimated_time"] = m_estimatedTime;
    dict["deferred"] = m_deferred;
    return dict;
}

bool TaskReviewInfo::isEqual(const TaskReviewInfo &other) const
{
    // A snapshot without a uuid equals nothing, itself included, so two blank records are never
    // taken for the same task.
    if (m_uuid.isEmpty() || m_uuid != other.m_uuid)
        return false;
    // Null and "" both name the task itself, so they match each other but not a numbered instance.
    if (m_repeatNo.isEmpty())
        return other.m_repeatNo.isEmpty();
    return m_repeatNo == other.m_repeatNo;
}

// Must stay in step with isEqual: uuid "A" with a null or an empty repeat number hashes "A", and
// with repeat number "3" it hashes "A 3". Adding a state field here would give equal snapshots
// different hashes.
size_t TaskReviewInfo::hash() const
{
    QString key = m_uuid;
    if (!m_repeatNo.isEmpty())
        key += QLatin1Char(' ') + m_repeatNo;
    return qHash(key);
}

QString TaskReviewInfo::description() const
{
    // An unset text shows as "(null)", which tells it apart from an empty one; deferred is printed
    // as 1 or 0.
    return QStringLiteral("uuid=%1,repeatNo=%2,completed=%3,trashed=%4,archived=%5,deleted=%6,spentTime=%7, "
                          "estimatedTime=%8 deffered = %9")
        .arg(textOrNull(m_uuid), textOrNull(m_repeatNo), m_completed.description(), m_trashed.description(),
             m_archived.description(), m_deleted.description(), QString::number(m_spentTime),
             QString::number(m_estimatedTime), QString::number(m_deferred ? 1 : 0));
}
