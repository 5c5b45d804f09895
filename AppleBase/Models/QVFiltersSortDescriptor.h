#pragma once

#include "QVSortDescriptor.h"

// The order of the saved filters: by title, compared in pinyin form without regard to letter
// case or character width. Other objects go after.
class QVFiltersSortDescriptor : public QVSortDescriptor
{
public:
    QVFiltersSortDescriptor() = default;

    // Made once, safe from any thread.
    static const QVFiltersSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
