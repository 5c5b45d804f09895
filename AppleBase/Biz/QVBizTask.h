#pragma once

#include "Contact.h"
#include "QVEnums.h"
#include "Task.h"

#include <QString>

// The task rule service.
class QVBizTask
{
public:
    // The cached accepted contact (QVGlobalData::contacts()) with that user id, else the one with
    // that e-mail; null when none matches or both texts are empty.
    static ContactPtr contactOfUserUUID(const QString &userId, const QString &email);
    // The box of the task with the user's Tomorrow setting (QVGlobalData::isTomorrowHidden);
    // no box for a null task.
    static QVBoxType getTaskBoxType(const TaskPtr &task);
};
