#pragma once

#include <QtGlobal>

// What the database asks of the engine above it, which installs its delegate at start-up
// (QVInstallServices) with QVDatabase::setDelegate. Without a delegate, or where the delegate
// keeps a default, nothing happens and updateAccountUSN answers false.
class QVDatabaseDelegate
{
public:
    virtual ~QVDatabaseDelegate() = default;

    // InitDB made a newly opened database the current one.
    virtual void databaseDidOpen() {}
    // Raises the account's sequence number to the server's (QVDatabase::updateUSN, item type 90);
    // false when it was not taken.
    virtual bool updateAccountUSN(quint64 usn)
    {
        Q_UNUSED(usn);
        return false;
    }
};
