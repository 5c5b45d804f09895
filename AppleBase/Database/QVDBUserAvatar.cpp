/*
 * Stores and reads user pictures as rows of zuseravatars, keyed by user id. Writes go through the
 * shared table helper m_table: a save first turns the object into a dictionary of columns, while a
 * delete needs only the id. Reads run the other way, from a query through a row converter that
 * builds new objects. Both conversions must name the same six columns, or a value would be written
 * and not read back.
 */
#include "QVDBUserAvatar.h"

#include "QVEntityListConversion.h"
#include "QVLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"
#include "QVStringHelpers.h"

#include <nlohmann/json.hpp>

namespace {

UserAvatarPtr avatarFromRow(const QVResultSet &row)
{
    auto avatar = std::make_shared<UserAvatar>();
    avatar->setUserId(row.stringForColumn("ZUSER_ID"));
    avatar->setImageId(row.stringForColumn("zimageid"));
    avatar->setImageData(row.dataForColumn("zimagedata"));
    avatar->setCreated(row.dateForColumn("ZCREATED"));
    avatar->setUpdated(row.dateForColumn("ZUPDATED"));
    avatar->setFilename(row.stringForColumn("zfilename"));
    return avatar;
}

} // namespace

bool QVDBUserAvatar::save(const UserAvatarPtr &avatar) const
{
    // A null avatar, or one without a user id, is refused before the dictionary is built, since
    // the id is the key its row is stored under.
    if (!QVLogProcessError(avatar != nil))
        return false;
    if (!QVLogCheck(!isEmptyString(avatar->userId()), QVLogCheckForm::ProcessError, "!isEmptyString(avatar.userId)",
                    __FILE__, __LINE__, Q_FUNC_INFO))
        return false;
    const nlohmann::json parameters = sqlParametersDictionaryOfAvatar(*avatar);
    // The report's notes carry the row, unless it holds picture bytes, which JSON text cannot.
    const QString notes = avatar->imageData().isNull() ? jsonText(parameters) : QString();
    return m_table.save(avatar->userId(), parameters, QStringLiteral("-[QVDBUserAvatar save:]"), notes);
}

bool QVDBUserAvatar::destroyWithUserId(const QString &userId) const
{
    return m_table.destroy(userId, QStringLiteral("-[QVDBUserAvatar destroyWithUserId:]"), QString());
}

bool QVDBUserAvatar::isUserIdExist(const QString &userId) const
{
    return m_table.exists(userId);
}

UserAvatarPtr QVDBUserAvatar::findByUserId(const QString &userId) const
{
    if (userId.isEmpty())
        return nullptr;
    const QList<UserAvatarPtr> avatars =
        queryAvatars(QStringLiteral("select * from zuseravatars where zuser_id=?"), {userId});
    return avatars.size() == 1 ? avatars.first() : nullptr;
}

nlohmann::json QVDBUserAvatar::sqlParametersDictionaryOfAvatar(const UserAvatar &avatar) const
{
    nlohmann::json parameters = nlohmann::json::object();
    setSQLValue(parameters, "ZUSER_ID", avatar.userId());
    setSQLValue(parameters, "zimageid", avatar.imageId());
    setSQLValue(parameters, "zimagedata", avatar.imageData());
    setSQLValue(parameters, "ZCREATED", avatar.created());
    setSQLValue(parameters, "ZUPDATED", avatar.updated());
    setSQLValue(parameters, "zfilename", avatar.filename());
    return parameters;
}

QList<UserAvatarPtr> QVDBUserAvatar::queryAvatars(const QString &sql, const QList<QVSQLValue> &args) const
{
    // A failed query comes back as an empty list, so findByUserId answers null both when the user
    // has no row and when the read failed.
    return m_table.queryObjects<UserAvatar>(sql, args, avatarFromRow).value_or(QList<UserAvatarPtr>());
}
