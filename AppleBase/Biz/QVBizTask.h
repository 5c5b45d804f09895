#pragma once

#include "Contact.h"

#include <QString>

// The task rule service.
class QVBizTask
{
public:
    // The cached accepted contact (QVGlobalData::contacts()) with that user id, else the one with
    // that e-mail; null when none matches or both texts are empty.
    static ContactPtr contactOfUserUUID(const QString &userId, const QString &email);
};
