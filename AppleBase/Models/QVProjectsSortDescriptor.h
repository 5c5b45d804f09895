#pragma once

#include "QVSortDescriptor.h"

// The order of the list of all projects: active before inactive, then by manual position, then
// created, oldest first. Other objects go after the projects.
class QVProjectsSortDescriptor : public QVSortDescriptor
{
public:
    QVProjectsSortDescriptor() = default;

    static const QVProjectsSortDescriptor &sortDescriptor();

    int compareObject(const QVObjectPtr &first, const QVObjectPtr &second) const override;
};
