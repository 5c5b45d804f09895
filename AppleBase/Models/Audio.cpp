/*
 * Maps a sound note between its wire dictionary and its fields, on top of what QVObject reads and
 * writes. The two directions are not symmetric: the address and the sound are read but not
 * written, so a note rebuilt from toDictionary has neither. A null byte array stands for no sound
 * and an empty one for a sound of zero bytes, and the reading code keeps the two apart.
 */
#include "Audio.h"

#include "QVStringHelpers.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

QString textOrNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

// The sound of a wire dictionary: binary data as it stands, or Base64 text decoded strictly.
// Anything else (numbers, objects, text that is not Base64) is no sound.
QByteArray dataForKey(const json &dict, const char *key)
{
    const json *value = objectForKey(dict, key);
    if (!value)
        return {};
    if (value->is_binary()) {
        const json::binary_t &bytes = value->get_binary();
        QByteArray data(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        // An empty vector may hand out a null data pointer, and a QByteArray built from a null
        // pointer is null, which would read as no sound.
        if (data.isNull())
            data = QByteArray("");   // empty data is data, not none
        return data;
    }
    if (value->is_string()) {
        const std::string &text = value->get_ref<const std::string &>();
        // The abort option makes a single bad character fail the whole text; by default Qt skips
        // such characters and decodes the rest.
        QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(text), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {};
        return decoded.decoded.isNull() ? QByteArray("") : decoded.decoded;
    }
    return {};
}

} // namespace

bool Audio::initWithDictionay(const json &dict)
{
    if (!QVObject::initWithDictionay(dict))
        return false;
    m_taskId = stringForKey(dict, "task_id");
    m_taskRepeatNO = stringForKey(dict, "repeat_no");
    m_downloadURL = stringForKey(dict, "url");
    m_audioData = dataForKey(dict, "audio_data");
    return true;
}

json Audio::toDictionary() const
{
    json dict = QVObject::toDictionary();
    setUnCheckedObject(dict, "task_id", isEmptyString(m_taskId) ? QString() : m_taskId);
    // Tests for null, not for empty: a repeat number set to an empty text is still written, and
    // only an unset one leaves the key out.
    if (!m_taskRepeatNO.isNull())
        setUnCheckedObject(dict, "repeat_no", m_taskRepeatNO);
    return dict;
}

QString Audio::description() const
{
    // One arg() call fills all places in a single pass, so a "%2F" inside the download address
    // stays as it is. With chained calls its "%2" would be taken for a place and replaced by the
    // duration.
    return QStringLiteral("uuid:%1, created:%2, deleted:%3, taskId:%4, taskRepeatNO:%5, downloadURL:%6 duration:%7")
        .arg(textOrNull(uuid()), created().description(), deleted().description(), textOrNull(m_taskId),
             textOrNull(m_taskRepeatNO), textOrNull(m_downloadURL), QString::number(double(m_duration), 'f', 6));
}
