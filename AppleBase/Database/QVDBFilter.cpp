/*
 * Stores saved filters in zfilter, reads them back, and reads the filters of the older database. A
 * save first builds the column dictionary, which also decides whether the condition counts as
 * changed, and then lets the table write the row. The finders share queryFilters and differ in how
 * they treat a missing row. The condition travels as JSON text: filterFromRow keeps the stored
 * text beside the parsed object, and the next save compares against it. findFilter stands apart,
 * building its objects from a box row joined with its condition row.
 */
#include "QVDBFilter.h"

#include "QVEntityListConversion.h"
#include "QVEnums.h"
#include "QVLegacyRows.h"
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
    // Keeps the text exactly as stored, even when it cannot be parsed, because
    // sqlParametersDictionaryOfFilter later needs it to tell whether the condition changed.
    filter->setConditionJsonString(conditionText);
    const json parsed = parseJsonText(conditionText, "filter condition");
    filter->setCondition(FilterCondition::fromDictionary(parsed.is_object() ? parsed : json::object()));
    // Comes after the setters, so that the mark covers the filter with its condition in place.
    filter->markReadFromStore();
    return filter;
}

// The columns belonging to each changed field. FieldCondition is also marked by
// sqlParametersDictionaryOfFilter, so that dictionary must be built before this table is used.
const QVFieldColumns kFilterFields[] = {{Filter::FieldTitle, {"ZNAME"}},
                                        {Filter::FieldGroupBy, {"ZGROUPBY"}},
                                        {Filter::FieldOrderBy, {"ZORDERBY"}},
                                        {Filter::FieldCondition, {"ZCondition"}}};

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
    // A missing filter gives an empty dictionary; save and destroy refuse one before they get this
    // far.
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
    // The condition is compared in the form this writer makes: a text stored in another form
    // (or none) that reads as the same condition is no change.
    const QString text = conditionToJsonString(filter->condition());
    // Both sides pass through the same writer before they are compared. A stored text of "{ }",
    // for example, parses to an empty object; if the filter's condition also has every field
    // unset, both give the same text and nothing is marked, although the stored spacing differs.
    const json asRead = parseJsonText(filter->conditionJsonString(), "filter condition");
    if (text != conditionToJsonString(FilterCondition::fromDictionary(asRead.is_object() ? asRead : json::object())))
        filter->markFieldChanged(Filter::FieldCondition);
    // Must follow the comparison, which needs the former text. From here on the filter holds the
    // new text, and the next line binds it.
    filter->storeConditionText(text);
    setSQLValue(parameters, "ZCondition", filter->conditionJsonString());
    return parameters;
}

bool QVDBFilter::save(const FilterPtr &filter, bool fromServer) const
{
    if (!QVLogProcessError(filter != nil))
        return false;
    // Has to run before saveEntity, since building the dictionary may mark the condition as
    // changed.
    const json parameters = sqlParametersDictionaryOfFilter(filter, fromServer);
    // The reread lambda captures this local by reference, so it may run only while save is still
    // active.
    const QString uuid = filter->uuid();
    return m_table.saveEntity(uuid, filter, fromServer, parameters, kFilterFields,
                              QVDBTableAccess::rereadInto<Filter>(filter, [&] { return findById(uuid); }),
                              QStringLiteral("-[QVDBFilter save:fromServer:]"), filter->description());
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
                                // The three texts are filled in by one arg call, so a "%2" inside
                                // the SQL stays as it is; chained calls would replace it with the
                                // error code.
                                return QStringLiteral("QVDBFilter::queryFilters(%1), Err %2: %3")
                                    .arg(sql, QString::number(error.code), error.message);
                            },
                            QString()};
    // Rows gathered before a failure are dropped with the list, so the caller gets either the
    // complete result or an empty list.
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
    // The query has a limit but no order, so which of several filters with the same name comes
    // back is left to SQLite.
    const QList<FilterPtr> filters = queryFilters(QStringLiteral("select * from ZFilter where ZName = ? limit 1"), {name});
    return filters.isEmpty() ? nullptr : filters.first();
}

FilterPtr QVDBFilter::findById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return nullptr;
    const QList<FilterPtr> filters = queryFilters(QStringLiteral("select * from zfilter where zuuid = ?"), {uuid});
    // No row, two rows and a failed query all end here with null. After a failed query this
    // message therefore follows the one queryFilters has already reported.
    if (!QVLogCheck(filters.size() == 1, QVLogCheckForm::ProcessError, "[filters count] == 1", __FILE__, __LINE__,
                    Q_FUNC_INFO))
        return nullptr;
    return filters.first();
}

FilterPtr QVDBFilter::findIfStored(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return nullptr;
    // Only the row count goes unreported here; a statement that fails is still reported by
    // queryFilters. Two rows with the same uuid give null, just as none does.
    const QList<FilterPtr> filters = queryFilters(QStringLiteral("select * from zfilter where zuuid = ?"), {uuid});
    return filters.size() == 1 ? filters.first() : nullptr;
}

bool QVDBFilter::isIdExisted(const QString &uuid) const
{
    return m_table.exists(uuid);
}

// ---- The older single-user database -------------------------------------------------------------

FilterPtr QVDBFilter::findFilter(const QString &uuid, SQLite::Database &db1_0, bool *failed)
{
    // Only the columns read are named, so the box's own Z_PK and the condition's never mix.
    const QString sql = QStringLiteral(
        "select b.ZREMOTEID, b.ZNAME, b.ZGROUPBY, b.ZORDERBY, b.ZPOS, b.ZDELETED, c.ZSTATUS, c.ZFORWARDBY, "
        "c.ZASSIGNTO, c.ZSTARTAT, c.ZENDAT, c.ZPRIORITY, c.ZCONTEXTS, c.ZPROJECTS, c.ZTAGS, c.ZFORWARDEDIN, "
        "c.ZASSIGNIN from zbox b join zboxcondition c on b.zboxcondition = c.z_pk where b.ztype=? and b.zremoteid=?");
    const QVDBReport report =
        QVDBReport::ofOperation(kCategory, QStringLiteral("+[QVDBFilter findFilter:inDB1_0:]"), sql);
    FilterPtr found;
    const bool ok = legacyQuery(
        db1_0, sql, {QString(QVStrBoxUser), uuid}, failed,
        [&found](const QVResultSet &row) {
            // Unlike filterFromRow, this sets no created or updated time and no sequence number,
            // and does not mark the filter as read from the store.
            auto filter = std::make_shared<Filter>();
            filter->setUuid(row.stringForColumn("ZREMOTEID"));
            filter->setTitle(row.stringForColumn("ZNAME"));
            filter->setGroupBy(row.stringForColumn("ZGROUPBY"));
            filter->setOrderBy(row.stringForColumn("ZORDERBY"));
            filter->setPosition(row.intForColumn("ZPOS"));
            filter->setDeleted(row.dateForColumn("ZDELETED"));

            std::optional<QStringList> tags = legacyArchivedTexts(row, "ZTAGS");
            // A list that is absent stays absent; only null entries within an existing list are
            // rewritten.
            if (tags) {
                for (QString &tag : *tags) {
                    if (tag.isNull())
                        tag = QStringLiteral("<null>");
                }
            }
            // Most arguments are texts of the same type, so a changed order would compile and put
            // values into the wrong condition fields.
            FilterConditionPtr condition = FilterCondition::initWithStatus(
                row.stringForColumn("ZSTATUS"), row.stringForColumn("ZFORWARDBY"), row.stringForColumn("ZASSIGNTO"),
                row.stringForColumn("ZSTARTAT"), row.stringForColumn("ZENDAT"), row.stringForColumn("ZPRIORITY"),
                row.stringForColumn("ZCONTEXTS"), row.stringForColumn("ZPROJECTS"), tags,
                row.boolForColumn("ZFORWARDEDIN"), row.boolForColumn("ZASSIGNIN"));
            // An empty text splits into one empty entry, which would stand for "no project".
            if (row.stringForColumn("ZPROJECTS").isEmpty())
                condition->setProjects(std::nullopt);
            filter->setCondition(condition);
            // Each further row replaces the one before it.
            found = filter;
        },
        report, "results");
    // A filter built before the statement failed is discarded, so a failure never returns a
    // result.
    return ok ? found : nullptr;
}
