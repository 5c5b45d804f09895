#pragma once

#include "Audio.h"
#include "QVDBTableAccess.h"

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

// The audio notes (zaudio), one row per note keyed by uuid, holding the sound once downloaded.
// A note belongs to a task instance: the task's uuid (ZTASK_ID) and a repeat number (ZREPEATNO),
// where NULL and the empty text both stand for the task itself. A row has no updated or deleted
// date and no position: a note removed on the service is deleted from the table. Every write is
// one statement and joins a transaction the caller has open.
class QVDBAudio
{
public:
    // Inserts the note's row or replaces the values of the existing one; ZUSN is written only for
    // a note from the server.
    bool save(const AudioPtr &audio, bool fromServer) const;
    bool destroy(const AudioPtr &audio) const;
    // Whether a row with that uuid exists; false for an empty uuid.
    bool isExist(const QString &uuid) const;

    // The note, when exactly one row has that uuid; null otherwise or for an empty uuid.
    AudioPtr findById(const QString &uuid) const;
    // The notes of the task instance in the order they were stored; empty for an empty task uuid.
    QList<AudioPtr> findByTaskId(const QString &taskId, const QString &repeatNo) const;
    // The number of notes of the task instance; 0 for an empty task uuid.
    qint64 counOfAudioInTask(const QString &taskId, const QString &repeatNo) const;

    // Column name → value of the row (ZUSN only when fromServer).
    nlohmann::json sqlParametersDictionaryOfAudio(const Audio &audio, bool fromServer) const;

private:
    QList<AudioPtr> queryAudios(const QString &sql, const QList<QVSQLValue> &args) const;

    QVDBTableAccess m_table{QStringLiteral("QVDBAudio"), QStringLiteral("zaudio"), QStringLiteral("ZUUID"),
                            QStringLiteral("audio")};
};
