/*
 * Turns a daily review into its JSON dictionary and back, with the base class handling the shared
 * keys first in both directions. The per-task snapshots go through two static helpers, so the list
 * can also be converted without a review object.
 */
#include "DailyReview.h"

#include "QVEntityListConversion.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

bool DailyReview::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_date = stringForKey(dict, "date");
    m_rate = longLongForKey(dict, "rate").value_or(0);
    m_notes = stringForKey(dict, "notes");
    m_tasksReviewInfo = tasksReviewInfoFromDict(dict);
    return true;
}

json DailyReview::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "date", m_date);
    dict["rate"] = m_rate;
    setUnCheckedObject(dict, "notes", m_notes);
    // An unset list gives a JSON null here, while a set one goes through the helper even when it
    // is empty.
    setUnCheckedObject(dict, "task_review_info",
                       m_tasksReviewInfo ? tasksReviewInfoDictValue(*m_tasksReviewInfo) : json());
    return dict;
}

QString DailyReview::description() const
{
    return jsonText(toDictionary());
}

json DailyReview::tasksReviewInfoDictValue(const QList<TaskReviewInfoPtr> &list)
{
    QList<json> dictionaries;
    for (const TaskReviewInfoPtr &info : list) {
        // Null pointers are skipped, so a list holding only null pointers is written just like an
        // empty one.
        if (info)
            dictionaries << info->toDictionary();
    }
    return toTasksDailyReviewDictValue(dictionaries);
}

QList<TaskReviewInfoPtr> DailyReview::tasksReviewInfoFromDict(const json &dict)
{
    return initWithTasksDailyReviewDict<TaskReviewInfo>(dict, TaskReviewInfo::fromDictionary);
}
