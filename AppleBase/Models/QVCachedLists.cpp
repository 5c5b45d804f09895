/*
 * Keeps one process-wide, non-owning pointer to the installed lists and answers from it, or with
 * empty lists and false while there is none.
 */
#include "QVCachedLists.h"

#include <atomic>

namespace {
std::atomic<const QVCachedLists *> s_installed{nullptr};
}

QVCachedLists::~QVCachedLists()
{
    const QVCachedLists *self = this;
    // Clears the pointer only if it still names this object, so destroying replaced lists leaves
    // their successor installed.
    s_installed.compare_exchange_strong(self, nullptr);
}

const QVCachedLists *QVCachedLists::installed()
{
    return s_installed.load();
}

void QVCachedLists::install(const QVCachedLists *lists)
{
    s_installed.store(lists);
}

QList<std::shared_ptr<Contact>> QVCachedLists::installedContacts()
{
    const QVCachedLists *lists = installed();
    return lists ? lists->contacts() : QList<std::shared_ptr<Contact>>();
}

QStringList QVCachedLists::installedContextsName()
{
    const QVCachedLists *lists = installed();
    return lists ? lists->contextsName() : QStringList();
}

bool QVCachedLists::installedTomorrowHidden()
{
    const QVCachedLists *lists = installed();
    return lists && lists->isTomorrowHidden();
}
