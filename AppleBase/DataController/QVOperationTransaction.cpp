/*
 * Ties the announcing of appended operations to the fate of the database transaction that stores
 * them. The first active object on a thread takes the outermost slot, and holdAnnouncement queues
 * on that object whichever nested one is at work. Commit, rollback and the destructor all finish
 * in end, which acts once and posts or drops the queue.
 */
#include "QVOperationTransaction.h"

#include "QVDBTransaction.h"
#include "QVNotificationCenter.h"
#include "SQLiteManager.h"

#include <QVariant>

namespace {

// The outermost open transaction of this thread, which holds what waits for its end.
thread_local QVOperationTransaction *t_outermost = nullptr;

} // namespace

QVOperationTransaction::QVOperationTransaction()
{
    if (SQLite::Database *db = SQLiteManager::sharedInstance().db())
        m_transaction = std::make_unique<QVDBTransaction>(*db);
    if (!t_outermost && isActive())
        t_outermost = this;
}

QVOperationTransaction::~QVOperationTransaction()
{
    if (!m_ended)
        rollback();
}

bool QVOperationTransaction::isActive() const
{
    return m_transaction && m_transaction->isActive();
}

bool QVOperationTransaction::commit()
{
    const bool committed = isActive() && !m_ended && m_transaction->commit();
    end(committed);
    return committed;
}

void QVOperationTransaction::rollback()
{
    if (isActive() && !m_ended)
        m_transaction->rollback();
    end(false);
}

void QVOperationTransaction::end(bool committed)
{
    if (m_ended)
        return;
    m_ended = true;
    if (t_outermost != this)
        return;
    // The slot is freed before posting, so an observer that appends an operation or opens a
    // transaction of its own does not add to a list already being sent.
    t_outermost = nullptr;
    const QList<QVOperation> announcements = std::exchange(m_announcements, {});
    if (!committed)
        return;
    for (const QVOperation &operation : announcements) {
        QVNotificationCenter::defaultCenter().post(
            QVNotificationNameQVOperationAppend,
            {{QVKeyNotificationUserInfoOperation, QVariant::fromValue(operation)}});
    }
}

bool QVOperationTransaction::holdAnnouncement(const QVOperation &operation)
{
    if (!t_outermost)
        return false;
    t_outermost->m_announcements << operation;
    return true;
}
