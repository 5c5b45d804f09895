#pragma once

#include "KWObject.h"
#include "QVDate.h"

#include <QString>
#include <cstddef>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class Task;
class TaskReviewInfo;
using TaskReviewInfoPtr = std::shared_ptr<TaskReviewInfo>;

// The state of one reviewed task at the moment the user reviewed its day: its identity (uuid and
// repeat number, none or empty for the task itself), its state times, its durations in minutes and
// whether it was put off. A plain record, not an entity: it has no base wire keys.
class TaskReviewInfo : public KWObject
{
public:
    TaskReviewInfo() = default;

    // The snapshot of a task: identity and state times copied, the durations from the task's
    // getters (an open task has spent nothing), and deferred unless the task is in Today (counted
    // with Tomorrow shown) or completed.
    static TaskReviewInfoPtr copyDataFromTask(const Task &task);

    // A snapshot from its dictionary; null for a value that is not a dictionary.
    static TaskReviewInfoPtr fromDictionary(const nlohmann::json &dict);
    // Reads "uuid", "repeat_no" (texts), "completed", "trashed", "archived", "deleted" (wire
    // timestamps, 0 unset), "spent_time", "estimated_time" (integers, missing 0) and "deferred"
    // (missing NO); false for a value that is not a dictionary.
    bool initWithDictionay(const nlohmann::json &dict);
    // The keys above in that order: unset texts as null, unset times as 0, deferred as a boolean.
    nlohmann::json toDictionary() const;

    // Same task identity: both uuids set and equal, and both repeat numbers empty or equal.
    bool isEqual(const TaskReviewInfo &other) const;
    bool operator==(const TaskReviewInfo &other) const { return isEqual(other); }
    // Of "uuid", or "uuid repeatNo" for an instance; equal snapshots hash alike.
    size_t hash() const;
    QString description() const;

    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid) { m_uuid = uuid; }
    QString repeatNo() const { return m_repeatNo; }
    void setRepeatNo(const QString &repeatNo) { m_repeatNo = repeatNo; }
    QVDate completed() const { return m_completed; }
    void setCompleted(const QVDate &date) { m_completed = date; }
    QVDate trashed() const { return m_trashed; }
    void setTrashed(const QVDate &date) { m_trashed = date; }
    QVDate archived() const { return m_archived; }
    void setArchived(const QVDate &date) { m_archived = date; }
    QVDate deleted() const { return m_deleted; }
    void setDeleted(const QVDate &date) { m_deleted = date; }
    qint64 spentTime() const { return m_spentTime; }
    void setSpentTime(qint64 minutes) { m_spentTime = minutes; }
    qint64 estimatedTime() const { return m_estimatedTime; }
    void setEstimatedTime(qint64 minutes) { m_estimatedTime = minutes; }
    bool deferred() const { return m_deferred; }
    void setDeferred(bool deferred) { m_deferred = deferred; }

private:
    QString m_uuid;
    QString m_repeatNo;
    QVDate m_completed;
    QVDate m_trashed;
    QVDate m_archived;
    QVDate m_deleted;
    qint64 m_spentTime = 0;
    qint64 m_estimatedTime = 0;
    bool m_deferred = false;
};
