/*
 * Stores notices in the znotice table and lists them without three hidden types. save writes the
 * full column map, while the three status updates change one column and the update time through
 * updateColumn. The hidden types are filtered twice: keptTypesClause does it in SQL, so that
 * counts and limits come out right, and noticeFromRow does it again for each row read. The body
 * contents, a list of texts, travel through one text column as a JSON array.
 */
#include "QVDBNotice.h"

#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The filter that keeps the hidden types out of every list and count; the same test as
// validateNotice, so what is counted is what is listed.
QString keptTypesClause()
{
    // The null test is needed because in SQL NULL "not in" a list is NULL, which a where clause
    // treats as false: notices without a type would vanish. The outer parentheses keep the "or"
    // together when the clause follows an "and".
    return QStringLiteral("(ztype is null or ztype not in ('%1', '%2', '%3'))")
        .arg(QVStrNoticeTypeAutoActivateProject, QVStrNoticeTypeActivateByTask, QVStrNoticeTypeReminder);
}

NoticePtr noticeFromRow(const QVResultSet &row)
{
    const QString type = row.stringForColumn("ZTYPE");
    // The type is checked before anything else is read. This also covers queries without the SQL
    // filter, such as the one in findById, which therefore gives null for a notice of a hidden
    // type.
    if (!QVDBNotice::validateNoticeType(type))
        return nullptr;
    auto notice = std::make_shared<Notice>();
    notice->setType(type);
    notice->setUuid(row.stringForColumn("ZUUID"));
    notice->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    notice->setCreated(row.dateForColumn("ZCREATED"));
    notice->setUpdated(row.dateForColumn("ZUPDATED"));
    notice->setDeleted(row.dateForColumn("ZDELETED"));
    notice->setTargetId(row.stringForColumn("ZTARGET_ID"));
    notice->setTaskRepeatno(row.stringForColumn("ZREPEATNO"));
    notice->setRead(row.dateForColumn("ZREAD"));
    notice->setForcePopup(row.boolForColumn("ZFORCE_POPUP"));
    notice->setTitle(row.stringForColumn("ZTITLE"));
    notice->setBody(row.stringForColumn("ZBODY"));
    notice->setResult(row.stringForColumn("ZRESULT"));
    notice->setSenderId(row.stringForColumn("ZSENDER"));
    notice->setSenderMail(row.stringForColumn("ZSENDER_EMAIL"));
    notice->setSenderNickname(row.stringForColumn("ZSENDER_NICKNAME"));
    notice->setPoppedup(row.boolForColumn("ZHASPOPPED"));
    notice->setBodyTitle(row.stringForColumn("ZBODY_TITLE"));
    notice->setBodySection(row.stringForColumn("ZBODY_SECTION"));
    notice->setBodyContents(QVDBNotice::bodyContentsFromJson(row.stringForColumn("ZBODY_CONTENTS")));
    return notice;
}

} // namespace

bool QVDBNotice::save(const NoticePtr &notice, bool fromServer) const
{
    if (!QVLogProcessError(notice != nil))
        return false;
    // An empty uuid is refused inside: a row without its key could never be found again.
    return m_table.save(notice->uuid(), sqlParametersDictionaryOfNotice(*notice, fromServer),
                        QStringLiteral("-[QVDBNotice save:fromServer:]"), notice->description());
}

// Removes the row for good; deleteNotice only writes the deleted date and keeps the row.
bool QVDBNotice::destroy(const NoticePtr &notice) const
{
    if (!QVLogProcessError(notice != nil))
        return false;
    return m_table.destroy(notice->uuid(), QStringLiteral("-[QVDBNotice destroy:]"),
                           QStringLiteral("QVDBNotice:destroy(%1)").arg(notice->description()));
}

bool QVDBNotice::isIdExist(const QString &uuid) const
{
    return m_table.exists(uuid);
}

// Writes a single column and ZUPDATED; other changes made to the notice in memory are not stored.
// The column name becomes part of the SQL text, as names cannot be bound, so it must be a literal
// from the code.
bool QVDBNotice::updateColumn(const NoticePtr &notice, const char *column, const QVSQLValue &value,
                              const QString &operation) const
{
    if (!QVLogProcessError(notice != nil))
        return false;
    if (notice->uuid().isEmpty()) {
        QVLogAssert(QStringLiteral("Empty UUID"));
        return false;
    }
    const QString sql = QStringLiteral("update znotice set %1=?, ZUPDATED=? where ZUUID=?").arg(QLatin1String(column));
    // The values follow the order of the placeholders. ZUPDATED takes the notice's own updated
    // date, not the current time, so that date must be set before the call.
    return m_table.executeUpdate(sql, {value, notice->updated(), notice->uuid()}, operation, notice->description());
}

bool QVDBNotice::updateContactApplicationResult(const NoticePtr &notice) const
{
    // The argument is evaluated before updateColumn can test the notice, so a null pointer has to
    // be caught here too; the empty value stands in until updateColumn refuses the call. The next
    // two methods do the same.
    return updateColumn(notice, "ZRESULT", notice ? QVSQLValue(notice->result()) : QVSQLValue(),
                        QStringLiteral("-[QVDBNotice updateContactApplicationResult:]"));
}

bool QVDBNotice::updateReadStatus(const NoticePtr &notice) const
{
    return updateColumn(notice, "ZREAD", notice ? QVSQLValue(notice->read()) : QVSQLValue(),
                        QStringLiteral("-[QVDBNotice updateReadStatus:]"));
}

bool QVDBNotice::deleteNotice(const NoticePtr &notice) const
{
    return updateColumn(notice, "ZDELETED", notice ? QVSQLValue(notice->deleted()) : QVSQLValue(),
                        QStringLiteral("-[QVDBNotice deleteNotice:]"));
}

NoticePtr QVDBNotice::findById(const QString &uuid) const
{
    if (uuid.isEmpty())
        return nullptr;
    const QList<NoticePtr> notices = queryNotices(QStringLiteral("select * from znotice where zuuid = ?"), {uuid});
    return notices.isEmpty() ? nullptr : notices.first();
}

QList<NoticePtr> QVDBNotice::findWithMaxCount(qint64 count) const
{
    // Needed because SQLite reads a negative limit as no limit: a count of -1 would list every
    // notice.
    if (count <= 0)
        return {};
    return queryNotices(QStringLiteral("select * from znotice where zdeleted is null and %1 "
                                       "order by zcreated desc limit ?")
                            .arg(keptTypesClause()),
                        {count});
}

// With forcePopup only notices flagged for it are returned; without it, flagged and unflagged ones
// alike. A missing zhaspopped counts as not popped up. A row whose zusn is NULL makes the
// comparison NULL and is left out, so a notice stored without a sequence number is not found here.
QList<NoticePtr> QVDBNotice::findUnreadAfterUSN(quint64 usn, bool forcePopup) const
{
    // Sequence numbers are unsigned 64-bit values kept in signed columns: those above 2^63 read as
    // negative, so "greater" compares the sign first.
    const QString sql = QStringLiteral("select * from znotice where zread is null and ifnull(zhaspopped, 0)=0 %1"
                                       "and zdeleted is null "
                                       "and (case when (zusn < 0) = (?1 < 0) then zusn > ?1 else zusn < 0 end) "
                                       "and %2 order by zcreated desc")
                            .arg(forcePopup ? QStringLiteral("and zforce_popup=1 ") : QString(), keptTypesClause());
    // One value is enough, since ?1 is numbered and used twice. After 5, a stored 7 passes (same
    // sign, 7 > 5), and so does 2^63+1, which is stored as negative. After 2^63+1, a stored 7 has
    // the other sign and is not negative, so it is left out.
    return queryNotices(sql, {usn});
}

qint64 QVDBNotice::countOfUnreadNotice() const
{
    // The condition must stay the same as in findWithUnread, or the number shown would differ from
    // the length of the list.
    return m_table.queryLonglongValue(
        QStringLiteral("select count(*) from znotice where zdeleted is null and zread is null and %1")
            .arg(keptTypesClause()));
}

QList<NoticePtr> QVDBNotice::findWithUnread() const
{
    return queryNotices(
        QStringLiteral("select * from znotice where zdeleted is null and zread is null and %1").arg(keptTypesClause()));
}

bool QVDBNotice::validateNotice(const Notice &notice)
{
    return validateNoticeType(notice.type());
}

// Must name the same three types as keptTypesClause. If a type were added only here, a count would
// include notices that no list delivers. A type that is not set passes, as it does in the SQL.
bool QVDBNotice::validateNoticeType(const QString &type)
{
    return type != QVStrNoticeTypeAutoActivateProject && type != QVStrNoticeTypeActivateByTask
           && type != QVStrNoticeTypeReminder;
}

QString QVDBNotice::jsonStringForContents(const std::optional<QStringList> &contents)
{
    // Keeps "no contents" apart from "empty contents": no list gives a null string, an empty list
    // gives "[]".
    if (!contents)
        return {};
    json array = json::array();
    for (const QString &text : *contents)
        array.push_back(toStdString(text));
    // Non-ASCII characters are written as they are, not as escapes. The replace handler puts a
    // substitute character in place of invalid UTF-8, where the default handler would throw an
    // exception.
    return fromStdString(array.dump(2, ' ', false, json::error_handler_t::replace));
}

// Reverses jsonStringForContents. Anything but an array answers no list, and entries that are not
// strings are dropped without failing the rest: ["a", 1, "b"] gives "a" and "b".
std::optional<QStringList> QVDBNotice::bodyContentsFromJson(const QString &text)
{
    const json value = parseJsonText(text, "notice body contents");
    if (!value.is_array())
        return std::nullopt;
    QStringList list;
    for (const json &entry : value) {
        if (entry.is_string())
            list << fromStdString(entry.get_ref<const std::string &>());
    }
    return list;
}

json QVDBNotice::sqlParametersDictionaryOfNotice(const Notice &notice, bool fromServer) const
{
    json parameters = json::object();
    setSQLValue(parameters, "ZUUID", notice.uuid());
    // ZUSN is left out for a local notice, so its own number is not written. That matters for
    // findUnreadAfterUSN, which compares this column.
    if (fromServer)
        setSQLValue(parameters, "ZUSN", notice.serialNo());
    setSQLValue(parameters, "ZCREATED", notice.created());
    setSQLValue(parameters, "ZUPDATED", notice.updated());
    setSQLValue(parameters, "ZDELETED", notice.deleted());
    setSQLValue(parameters, "ZTYPE", notice.type());
    setSQLValue(parameters, "ZTARGET_ID", notice.targetId());
    setSQLValue(parameters, "ZREPEATNO", notice.taskRepeatno());
    setSQLValue(parameters, "ZREAD", notice.read());
    setSQLValue(parameters, "ZFORCE_POPUP", notice.forcePopup());
    setSQLValue(parameters, "ZTITLE", notice.title());
    setSQLValue(parameters, "ZBODY", notice.body());
    setSQLValue(parameters, "ZRESULT", notice.result());
    setSQLValue(parameters, "ZSENDER", notice.senderId());
    setSQLValue(parameters, "ZSENDER_EMAIL", notice.senderMail());
    setSQLValue(parameters, "ZSENDER_NICKNAME", notice.senderNickname());
    setSQLValue(parameters, "ZHASPOPPED", notice.poppedup());
    setSQLValue(parameters, "ZBODY_TITLE", notice.bodyTitle());
    setSQLValue(parameters, "ZBODY_SECTION", notice.bodySection());
    setSQLValue(parameters, "ZBODY_CONTENTS", jsonStringForContents(notice.bodyContents()));
    return parameters;
}

// A failed query gives an empty list, which callers cannot tell from having no notices. The SQL
// must select all columns, since noticeFromRow reads them by name.
QList<NoticePtr> QVDBNotice::queryNotices(const QString &sql, const QList<QVSQLValue> &args) const
{
    return m_table.queryObjects<Notice>(sql, args, noticeFromRow).value_or(QList<NoticePtr>());
}
