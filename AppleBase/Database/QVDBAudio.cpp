/*
 * Moves audio notes between Audio objects and the rows of zaudio. A write turns the note into
 * column values and hands them with the uuid to m_table; a read goes through queryAudios, which
 * has audioFromRow build each note. The two lookups by task switch between two SQL texts,
 * depending on whether a repeat number is given. A column added to audioFromRow also has to be
 * added to sqlParametersDictionaryOfAudio, or it is read but not written.
 */
#include "QVDBAudio.h"

#include "QVLog.h"
#include "QVResultSet.h"
#include "SQLiteManager.h"

#include <nlohmann/json.hpp>

namespace {

AudioPtr audioFromRow(const QVResultSet &row)
{
    auto audio = std::make_shared<Audio>();
    audio->setSerialNo(row.unsignedLongLongIntForColumn("ZUSN"));
    audio->setUuid(row.stringForColumn("ZUUID"));
    audio->setTaskId(row.stringForColumn("ZTASK_ID"));
    audio->setTaskRepeatNO(row.stringForColumn("ZREPEATNO"));
    audio->setDownloadURL(row.stringForColumn("zurl"));
    // The object holds a float while the column is read and written as a double, hence the cast
    // here and the one back when saving.
    audio->setDuration(float(row.doubleForColumn("zduration")));
    audio->setAudioData(row.dataForColumn("zaudio"));
    audio->setCreated(row.dateForColumn("ZCREATED"));
    return audio;
}

} // namespace

bool QVDBAudio::save(const AudioPtr &audio, bool fromServer) const
{
    if (!QVLogProcessError(audio != nil))
        return false;
    return m_table.save(audio->uuid(), sqlParametersDictionaryOfAudio(*audio, fromServer),
                        QStringLiteral("-[QVDBAudio save:fromServer:]"), QString());
}

bool QVDBAudio::destroy(const AudioPtr &audio) const
{
    if (!QVLogProcessError(audio != nil))
        return false;
    return m_table.destroy(audio->uuid(), QStringLiteral("-[QVDBAudio destroy:]"), QString());
}

bool QVDBAudio::isExist(const QString &uuid) const
{
    return m_table.exists(uuid);
}

AudioPtr QVDBAudio::findById(const QString &uuid) const
{
    if (uuid.isEmpty())
        return nullptr;
    const QList<AudioPtr> audios = queryAudios(QStringLiteral("select * from zaudio where zuuid=?"), {uuid});
    // Anything but a single match counts as not found: two rows with the same uuid give null, not
    // the first of them.
    return audios.size() == 1 ? audios.first() : nullptr;
}

QList<AudioPtr> QVDBAudio::findByTaskId(const QString &taskId, const QString &repeatNo) const
{
    if (taskId.isEmpty())
        return {};
    if (!repeatNo.isEmpty())
        return queryAudios(QStringLiteral("select * from zaudio where ztask_id=? and zrepeatno=? order by Z_PK"),
                           {taskId, repeatNo});
    // In SQL, NULL is not equal to anything, so binding an empty repeat number to zrepeatno=?
    // would miss the rows that hold NULL.
    return queryAudios(
        QStringLiteral("select * from zaudio where ztask_id=? and (zrepeatno is null or zrepeatno='') order by Z_PK"),
        {taskId});
}

qint64 QVDBAudio::counOfAudioInTask(const QString &taskId, const QString &repeatNo) const
{
    if (taskId.isEmpty())
        return 0;
    // Both conditions have to stay the same as in findByTaskId, or the count would differ from the
    // length of that list.
    if (!repeatNo.isEmpty())
        return m_table.queryLonglongValue(QStringLiteral("select count(*) from zaudio where ztask_id=? and zrepeatno=?"),
                                          {taskId, repeatNo});
    return m_table.queryLonglongValue(
        QStringLiteral("select count(*) from zaudio where ztask_id=? and (zrepeatno is null or zrepeatno='')"),
        {taskId});
}

nlohmann::json QVDBAudio::sqlParametersDictionaryOfAudio(const Audio &audio, bool fromServer) const
{
    nlohmann::json parameters = nlohmann::json::object();
    // The key is left out rather than set to null, so a local note carries no sequence number into
    // the write.
    if (fromServer)
        setSQLValue(parameters, "ZUSN", audio.serialNo());
    setSQLValue(parameters, "ZUUID", audio.uuid());
    setSQLValue(parameters, "ZTASK_ID", audio.taskId());
    setSQLValue(parameters, "ZREPEATNO", audio.taskRepeatNO());
    setSQLValue(parameters, "zurl", audio.downloadURL());
    setSQLValue(parameters, "zduration", double(audio.duration()));
    setSQLValue(parameters, "zaudio", audio.audioData());
    setSQLValue(parameters, "ZCREATED", audio.created());
    return parameters;
}

QList<AudioPtr> QVDBAudio::queryAudios(const QString &sql, const QList<QVSQLValue> &args) const
{
    // An empty list stands in when there is no result, so callers see a failed query as a task
    // without notes.
    return m_table.queryObjects<Audio>(sql, args, audioFromRow).value_or(QList<AudioPtr>());
}
