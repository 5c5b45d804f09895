#pragma once

#include "QVObject.h"
#include "TaskReviewInfo.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

class DailyReview;
using DailyReviewPtr = std::shared_ptr<DailyReview>;

// The synced record of one reviewed day: the day as "yyyymmdd" (its key; a review has no uuid),
// the user's rating (stars, 0 for none), notes, and one snapshot per reviewed task in review
// order.
class DailyReview : public QVObject
{
public:
    DailyReview() = default;

    // A review from its wire form; null for a missing or empty dictionary.
    static DailyReviewPtr fromDictionary(const nlohmann::json &dict)
    {
        return QVObject::fromDictionary<DailyReview>(dict);
    }

    // The base keys, then "date", "notes" (texts), "rate" (integer, missing 0) and
    // "task_review_info" (one snapshot per entry that is a dictionary; always a list after).
    bool initWithDictionay(const nlohmann::json &dict) override;
    // The base keys, then "date" and "notes" (null when unset), "rate", and "task_review_info":
    // the snapshots' dictionaries, an empty list written as [null], no list as null.
    nlohmann::json toDictionary() const override;
    // The JSON text of toDictionary().
    QString description() const override;

    bool isDailyPerformance() const override { return true; }

    // The value of "task_review_info" for a list of snapshots: their dictionaries, or [null]
    // when there are none.
    static nlohmann::json tasksReviewInfoDictValue(const QList<TaskReviewInfoPtr> &list);
    // The snapshots under "task_review_info" of a dictionary; entries that are not dictionaries
    // are skipped.
    static QList<TaskReviewInfoPtr> tasksReviewInfoFromDict(const nlohmann::json &dict);

    // The fields a local save writes when they changed (see QVObject).
    enum Field : quint32 { FieldDate = FirstOwnField, FieldRate, FieldNotes, FieldTasksReviewInfo };
    QString date() const { return m_date; }
    void setDate(const QString &date) { setField(m_date, date, FieldDate); }
    qint64 rate() const { return m_rate; }
    void setRate(qint64 rate) { setField(m_rate, rate, FieldRate); }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { setField(m_notes, notes, FieldNotes); }
    // None for a review never given a list; an empty list is a list.
    std::optional<QList<TaskReviewInfoPtr>> tasksReviewInfo() const { return m_tasksReviewInfo; }
    void setTasksReviewInfo(const std::optional<QList<TaskReviewInfoPtr>> &list)
    {
        setField(m_tasksReviewInfo, list, FieldTasksReviewInfo);
    }

private:
    QString m_date;
    qint64 m_rate = 0;
    QString m_notes;
    std::optional<QList<TaskReviewInfoPtr>> m_tasksReviewInfo;
};
