#pragma once

#include "QVObject.h"

class Tag;
using TagPtr = std::shared_ptr<Tag>;

// A free label. Tasks carry their tags by name only, so a tag's table never touches task rows.
// `rank` orders the tags among themselves. Tags have no equality or membership of their own:
// two tag objects are the same tag only when they are the same object.
class Tag : public QVObject
{
public:
    Tag() = default;

    // Base keys, then "rank" (a number read as signed 64-bit, 0 when missing) and "name".
    bool initWithDictionay(const nlohmann::json &dict) override;
    // Base keys, "rank" and "name" (null when none).
    nlohmann::json toDictionary() const override;
    // The JSON text of the dictionary form.
    QString description() const override;

    bool isTag() const override { return true; }

    // The fields a local save writes when they changed (see QVObject).
    enum Field : quint32 { FieldRank = FirstOwnField, FieldTitle };
    qint64 rank() const { return m_rank; }
    void setRank(qint64 rank) { setField(m_rank, rank, FieldRank); }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { setField(m_title, title, FieldTitle); }

private:
    qint64 m_rank = 0;
    QString m_title;
};
