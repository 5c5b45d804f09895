#pragma once

#include "QVDesktopTaskCardParts.h"
#include "QVUserAccount.h"

// While it lives: the program's task card parts (detail and comment views) are the installed
// ones, and a user is signed in to write comments as.
struct DesktopCardParts
{
    QVDesktopTaskCardParts parts;

    DesktopCardParts()
    {
        QVTaskCardParts::install(&parts);
        QVUserAccount::currentAccount().setUserId(QStringLiteral("me"));
        QVUserAccount::currentAccount().setEmail(QStringLiteral("me@example.org"));
    }
    ~DesktopCardParts()
    {
        QVUserAccount::resetCurrentAccount();
        QVTaskCardParts::install(nullptr);
    }
    DesktopCardParts(const DesktopCardParts &) = delete;
    DesktopCardParts &operator=(const DesktopCardParts &) = delete;
};
