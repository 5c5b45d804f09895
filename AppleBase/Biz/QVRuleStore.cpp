#include "QVRuleStore.h"

#include "QVObject.h"
#include "QVOperationTransaction.h"

bool QVStoreWithOperation(const std::function<bool()> &write, const std::function<bool()> &append)
{
    QVOperationTransaction transaction;
    const bool stored = transaction.isActive() && write() && append();
    if (stored)
        return transaction.commit();
    transaction.rollback();
    return false;
}

bool QVIsTrashedDeletedOrArchived(const QVObject &item)
{
    return item.trashed().isValid() || item.deleted().isValid() || item.archived().isValid();
}
