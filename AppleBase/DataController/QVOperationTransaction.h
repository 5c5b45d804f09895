#pragma once

#include "QVOperation.h"

#include <QList>
#include <memory>

class QVDBTransaction;

// A transaction of the user's database in which a change is written together with its pending
// operation: either both are stored or neither. It joins a transaction already open on the
// connection (and leaves it to its owner), or begins and owns one.
//
// While the outermost one of a thread is open, the announcements of appended operations are held
// and posted once the commit has succeeded: a rolled-back operation is never announced, and no
// observer starts a sync in the middle of a change. (Local error reports made meanwhile wait for
// the transaction's end by themselves, see QVReportLogStoreInDatabase.)
//
// See QVOperation for the usual form.
class QVOperationTransaction
{
public:
    QVOperationTransaction();
    ~QVOperationTransaction();
    QVOperationTransaction(const QVOperationTransaction &) = delete;
    QVOperationTransaction &operator=(const QVOperationTransaction &) = delete;

    // False without a database or when the transaction could not be begun.
    bool isActive() const;
    // Commits an owned transaction (a failed commit is rolled back and answers false) and then
    // posts the held announcements; a joined one answers true and leaves both to its owner.
    bool commit();
    // Rolls back an owned transaction and drops the held announcements.
    void rollback();

    // For the operation log: holds the announcement (true) when a transaction of this kind is open
    // on this thread, else answers false and the caller posts at once.
    static bool holdAnnouncement(const QVOperation &operation);

private:
    void end(bool committed);

    std::unique_ptr<QVDBTransaction> m_transaction;
    bool m_ended = false;
    QList<QVOperation> m_announcements;
};
