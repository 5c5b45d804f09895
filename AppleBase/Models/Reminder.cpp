/*
 * Reads, writes and copies a reminder on top of the base object's dictionary form. Mode and view
 * are kept as plain texts, and the tests compare them with the class constants. An unknown text is
 * therefore kept and written back, while both tests of its pair answer false.
 */
#include "Reminder.h"

#include "KWUtilities.h"
#include "QVEntityListConversion.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

ReminderPtr Reminder::initWithDefault()
{
    auto reminder = std::make_shared<Reminder>();
    reminder->setMode(ModePopup);
    reminder->setSent(false);
    return reminder;
}

bool Reminder::initWithDictionay(const json &dict)
{
    // The base fields are read first; if that fails, the reminder's own fields keep their earlier
    // values.
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_mode = stringForKey(dict, "mode");
    m_view = stringForKey(dict, "view");
    m_time = dateForKeyInMilliSeconds(dict, "time");
    m_sent = BOOLForKey(dict, "sent");
    return true;
}

json Reminder::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "mode", m_mode);
    setDateInMilliSeconds(dict, "time", m_time);
    setUnCheckedObject(dict, "view", m_view);
    dict["sent"] = b2N(m_sent);
    return dict;
}

ReminderPtr Reminder::copy() const
{
    // The fields are assigned one by one, so a field added to the class must be added here too or
    // copies will lack it.
    auto reminder = std::make_shared<Reminder>();
    reminder->m_sent = m_sent;
    reminder->m_view = m_view;
    reminder->m_time = m_time;
    reminder->m_mode = m_mode;
    return reminder;
}

QString Reminder::description() const
{
    return jsonText(toDictionary());
}

bool Reminder::isRelative() const
{
    return m_view == ViewRelative;
}

bool Reminder::isAbsolute() const
{
    return m_view == ViewAbsolute;
}

bool Reminder::isPopupMode() const
{
    return m_mode == ModePopup;
}

bool Reminder::isEmailMode() const
{
    return m_mode == ModeEmail;
}

void Reminder::setAbsoluteReminder()
{
    m_view = ViewAbsolute;
}

void Reminder::setRelativeReminder()
{
    m_view = ViewRelative;
}
