#pragma once

#include "QVEnums.h"
#include "QVObject.h"

class Box;
using BoxPtr = std::shared_ptr<Box>;

// The service's record of one fixed list (Inbox, Today, …, Projects, Goals, Contexts, Filters):
// its box type, whether the user hides it, its manual position and the grouping of its list. The
// type and the hidden flag come only from the service and are never sent back: the dictionary
// form writes nothing but the base keys and "group_by".
class Box : public QVObject
{
public:
    Box() = default;

    // Base keys, then "group_by", "type" (the box type's wire string; any other or a missing
    // text reads as QVBoxTypeNone) and "hidden" (a number, true when its integer value is not 0).
    bool initWithDictionay(const nlohmann::json &dict) override;
    // Base keys and "group_by" (null when none).
    nlohmann::json toDictionary() const override;
    // "{uuid:…, groupby:…, type:…, deleted:…, hidden:…}" with the type's wire string.
    QString description() const override;

    bool isBox() const override { return true; }
    bool isBoxType(QVBoxType type) const { return m_type == type; }

    // Another box with the same non-empty uuid, or this very object.
    bool isEqual(const QVObject *other) const;

    QString groupBy() const { return m_groupBy; }
    void setGroupBy(const QString &groupBy) { m_groupBy = groupBy; }
    QVBoxType type() const { return m_type; }
    void setType(QVBoxType type) { m_type = type; }
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

private:
    QString m_groupBy;
    QVBoxType m_type = QVBoxTypeNone;
    bool m_hidden = false;
};
