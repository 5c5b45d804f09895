#include "QVDBFilter.h"

#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVResultSet.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const QString kCategory = QStringLiteral("filter");

FilterPtr filterFromRow(const QVResultSet &row)
{
    auto filter = std::make_shared<Filter>();
    filter->setUuid(row.stringForColumn("ZUUID"));
    filter->setTitle(row.stringForColumn("ZNAME"));
    filter->setOrderBy(row.stringForColumn("ZORDERBY"));
    filter->setGroupBy(row.stringForColumn("ZGROUPBY"));
    filter->setPosition(row.longLongIntForColumn("ZPOS"));
    filter->setCreated(row.dateForColumn("ZCREATED"));
    filter->setUpdated(row.dateForColumn("ZUPDATED"));
    filter->setDeleted(row.dateForColumn("ZDELETED"));
    filter->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));

    // A NULL or unreadable condition text gives a condition with every field unset.
    const QString conditionText = row.stringForColumn("ZCondition");
    filter->setConditionJsonString(conditionText);
    const json parsed = parseJsonText(conditionText, "filter condition");
    filter->setCondition(FilterCondition::fromDictionary(parsed.is_object() ? parsed : json::object()));
    return filter;
}

} // namespace

QString QVDBFilter::conditionToJsonString(const FilterConditionPtr &condition)
{
    if (!condition)
        return QString();
    return jsonText(condition->toDictionary());
}

json QVDBFilter::sqlParametersDictionaryOfFilter(const FilterPtr &filter, bool fromServer) const
{
    json parameters = json::object();
    if (!filter)
        return parameters;
    setSQLValue(parameters, "ZUUID", filter->uuid());
    if (fromServer)
        setSQLValue(parameters, "ZUSN", filter->serialNo());
    setSQLValue(parameters, "ZPOS", filter->position());
    setSQLValue(parameters, "ZCREATED", filter->created());
    setSQLValue(parameters, "ZUPDATED", filter->updated());
    setSQLValue(parameters, "ZDELETED", filter->deleted());
    setSQLValue(parameters, "ZNAME", filter->title());
    setSQLValue(parameters, "ZORDERBY", filter->orderBy());
    setSQLValue(parameters, "ZGROUPBY", filter->groupBy());
    filter->setConditionJsonString(conditionToJsonString(filter->condition()));
    setSQLValue(parameters, "ZCondition", filter->conditionJsonString());
    return parameters;
}

bool QVDBFilter::save(const FilterPtr &filter, bool fromServer) const
{
    if (!QVLogProcessError(filter != nil))
        return false;
    const json parameters = sqlParametersDictionaryOfFilter(filter, fromServer);
    return m_table.save(filter->uuid(), parameters, QStringLiteral("-[QVDBFilter save:fromServer:]"),
                        filter->description());
}

bool QVDBFilter::destroy(const FilterPtr &filter) const
{
    if (!QVLogProcessError(filter != nil))
        return false;
    return m_table.destroy(filter->uuid(), QStringLiteral("-[QVDBFilter destroy:]"), filter->description());
}

QList<FilterPtr> QVDBFilter::queryFilters(const QString &sql, const QList<QVSQLValue> &args) const
{
    QList<FilterPtr> filters;
    // A statement that could not be run and one that failed while stepping both give no result set.
    const QVDBReport report{kCategory,
                            [&sql](const QVSQLError &error) {
                                return QStringLiteral("QVDBFilter::queryFilters(%1), Err %2: %3")
                                    .arg(sql, QString::number(error.code), error.message);
                            },
                            QString()};
    if (!m_table.query(sql, args, "resultSet", report,
                       [&](const QVResultSet &row) { filters << filterFromRow(row); }))
        return {};
    return filters;
}

QList<FilterPtr> QVDBFilter::findAll() const
{
    return queryFilters(QStringLiteral("select * from zfilter where zdeleted is null order by zpos asc, zcreated asc"),
                        {});
}

FilterPtr QVDBFilter::findByName(const QString &name) const
{
    const QList<FilterPtr> filters = queryFilters(QStringLiteral("select * from ZFilter where ZName = ? limit 1"), {name});
    return filters.isEmpty() ? nullptr : filters.first();
}

FilterPtr QVDBFilter::findById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return nullptr;
    const QList<FilterPtr> filters = queryFilters(QStringLiteral("select * from zfilter where zuuid = ?"), {uuid});
    if (!QVLogCheck(filters.size() == 1, QVLogCheckForm::ProcessError, "[filters count] == 1", __FILE__, __LINE__,
                    Q_FUNC_INFO))
        return nullptr;
    return filters.first();
}

bool QVDBFilter::isIdExisted(const QString &uuid) const
{
    return m_table.exists(uuid);
}
