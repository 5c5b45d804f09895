#pragma once

#include "QVSortDescriptor.h"

// The order of contact lists: by name, or by e-mail address when the name is empty, compared in
// pinyin form without regard to letter case or character width. Other objects go after.
class QVContactsSortDescriptor : public QVSortDescriptor
{
public:
    QVContactsSortDescriptor() = default;

    // Made once, safe from any thread.
    static const QVContactsSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
