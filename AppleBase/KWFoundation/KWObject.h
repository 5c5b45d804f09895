#pragma once

// The root of entities and of a few plain records: one `editable` flag, false after construction.
// Entities that decide their editability from their own state override isEditable().
class KWObject
{
public:
    virtual ~KWObject() = default;

    virtual bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

private:
    bool m_editable = false;
};
