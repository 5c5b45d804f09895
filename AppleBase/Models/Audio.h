#pragma once

#include "QVObject.h"

#include <QByteArray>

class Audio;
using AudioPtr = std::shared_ptr<Audio>;

// A recorded sound attached to a task instance (task uuid plus repeat number; none or empty for
// the task itself). The service lists notes with a download address; the sound's bytes are kept
// with the note once downloaded. The duration is stored locally only, never on the wire.
class Audio : public QVObject
{
public:
    Audio() = default;

    // Besides the base keys: "task_id", "repeat_no" and "url" as texts, and "audio_data" as
    // binary data or as Base64 text; a value of any other kind, or Base64 text that does not
    // decode, reads as no sound.
    bool initWithDictionay(const nlohmann::json &dict) override;
    // The base keys, "task_id" (null when empty) and "repeat_no" (only when set). The download
    // address, the sound and the duration are never written.
    nlohmann::json toDictionary() const override;

    QString description() const override;

    float duration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &taskId) { m_taskId = taskId; }
    QString taskRepeatNO() const { return m_taskRepeatNO; }
    void setTaskRepeatNO(const QString &repeatNo) { m_taskRepeatNO = repeatNo; }
    QByteArray audioData() const { return m_audioData; }
    void setAudioData(const QByteArray &data) { m_audioData = data; }
    QString downloadURL() const { return m_downloadURL; }
    void setDownloadURL(const QString &url) { m_downloadURL = url; }

    bool isAudio() const override { return true; }

private:
    float m_duration = 0;
    QString m_taskId;
    QString m_taskRepeatNO;
    QByteArray m_audioData;
    QString m_downloadURL;
};
