#include "QVObject.h"

#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

bool QVObject::initWithDictionay(const json &dict)
{
    if (!dict.is_object() || dict.empty())
        return false;

    m_uuid = stringForKey(dict, "uuid");
    if (!isRepeater() && !isReminder())
        m_serialNo = unsignedLongLongForKey(dict, "usn").value_or(0);
    m_created = dateForKeyInMilliSeconds(dict, "created");
    m_updated = dateForKeyInMilliSeconds(dict, "updated");
    m_completed = dateForKeyInMilliSeconds(dict, "completed");
    m_archived = dateForKeyInMilliSeconds(dict, "archived");
    m_trashed = dateForKeyInMilliSeconds(dict, "trashed");
    m_deleted = dateForKeyInMilliSeconds(dict, "deleted");
    return true;
}

json QVObject::toDictionary() const
{
    json dict = json::object();
    if (!isRepeater() && !isReminder())
        dict["usn"] = m_serialNo;
    if (!m_uuid.isEmpty())
        dict["uuid"] = toStdString(m_uuid);
    if (m_created.isValid())
        setDateInMilliSeconds(dict, "created", m_created);
    if (m_updated.isValid())
        setDateInMilliSeconds(dict, "updated", m_updated);
    if (m_archived.isValid())
        setDateInMilliSeconds(dict, "archived", m_archived);
    if (m_deleted.isValid())
        setDateInMilliSeconds(dict, "deleted", m_deleted);
    if (isTask() || isSubTask() || isProject() || isGoal()) {
        setDateInMilliSeconds(dict, "completed", m_completed);
        setDateInMilliSeconds(dict, "trashed", m_trashed);
    }
    return dict;
}

bool QVObject::isBelongTo(const QVObject *) const
{
    return false;
}

QString QVObject::description() const
{
    return QStringLiteral("uuid:%1, usn:%2, created:%3, updated:%4, completed:%5, archived:%6, trashed:%7,deleted:%8, position:%9")
        .arg(m_uuid.isNull() ? QStringLiteral("(null)") : m_uuid, QString::number(m_serialNo),
             m_created.description(), m_updated.description(), m_completed.description(),
             m_archived.description(), m_trashed.description(), m_deleted.description(),
             QString::number(m_position));
}
