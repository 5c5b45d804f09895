#pragma once

#include "KWObject.h"
#include "QVDate.h"
#include "QVTypeChecked.h"

#include <QString>
#include <memory>

#include <nlohmann/json_fwd.hpp>

class QVObject;
using QVObjectPtr = std::shared_ptr<QVObject>;

// The base of every synced entity: identity, lifecycle times, the service's update sequence number
// and the manual position, plus the kind tests by which the rest of the program tells entities
// apart. The dictionary form (toDictionary / initWithDictionay) is the sync wire form; each entity
// adds its own keys on top of the base keys written here. A lifecycle state (completed, archived,
// trashed, deleted) is nothing but the presence of its time.
class QVObject : public KWObject
{
public:
    QVObject() = default;
    ~QVObject() override = default;

    // Builds an entity of type T from its dictionary form; null for a missing or empty dictionary.
    template <class T>
    static std::shared_ptr<T> fromDictionary(const nlohmann::json &dict)
    {
        auto object = std::make_shared<T>();
        if (!object->initWithDictionay(dict))
            return {};
        return object;
    }

    // Fills the base fields from a dictionary; false (nothing read) for a non-object or empty one.
    // An entity's override calls this first and reads its own keys only when it answered true.
    virtual bool initWithDictionay(const nlohmann::json &dict);
    // The dictionary form; an entity's override starts from the base form and adds its keys.
    virtual nlohmann::json toDictionary() const;

    // The base keys' values of a dictionary, each none when the key is absent; read by
    // initWithBaseValues exactly as initWithDictionay reads the keys.
    struct BaseValues {
        QVWireValue uuid;
        QVWireValue usn;
        QVWireValue created;
        QVWireValue updated;
        QVWireValue completed;
        QVWireValue archived;
        QVWireValue trashed;
        QVWireValue deleted;
    };

    // Whether the entity belongs in the list owned by `owner`. The base belongs nowhere.
    virtual bool isBelongTo(const QVObject *owner) const;

    // Text for logs.
    virtual QString description() const;

    qint64 specVersion() const { return m_specVersion; }
    void setSpecVersion(qint64 v) { m_specVersion = v; }
    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid) { m_uuid = uuid; }
    quint64 serialNo() const { return m_serialNo; }
    void setSerialNo(quint64 serialNo) { m_serialNo = serialNo; }
    QVDate created() const { return m_created; }
    void setCreated(const QVDate &d) { m_created = d; }
    QVDate updated() const { return m_updated; }
    void setUpdated(const QVDate &d) { m_updated = d; }
    QVDate completed() const { return m_completed; }
    void setCompleted(const QVDate &d) { m_completed = d; }
    QVDate archived() const { return m_archived; }
    void setArchived(const QVDate &d) { m_archived = d; }
    QVDate trashed() const { return m_trashed; }
    void setTrashed(const QVDate &d) { m_trashed = d; }
    QVDate deleted() const { return m_deleted; }
    void setDeleted(const QVDate &d) { m_deleted = d; }
    qint64 position() const { return m_position; }
    void setPosition(qint64 position) { m_position = position; }

    // Kind tests: each entity class answers YES to its own.
    virtual bool isProject() const { return false; }
    virtual bool isTask() const { return false; }
    virtual bool isContext() const { return false; }
    virtual bool isBox() const { return false; }
    virtual bool isFilter() const { return false; }
    virtual bool isContact() const { return false; }
    virtual bool isGoal() const { return false; }
    virtual bool isNotice() const { return false; }
    virtual bool isTag() const { return false; }
    virtual bool isTaskComment() const { return false; }
    virtual bool isSubTask() const { return false; }
    virtual bool isAudio() const { return false; }
    virtual bool isReminder() const { return false; }
    virtual bool isRepeater() const { return false; }
    virtual bool isSearchBox() const { return false; }
    virtual bool isDailyPlanBox() const { return false; }
    virtual bool isDailyReviewBox() const { return false; }
    virtual bool isDailyPerformanceBox() const { return false; }
    virtual bool isDailyPerformance() const { return false; }

protected:
    void initWithBaseValues(const BaseValues &values);

private:
    qint64 m_specVersion = 0;
    QString m_uuid;
    QVDate m_created;
    QVDate m_updated;
    QVDate m_completed;
    QVDate m_archived;
    QVDate m_trashed;
    QVDate m_deleted;
    quint64 m_serialNo = 0;
    qint64 m_position = 0;
};
