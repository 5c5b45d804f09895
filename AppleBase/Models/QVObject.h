#pragma once

#include "KWObject.h"
#include "QVDate.h"
#include "QVTypeChecked.h"

#include <QString>
#include <memory>
#include <type_traits>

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

    // ---- What a local save writes ----
    // An object filled from its stored row (markReadFromStore, by the store's readers) knows which
    // of its fields were set to another value since: one bit per field, numbered by each kind
    // after the base fields (BaseField). A local save of such an object writes only those fields
    // onto the row as stored then, so that what a sync brought meanwhile stays; any other object
    // (a new item, a copy of the service) is written whole. No value and empty text count as
    // the same value. The serial number is the service's: no local save writes it, so it has no
    // mark. A kind numbers at most 32 fields (kFieldMarkCount).
    enum BaseField : quint32 {
        FieldUuid, FieldCreated, FieldUpdated, FieldCompleted, FieldArchived, FieldTrashed, FieldDeleted,
        FieldPosition, FirstOwnField
    };
    static constexpr quint32 kFieldMarkCount = 32;
    bool isReadFromStore() const { return m_readFromStore; }
    // The object now holds its row as stored: no field counts as changed.
    void markReadFromStore()
    {
        m_readFromStore = true;
        m_fieldMarks = 0;
    }
    // The object is to be written whole, as an object not read from the store.
    void forgetStoreRead()
    {
        m_readFromStore = false;
        m_fieldMarks = 0;
    }
    // The bits (1 << field) of the fields set since the object was read.
    quint32 changedFields() const { return m_fieldMarks; }
    bool isFieldChanged(quint32 field) const { return (m_fieldMarks & (1u << field)) != 0; }
    void markFieldChanged(quint32 field) { m_fieldMarks |= 1u << field; }
    // The marks as a whole, with whether the object was read from the store, to put back what a
    // rolled-back save changed.
    struct FieldMarks
    {
        bool readFromStore = false;
        quint32 changed = 0;
    };
    FieldMarks fieldMarks() const { return {m_readFromStore, m_fieldMarks}; }
    void restoreFieldMarks(const FieldMarks &marks)
    {
        m_readFromStore = marks.readFromStore;
        m_fieldMarks = marks.changed;
    }
    // Takes the other object's marks and whether it was read from the store (a copy made field by field).
    void copyFieldMarks(const QVObject &other)
    {
        m_readFromStore = other.m_readFromStore;
        m_fieldMarks = other.m_fieldMarks;
    }

    qint64 specVersion() const { return m_specVersion; }
    void setSpecVersion(qint64 v) { m_specVersion = v; }
    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid) { setField(m_uuid, uuid, FieldUuid); }
    quint64 serialNo() const { return m_serialNo; }
    void setSerialNo(quint64 serialNo) { m_serialNo = serialNo; }
    QVDate created() const { return m_created; }
    void setCreated(const QVDate &d) { setField(m_created, d, FieldCreated); }
    QVDate updated() const { return m_updated; }
    void setUpdated(const QVDate &d) { setField(m_updated, d, FieldUpdated); }
    QVDate completed() const { return m_completed; }
    void setCompleted(const QVDate &d) { setField(m_completed, d, FieldCompleted); }
    QVDate archived() const { return m_archived; }
    void setArchived(const QVDate &d) { setField(m_archived, d, FieldArchived); }
    QVDate trashed() const { return m_trashed; }
    void setTrashed(const QVDate &d) { setField(m_trashed, d, FieldTrashed); }
    QVDate deleted() const { return m_deleted; }
    void setDeleted(const QVDate &d) { setField(m_deleted, d, FieldDeleted); }
    qint64 position() const { return m_position; }
    void setPosition(qint64 position) { setField(m_position, position, FieldPosition); }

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

    // Sets a field, marking it changed when the value differs.
    template <class Value>
    void setField(Value &member, const std::type_identity_t<Value> &value, quint32 field)
    {
        if (!isSameFieldValue(member, value))
            markFieldChanged(field);
        member = value;
    }
    static bool isSameFieldValue(const QString &a, const QString &b) { return a.isEmpty() ? b.isEmpty() : a == b; }
    template <class Value>
    static bool isSameFieldValue(const Value &a, const Value &b)
    {
        return a == b;
    }

private:
    // Placed first: they fill the room after the base's flag, so the object does not grow.
    bool m_readFromStore = false;
    quint32 m_fieldMarks = 0;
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
