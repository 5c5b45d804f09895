/*
 * Reads and writes the base part of an entity's dictionary form and gives its log text. Reading
 * gathers the raw values into BaseValues and passes them to initWithBaseValues, which is the one
 * place that converts them. The manual position is not part of this form in either direction,
 * though the log text shows it.
 */
#include "QVObject.h"

#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

bool QVObject::initWithDictionay(const json &dict)
{
    if (!dict.is_object() || dict.empty())
        return false;

    const auto value = [&dict](const char *key) { return QVWireValue::of(objectForKey(dict, key)); };
    // The values are matched to the BaseValues members by position, so this order must follow the
    // struct's declaration.
    initWithBaseValues({value("uuid"), value("usn"), value("created"), value("updated"), value("completed"),
                        value("archived"), value("trashed"), value("deleted")});
    return true;
}

// Assigns the members directly instead of through the setters, so filling an object marks no field
// as changed.
void QVObject::initWithBaseValues(const BaseValues &values)
{
    m_uuid = stringOfValue(values.uuid);
    // Repeaters and reminders carry no serial number here, and toDictionary leaves it out for them
    // too; a missing one on other kinds becomes 0.
    if (!isRepeater() && !isReminder())
        m_serialNo = unsignedLongLongOfValue(values.usn).value_or(0);
    m_created = dateInMilliSecondsOfValue(values.created);
    m_updated = dateInMilliSecondsOfValue(values.updated);
    m_completed = dateInMilliSecondsOfValue(values.completed);
    m_archived = dateInMilliSecondsOfValue(values.archived);
    m_trashed = dateInMilliSecondsOfValue(values.trashed);
    m_deleted = dateInMilliSecondsOfValue(values.deleted);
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
    // For these kinds both times are passed on even when unset, unlike the dates above; other
    // kinds never write them.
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
    // One arg call with all the texts replaces the markers in a single pass, so a percent sign
    // inside the uuid cannot be taken for a marker.
    return QStringLiteral("uuid:%1, usn:%2, created:%3, updated:%4, completed:%5, archived:%6, trashed:%7,deleted:%8, position:%9")
        .arg(m_uuid.isNull() ? QStringLiteral("(null)") : m_uuid, QString::number(m_serialNo),
             m_created.description(), m_updated.description(), m_completed.description(),
             m_archived.description(), m_trashed.description(), m_deleted.description(),
             QString::number(m_position));
}
