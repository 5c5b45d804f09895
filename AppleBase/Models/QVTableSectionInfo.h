#pragma once

#include <memory>

// The state of one section of a list: shown (open) or folded. The list model keeps one record per
// group key for its whole life; the pages fold and unfold a section by setting open on it.
class QVTableSectionInfo
{
public:
    explicit QVTableSectionInfo(bool open = true) : m_open(open) {}

    static std::shared_ptr<QVTableSectionInfo> sectionInfoWithStatus(bool open)
    {
        return std::make_shared<QVTableSectionInfo>(open);
    }

    bool open() const { return m_open; }
    void setOpen(bool open) { m_open = open; }

private:
    bool m_open = true;
};
