/*
 * Stores tags in the ztag table and reads them back. Writes go through the shared table access,
 * which runs the statements and reports failures. Reads turn each row into a Tag through one row
 * reader, and a failed read looks the same as one that found nothing. Deletion takes two forms: a
 * date in ZDELETED hides a tag from the listings, while destroy removes its row. A separate static
 * reader takes tags from the older database, whose key column differs.
 */
#include "QVDBTag.h"

#include "QVLegacyRows.h"
#include "QVLog.h"
#include "QVReportLog.h"
#include "QVStringHelpers.h"
#include "SQLiteManager.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

const QString kCategory = QStringLiteral("tag");

TagPtr tagFromRow(const QVResultSet &row)
{
    auto tag = std::make_shared<Tag>();
    tag->setTitle(row.stringForColumn("ZNAME"));
    // A row with a blank name yields null, which queryObjects skips, so no finder built on this
    // reader returns such a row.
    if (isBlank(tag->title()))
        return nullptr;
    tag->setUuid(row.stringForColumn("ZUUID"));
    tag->setCreated(row.dateForColumn("ZCREATED"));
    // The position and the updated time are read too, so that saving a tag that was read back
    // keeps what its row holds.
    tag->setUpdated(row.dateForColumn("ZUPDATED"));
    tag->setPosition(row.longLongIntForColumn("ZPOS"));
    tag->setDeleted(row.dateForColumn("ZDELETED"));
    tag->setRank(row.longLongIntForColumn("ZRANK"));
    tag->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    // Marked after the setters, because a later local save writes only the fields set since the
    // object was read.
    tag->markReadFromStore();
    return tag;
}

// The tag's own fields that a partial local save may write; a field with a column of its own needs
// an entry here to be saved that way.
const QVFieldColumns kTagFields[] = {{Tag::FieldTitle, {"ZNAME"}}, {Tag::FieldRank, {"ZRANK"}}};

// The report of a write whose text is made from SQLite's code and message.
QVDBReport writeReport(const std::function<QString(const QString &, const QString &)> &reportText,
                       const QString &notes)
{
    return {kCategory,
            [reportText](const QVSQLError &error) { return reportText(QString::number(error.code), error.message); },
            notes};
}

TagPtr singleTag(const QList<TagPtr> &tags)
{
    // Two or more matches give null just as none does, so a caller never gets an arbitrary one of
    // several rows.
    return tags.size() == 1 ? tags.first() : nullptr;
}

} // namespace

json QVDBTag::sqlParametersDictionaryOfTag(const TagPtr &tag, bool fromServer) const
{
    json parameters = json::object();
    setSQLValue(parameters, "ZUUID", tag->uuid());
    setSQLValue(parameters, "ZPOS", tag->position());
    // A local save leaves ZUSN out of the dictionary, so the serial number is written only from
    // the service's copy.
    if (fromServer)
        setSQLValue(parameters, "ZUSN", tag->serialNo());
    setSQLValue(parameters, "ZNAME", tag->title());
    setSQLValue(parameters, "ZRANK", tag->rank());
    setSQLValue(parameters, "ZCREATED", tag->created());
    setSQLValue(parameters, "ZUPDATED", tag->updated());
    setSQLValue(parameters, "ZDELETED", tag->deleted());
    return parameters;
}

bool QVDBTag::save(const TagPtr &tag, bool fromServer) const
{
    if (!QVLogProcessError(tag != nullptr))
        return false;
    // The table access refuses an empty uuid ("Empty UUID") and reports a failed write as
    // "<operation>, <code>, <message>" with the tag's description.
    const QString uuid = tag->uuid();
    // The reread lambda refers to the local uuid and to this object, so it is valid only while
    // this call runs.
    return m_table.saveEntity(uuid, tag, fromServer, sqlParametersDictionaryOfTag(tag, fromServer), kTagFields,
                              QVDBTableAccess::rereadInto<Tag>(tag, [&] { return findById(uuid); }),
                              QStringLiteral("-[QVDBTag save:fromServer:]"), tag->description());
}

bool QVDBTag::destroy(const TagPtr &tag) const
{
    if (!QVLogProcessError(tag != nullptr))
        return false;
    return m_table.run(QStringLiteral("delete from ztag where zuuid=?"), {tag->uuid()},
                       writeReport([](const QString &code, const QString &message) {
                           // For example, code 5 with the message "database is locked" reads "Err
                           // 5: database is locked".
                           return QStringLiteral("Err %1: %2").arg(code, message);
                       },
                                   tag->description()));
}

bool QVDBTag::updateId(const QString &oldId, const QString &newId) const
{
    if (isEmptyString(oldId) || isEmptyString(newId)) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    return m_table.rekey(oldId, newId,
                       writeReport([&](const QString &code, const QString &message) {
                           // One arg call fills all four places in a single pass, so a "%1" inside
                           // an id is not replaced in turn.
                           return QStringLiteral("Tag:updateId(%1,%2), Err %3: %4").arg(oldId, newId, code, message);
                       },
                                   QString()));
}

bool QVDBTag::isIdExisted(const QString &uuid) const
{
    // Rows with a ZDELETED date count too, unlike in isNameExisted.
    return m_table.exists(uuid);
}

bool QVDBTag::isNameExisted(const QString &name) const
{
    if (isEmptyString(name))
        return false;
    // A failed count comes back as 0, so false does not prove that the name is free.
    return m_table.queryLonglongValue(QStringLiteral("select count(*) from ztag where zname=? and zdeleted is null"),
                                      {name})
           > 0;
}

QList<TagPtr> QVDBTag::findAll() const
{
    return queryTags(QStringLiteral("select * from ztag where zdeleted is null order by zrank asc, zcreated desc"));
}

QStringList QVDBTag::findAllNames() const
{
    return queryStringArray(
        QStringLiteral("select zname from ztag where zdeleted is null order by zrank desc, zcreated desc"));
}

TagPtr QVDBTag::findById(const QString &uuid) const
{
    if (isEmptyString(uuid))
        return nullptr;
    // Deleted tags are found as well; the reread in save relies on this when the save itself sets
    // ZDELETED.
    return singleTag(queryTags(QStringLiteral("select * from ztag where zuuid=?"), {uuid}));
}

TagPtr QVDBTag::findByName(const QString &name) const
{
    if (isEmptyString(name))
        return nullptr;
    return singleTag(queryTags(QStringLiteral("select * from ztag where zname=?"), {name}));
}

QList<TagPtr> QVDBTag::queryTags(const QString &sql, const QList<QVSQLValue> &args) const
{
    // A failure's missing list becomes an empty one here, so callers cannot tell it from no match.
    return m_table.queryObjects<Tag>(sql, args, tagFromRow).value_or(QList<TagPtr>());
}

QStringList QVDBTag::queryStringArray(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryStringArray(sql, args);
}

TagPtr QVDBTag::findTag(const QString &uuid, SQLite::Database &db1_0, bool *failed)
{
    const QString sql = QStringLiteral("select * from ztag where zremoteid=?");
    const QVDBReport report = QVDBReport::ofOperation(kCategory,
                                                      QStringLiteral("+[QVDBTag findTag:inDB1_0:]"), sql);
    TagPtr tag;
    const bool ok = legacyQuery(
        db1_0, sql, {uuid}, failed,
        [&](const QVResultSet &row) {
            // Each row replaces the tag before it, so the last one read is kept. The tag is not
            // marked as read from the store, so saving it writes the whole row rather than changed
            // fields.
            tag = std::make_shared<Tag>();
            tag->setUuid(row.stringForColumn("ZREMOTEID"));
            tag->setTitle(row.stringForColumn("ZNAME"));
            tag->setCreated(row.dateForColumn("ZCREATED"));
            tag->setUpdated(row.dateForColumn("ZUPDATED"));
            tag->setDeleted(row.dateForColumn("ZDELETED"));
        },
        report);
    // A tag already built is dropped when the query did not succeed or the title is empty.
    return (ok && tag && !isEmptyString(tag->title())) ? tag : nullptr;
}
