#pragma once

#include "QVDate.h"

#include <QString>
#include <QtGlobal>

// One planned pop-up reminder: which task (or instance of a repeating task) it belongs to, when it
// fires, and what the notification shows. A plain value; copies are independent.
//
// Two records are equal when they name the same task and instance (an empty repeat number on both
// counts as equal), fire at the same instant and have the same start (none on both counts as
// equal); the title and the body text do not count. Equal records hash alike.
class QVReminderScheduleInfo
{
public:
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &taskId) { m_taskId = taskId; }
    // "yyyymmdd" of the instance's day; empty for a plain task.
    QString taskRepNo() const { return m_taskRepNo; }
    void setTaskRepNo(const QString &taskRepNo) { m_taskRepNo = taskRepNo; }
    QVDate fireDate() const { return m_fireDate; }
    void setFireDate(const QVDate &fireDate) { m_fireDate = fireDate; }
    QVDate startAt() const { return m_startAt; }
    void setStartAt(const QVDate &startAt) { m_startAt = startAt; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // The notification's body: the start and due lines.
    QString info() const { return m_info; }
    void setInfo(const QString &info) { m_info = info; }

    friend bool operator==(const QVReminderScheduleInfo &a, const QVReminderScheduleInfo &b);
    friend bool operator!=(const QVReminderScheduleInfo &a, const QVReminderScheduleInfo &b) { return !(a == b); }
    size_t hash() const;

    // "{task:<title:%@, uuid:%@, repno:%@, startAt:%@>, fireDate:%@}"
    QString description() const;

private:
    QString m_taskId;
    QString m_taskRepNo;
    QVDate m_fireDate;
    QVDate m_startAt;
    QString m_title;
    QString m_info;
};

inline size_t qHash(const QVReminderScheduleInfo &info, size_t seed = 0)
{
    return info.hash() ^ seed;
}
