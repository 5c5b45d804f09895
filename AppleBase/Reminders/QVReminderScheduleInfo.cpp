/*
 * Compares, hashes and prints planned reminders, which lets a hash set drop repeated ones.
 */
#include "QVReminderScheduleInfo.h"

#include "QVStringHelpers.h"

#include <QHash>

bool operator==(const QVReminderScheduleInfo &a, const QVReminderScheduleInfo &b)
{
    const bool sameRepNo = (isEmptyString(a.m_taskRepNo) && isEmptyString(b.m_taskRepNo))
                           || a.m_taskRepNo == b.m_taskRepNo;
    return a.m_taskId == b.m_taskId && sameRepNo && a.m_fireDate == b.m_fireDate && a.m_startAt == b.m_startAt;
}

size_t QVReminderScheduleInfo::hash() const
{
    // Fire time and start are left out of the hash, so reminders of one instance at different
    // times share a value and operator== tells them apart.
    if (isEmptyString(m_taskRepNo))
        return qHash(m_taskId);
    return qHash(QStringLiteral("%1+%2").arg(m_taskId, m_taskRepNo));
}

QString QVReminderScheduleInfo::description() const
{
    return QStringLiteral("{task:<title:%1, uuid:%2, repno:%3, startAt:%4>, fireDate:%5}")
        .arg(m_title, m_taskId, m_taskRepNo.isNull() ? QStringLiteral("(null)") : m_taskRepNo,
             m_startAt.description(), m_fireDate.description());
}
