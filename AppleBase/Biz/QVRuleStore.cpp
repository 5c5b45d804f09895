/*
 * Pairs a row write with its operation in one transaction, and remembers a new item's stamps,
 * since a rollback does not reach the object in memory.
 */
#include "QVRuleStore.h"

#include "QVObject.h"
#include "QVOperation.h"
#include "QVOperationTransaction.h"

bool QVStoreWithOperation(const std::function<bool()> &write, const std::function<bool()> &append)
{
    QVOperationTransaction transaction;
    // The order matters: without an active transaction neither callback runs, and a failed write
    // skips the append.
    const bool stored = transaction.isActive() && write() && append();
    if (stored)
        return transaction.commit();
    transaction.rollback();
    return false;
}

bool QVAppendWithPosition(const std::function<bool(qint32 opType)> &append, qint32 opType,
                          std::optional<qint64> positionBefore, qint64 position)
{
    const bool stateChange = opType != OpTypeCreate && opType != OpTypeUpdate;
    // With a state operation, 5 before and 9 now append twice, state first; an empty
    // positionBefore appends once.
    const bool moved = stateChange && positionBefore && *positionBefore != position;
    return append(opType) && (!moved || append(OpTypeUpdate));
}

QVNewItemStamps::QVNewItemStamps(QVObject &item)
    : m_item(item), m_uuid(item.uuid()), m_created(item.created()), m_position(item.position())
{
}

void QVNewItemStamps::restore() const
{
    m_item.setUuid(m_uuid);
    m_item.setCreated(m_created);
    m_item.setPosition(m_position);
}

bool QVIsTrashedDeletedOrArchived(const QVObject &item)
{
    return item.trashed().isValid() || item.deleted().isValid() || item.archived().isValid();
}
